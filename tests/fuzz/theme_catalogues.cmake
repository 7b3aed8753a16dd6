velmora_fuzzer(theme_catalogues SOURCES ${CMAKE_CURRENT_LIST_DIR}/theme_catalogues.cpp
    DEPS velmora_screens_themes)
velmora_fuzzer(win_path_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/win_path_file.cpp
    DEPS velmora_screens_themes)
