velmora_fuzzer(asset_bundle SOURCES ${CMAKE_CURRENT_LIST_DIR}/asset_bundle.cpp
    DEPS velmora_engine_assets)
