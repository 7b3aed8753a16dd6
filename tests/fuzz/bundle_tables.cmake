velmora_fuzzer(bundle_tables SOURCES ${CMAKE_CURRENT_LIST_DIR}/bundle_tables.cpp
    DEPS velmora_services_bundles)
velmora_fuzzer(bundle_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/bundle_reply.cpp
    DEPS velmora_services_bundles)
velmora_fuzzer(bundle_manifest_bytes SOURCES ${CMAKE_CURRENT_LIST_DIR}/bundle_manifest_bytes.cpp
    DEPS velmora_services_bundles)
