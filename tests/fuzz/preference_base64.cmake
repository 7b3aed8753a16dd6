velmora_fuzzer(preference_base64 SOURCES ${CMAKE_CURRENT_LIST_DIR}/preference_base64.cpp
    DEPS velmora_framework_prefs velmora_engine_prefs velmora_engine_crypto velmora_engine_files)
