velmora_fuzzer(json_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/json_reader.cpp
    DEPS velmora_engine_base)
