velmora_fuzzer(goal_line SOURCES ${CMAKE_CURRENT_LIST_DIR}/goal_line.cpp
    DEPS velmora_cardtable_goals)
