velmora_fuzzer(player_record_bytes SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_record_bytes.cpp
    DEPS velmora_cardtable_records velmora_engine_nrbf velmora_engine_files)
