velmora_fuzzer(remote_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/remote_config.cpp
    DEPS velmora_services_firebase)
