velmora_fuzzer(language_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/language_list.cpp
    DEPS velmora_framework_localization velmora_framework_assets)
