velmora_fuzzer(undo_history SOURCES ${CMAKE_CURRENT_LIST_DIR}/undo_history.cpp
    DEPS velmora_cardtable_controller velmora_cardtable_board velmora_cardtable_undo
    velmora_cardtable_records
    velmora_cardtable_rules velmora_engine)
