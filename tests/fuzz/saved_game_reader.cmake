velmora_fuzzer(saved_game_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/saved_game_reader.cpp
    DEPS velmora_cardtable_records)
