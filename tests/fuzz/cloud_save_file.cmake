velmora_fuzzer(cloud_save_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/cloud_save_file.cpp
    DEPS velmora_services_gameservices)
