# The update table's parser builds alone (the rest of the area holds step
# routines, which this clang cannot compile with debug info under the fuzzer
# flags).
velmora_fuzzer(version_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_table.cpp
    ${CMAKE_SOURCE_DIR}/progression/popups/application_version_table.cpp
    DEPS velmora_engine_base)
target_include_directories(version_table PRIVATE ${CMAKE_BINARY_DIR}/include/progression)
