velmora_fuzzer(notification_schedule SOURCES ${CMAKE_CURRENT_LIST_DIR}/notification_schedule.cpp
    DEPS velmora_progression_startup)
