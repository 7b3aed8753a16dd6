velmora_fuzzer(download_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_reply.cpp
    DEPS velmora_framework_tasks)
