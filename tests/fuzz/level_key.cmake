velmora_fuzzer(level_key SOURCES ${CMAKE_CURRENT_LIST_DIR}/level_key.cpp
    DEPS velmora_cardtable_levels)
