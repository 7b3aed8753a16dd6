# The stand-in's file formats build alone (the rest of the area is step
# routines, which this clang cannot compile with debug info under the fuzzer flags).
velmora_fuzzer(cloud_save_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/cloud_save_file.cpp
    ${CMAKE_SOURCE_DIR}/services/gameservices/local_game_services.cpp
    ${CMAKE_SOURCE_DIR}/services/gameservices/game_services.cpp
    DEPS velmora_cardtable_records velmora_engine_files velmora_engine_base
    nlohmann_json::nlohmann_json Threads::Threads)
target_include_directories(cloud_save_file PRIVATE ${CMAKE_BINARY_DIR}/include/services)
