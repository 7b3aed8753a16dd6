velmora_fuzzer(server_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/server_config.cpp
    DEPS velmora_framework_assets)
