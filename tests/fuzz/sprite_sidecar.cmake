velmora_fuzzer(sprite_sidecar SOURCES ${CMAKE_CURRENT_LIST_DIR}/sprite_sidecar.cpp
    DEPS velmora_engine_assets velmora_engine_files)
