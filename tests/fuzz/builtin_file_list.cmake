velmora_fuzzer(builtin_file_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/builtin_file_list.cpp
    DEPS velmora_framework_assets)
