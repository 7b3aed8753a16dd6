velmora_fuzzer(language_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/language_table.cpp
    DEPS velmora_framework_localization velmora_engine_base)
