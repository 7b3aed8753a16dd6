velmora_fuzzer(preference_store_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/preference_store_file.cpp
    DEPS velmora_engine_prefs)
