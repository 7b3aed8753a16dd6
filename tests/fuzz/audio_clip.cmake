velmora_fuzzer(audio_clip SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_clip.cpp
    DEPS velmora_engine_assets)
