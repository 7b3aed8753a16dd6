velmora_fuzzer(level_line SOURCES ${CMAKE_CURRENT_LIST_DIR}/level_line.cpp
    DEPS velmora_cardtable_levels velmora_engine_files)
