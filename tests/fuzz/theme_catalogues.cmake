# The catalogue readers and the flight plan build alone (the rest of the area
# is step routines, which this clang cannot compile with debug info under the
# fuzzer flags).
set(theme_formats ${CMAKE_SOURCE_DIR}/screens/themes/theme_configs.cpp
    ${CMAKE_SOURCE_DIR}/screens/themes/win_flight_plan.cpp
    ${CMAKE_SOURCE_DIR}/engine/tween/path_curve.cpp)
foreach(target theme_catalogues win_path_file)
    velmora_fuzzer(${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp ${theme_formats}
        DEPS velmora_engine_assets velmora_engine_base nlohmann_json::nlohmann_json)
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/include/screens
        ${CMAKE_BINARY_DIR}/include/framework ${CMAKE_BINARY_DIR}/include/engine)
endforeach()
