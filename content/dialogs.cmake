# The dialogs' pictures and the update table. They ship in local.assetbundle,
# the first bundle start-up loads, because the loading screen opens before
# any other bundle is in.
set(_dialogs_art ${CMAKE_CURRENT_LIST_DIR}/art/dialogs.json)
set(_dialogs_dir ${VELMORA_CONTENT_GEN_DIR}/art/dialogs)
set(_dialogs_png game_icon loading_background loading_background_landscape loading_fill
    tutorial_badge dialog_close language_tick_on language_tick_off)
set(_dialogs_sliced loading_track dialog_panel dialog_header language_row_a
    language_row_b language_row_chosen)
set(_dialogs_files)
foreach(name IN LISTS _dialogs_png _dialogs_sliced)
    list(APPEND _dialogs_files ${name}.png)
endforeach()
foreach(name IN LISTS _dialogs_sliced)
    list(APPEND _dialogs_files ${name}.sprite.json)
endforeach()
list(TRANSFORM _dialogs_files PREPEND ${_dialogs_dir}/ OUTPUT_VARIABLE _dialogs_outputs)
add_custom_command(OUTPUT ${_dialogs_outputs}
    COMMAND velmora_artgen dialogs ${_dialogs_art} ${_dialogs_dir}
    DEPENDS velmora_artgen ${_dialogs_art}
    COMMENT "Drawing dialog and loading-screen pictures" VERBATIM)
foreach(file IN LISTS _dialogs_files)
    velmora_bundle_file(BUNDLE local.assetbundle PATH assets/builds/local/sprites/dialogs/${file}
        FILE ${_dialogs_dir}/${file})
endforeach()

# The update table names the running version as both the newest and the
# minimum, so a shipped build never prompts for itself; a newer table comes
# with a refreshed config bundle.
set(_version_table ${VELMORA_CONTENT_GEN_DIR}/application_version.csv)
file(CONFIGURE OUTPUT ${_version_table}
    CONTENT "newest,${PROJECT_VERSION}\nminimum,${PROJECT_VERSION}\n")
velmora_bundle_file(BUNDLE config.assetbundle PATH assets/builds/config/application_version.csv
    FILE ${_version_table})
