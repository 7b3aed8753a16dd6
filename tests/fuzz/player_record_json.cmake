velmora_fuzzer(player_record_json SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_record_json.cpp
    DEPS velmora_cardtable_records velmora_engine_files)
