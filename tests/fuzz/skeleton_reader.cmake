velmora_fuzzer(skeleton_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/skeleton_reader.cpp
    DEPS velmora_engine_skeleton)
