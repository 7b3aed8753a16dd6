# The built-in remote-configuration defaults (docs/remote_config.md), shipped
# as the resource "remote_config_defaults".
velmora_resource(NAME remote_config_defaults
    FILE ${CMAKE_CURRENT_LIST_DIR}/resources/remote_config_defaults.json)
