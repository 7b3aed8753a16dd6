velmora_fuzzer(template_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/template_text.cpp
    DEPS velmora_engine_templates velmora_engine_core)
