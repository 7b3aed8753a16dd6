velmora_fuzzer(format_pattern SOURCES ${CMAKE_CURRENT_LIST_DIR}/format_pattern.cpp
    DEPS velmora_engine_base)
