velmora_fuzzer(version_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_table.cpp
    DEPS velmora_progression_popups)
