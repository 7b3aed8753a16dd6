# Built from the reader's own source, so the target needs only the file layer.
velmora_fuzzer(notification_schedule SOURCES ${CMAKE_CURRENT_LIST_DIR}/notification_schedule.cpp
    ${CMAKE_SOURCE_DIR}/progression/startup/notification_plugin.cpp
    DEPS velmora_engine_files velmora_engine_base nlohmann_json::nlohmann_json)
target_include_directories(notification_schedule PRIVATE ${CMAKE_BINARY_DIR}/include/progression)
