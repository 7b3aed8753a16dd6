velmora_fuzzer(backend_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/backend_reply.cpp
    DEPS velmora_services_backend)
