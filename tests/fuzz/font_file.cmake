velmora_fuzzer(font_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_file.cpp
    DEPS velmora_engine_render)
