velmora_fuzzer(image_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_file.cpp
    DEPS velmora_engine_assets)
