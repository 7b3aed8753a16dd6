velmora_fuzzer(csv_tables SOURCES ${CMAKE_CURRENT_LIST_DIR}/csv_tables.cpp
    DEPS velmora_screens_device velmora_framework_assets velmora_engine_base)
