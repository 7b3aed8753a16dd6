velmora_fuzzer(phone_safe_area SOURCES ${CMAKE_CURRENT_LIST_DIR}/phone_safe_area.cpp
    DEPS velmora_screens_layout)
