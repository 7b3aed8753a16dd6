# The bundle formats build alone (the rest of the area is step routines,
# which this clang cannot compile with debug info under the fuzzer flags).
set(bundle_formats ${CMAKE_SOURCE_DIR}/services/bundles/bundle_tables.cpp)
foreach(target bundle_tables bundle_reply bundle_manifest_bytes)
    velmora_fuzzer(${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp ${bundle_formats}
        DEPS velmora_engine_assets velmora_engine_base nlohmann_json::nlohmann_json)
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/include/services)
endforeach()
