# The ads stand-in's settings parser builds alone (the rest of the area is
# step routines and screens).
velmora_fuzzer(ads_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/ads_settings.cpp
    ${CMAKE_SOURCE_DIR}/services/ads/local_ads_settings.cpp
    DEPS velmora_engine_base nlohmann_json::nlohmann_json)
target_include_directories(ads_settings PRIVATE ${CMAKE_BINARY_DIR}/include/services)
