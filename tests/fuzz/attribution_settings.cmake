velmora_fuzzer(attribution_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/attribution_settings.cpp
    DEPS velmora_services_attribution velmora_engine_files)
