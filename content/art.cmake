# Pictures drawn by velmora_artgen from the recipes in content/art/, and where
# they ship. Names follow the theme catalogues' lookups (docs/content.md).
set(_art ${CMAKE_CURRENT_LIST_DIR}/art)
set(_gen ${VELMORA_CONTENT_GEN_DIR}/art)

# --- card-face sets -------------------------------------------------------------
# 001 classic, 002 high-contrast large print, 003 vintage, 004 midnight.
set(VELMORA_FACE_SETS 001 002 003 004)
set(_face_names poker_front.png face_layout.json poker_front_thumbnail.png poker_normal.prefab
    poker_special.prefab)
foreach(rank RANGE 1 13)
    list(APPEND _face_names black_poker_${rank}.png red_poker_${rank}.png)
endforeach()
foreach(suit Spade Heart Club Diamond)
    list(APPEND _face_names ${suit}_s.png ${suit}.png ${suit}_j.png ${suit}_q.png ${suit}_k.png)
endforeach()
foreach(colour black red)
    list(APPEND _face_names ${colour}_j.png ${colour}_q.png ${colour}_k.png)
endforeach()
set(_all_face_outputs)
foreach(set_id IN LISTS VELMORA_FACE_SETS)
    set(_dir ${_gen}/poker_fronts_${set_id})
    list(TRANSFORM _face_names PREPEND ${_dir}/ OUTPUT_VARIABLE _outs)
    set(_face_outputs_${set_id} ${_outs})
    list(APPEND _all_face_outputs ${_outs})
    add_custom_command(OUTPUT ${_outs}
        COMMAND velmora_artgen faces ${_art}/poker_fronts_${set_id}.json ${_dir}
        DEPENDS velmora_artgen ${_art}/poker_fronts_${set_id}.json
        COMMENT "Drawing card faces ${set_id}" VERBATIM)
    set(_root Assets/Builds/themes/poker_fronts/${set_id})
    foreach(name IN LISTS _face_names)
        if(name STREQUAL "poker_front_thumbnail.png")
            velmora_bundle_file(BUNDLE poker_fronts_${set_id}_thumbnail.assetbundle
                PATH ${_root}/${name} FILE ${_dir}/${name})
        elseif(name MATCHES "\\.prefab$")
            velmora_bundle_file(BUNDLE poker_fronts_${set_id}.assetbundle
                PATH ${_root}/prefabs/${name} FILE ${_dir}/${name})
        elseif(name STREQUAL "face_layout.json")
            velmora_bundle_file(BUNDLE poker_fronts_${set_id}.assetbundle
                PATH ${_root}/${name} FILE ${_dir}/${name})
        else()
            velmora_bundle_file(BUNDLE poker_fronts_${set_id}.assetbundle
                PATH ${_root}/textures/${name} FILE ${_dir}/${name})
        endif()
    endforeach()
endforeach()
set(_faces_dir ${_gen}/poker_fronts_001)
set(_face_outputs ${_face_outputs_001})

# --- card backs 1 to 6 ------------------------------------------------------------
set(_backs)
foreach(id RANGE 1 6)
    set(_png ${_gen}/poker_backgrounds/${id}.png)
    list(APPEND _backs ${_png})
    add_custom_command(OUTPUT ${_png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_gen}/poker_backgrounds
        COMMAND velmora_artgen back ${_art}/poker_background_${id}.json ${_png}
        DEPENDS velmora_artgen ${_art}/poker_background_${id}.json
        COMMENT "Drawing card back ${id}" VERBATIM)
    velmora_bundle_file(BUNDLE poker_backgrounds_${id}.assetbundle
        PATH assets/builds/themes/poker_backgrounds/${id}.png FILE ${_png})
endforeach()
set(_back ${_gen}/poker_backgrounds/1.png)

# --- tables 1 (teal, default) to 5, and 0 (green, shown for "green_theme") --------
set(_tables)
foreach(id 1 2 3 4 5 0)
    set(_dir ${_gen}/play_backgrounds_${id})
    set(_outs ${_dir}/${id}.png ${_dir}/${id}_landscape.png ${_dir}/thumbnail/${id}.png)
    list(APPEND _tables ${_dir}/${id}.png)
    add_custom_command(OUTPUT ${_outs}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}/thumbnail
        COMMAND velmora_artgen table ${_art}/play_background_${id}.json ${_outs}
        DEPENDS velmora_artgen ${_art}/play_background_${id}.json
        COMMENT "Drawing table background ${id}" VERBATIM)
    velmora_bundle_file(BUNDLE play_backgrounds_${id}.assetbundle
        PATH assets/builds/themes/play_backgrounds/${id}.png FILE ${_dir}/${id}.png)
    velmora_bundle_file(BUNDLE play_backgrounds_${id}.assetbundle
        PATH assets/builds/themes/play_backgrounds/${id}_landscape.png
        FILE ${_dir}/${id}_landscape.png)
    velmora_bundle_file(BUNDLE play_backgrounds_thumbnail_${id}.assetbundle
        PATH assets/builds/themes/play_backgrounds_thumbnail/${id}.png
        FILE ${_dir}/thumbnail/${id}.png)
endforeach()

# --- win-flight paths: parametric shapes, listed in poker_paths_config.csv ---------
foreach(shape heart infinity spiral star wave)
    set(_txt ${_gen}/paths/${shape}.txt)
    add_custom_command(OUTPUT ${_txt}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_gen}/paths
        COMMAND velmora_artgen path ${_art}/paths/${shape}.json ${_txt}
        DEPENDS velmora_artgen ${_art}/paths/${shape}.json
        COMMENT "Tracing win path ${shape}" VERBATIM)
    velmora_bundle_file(BUNDLE config.assetbundle
        PATH assets/builds/config/paths/${shape}.txt FILE ${_txt})
endforeach()

# --- play-screen sprites ---------------------------------------------------------
set(_ui_dir ${_gen}/ui)
set(_ui_names icon_pause icon_play icon_undo icon_hint icon_magic icon_settings icon_close
    icon_coin arrow_left arrow_right card_slot icon_mission icon_puzzle icon_video badge_count
    hint_arrow magic_burst magic_orb goal_light)
set(_ui_sliced button_green button_blue button_gray panel_white panel_dark highlight button_bar
    hint_frame card_glow toast_panel remain_box title_bar)
set(_ui_files)
foreach(name IN LISTS _ui_names _ui_sliced)
    list(APPEND _ui_files ${name}.png)
endforeach()
foreach(name IN LISTS _ui_sliced)
    list(APPEND _ui_files ${name}.sprite.json)
endforeach()
list(TRANSFORM _ui_files PREPEND ${_ui_dir}/ OUTPUT_VARIABLE _ui_outputs)
add_custom_command(OUTPUT ${_ui_outputs}
    COMMAND velmora_artgen ui ${_art}/ui.json ${_ui_dir}
    DEPENDS velmora_artgen ${_art}/ui.json
    COMMENT "Drawing play-screen sprites" VERBATIM)
foreach(name IN LISTS _ui_files)
    velmora_bundle_file(BUNDLE common.assetbundle PATH assets/builds/common/sprites/ui/${name}
        FILE ${_ui_dir}/${name})
endforeach()

# --- contact sheet (not shipped): every face, the back and the table -------------
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/contact_sheet.png ${CMAKE_BINARY_DIR}/contact_sheet_50.png
    COMMAND velmora_artgen sheet ${_faces_dir} ${_back} ${_gen}/play_backgrounds_1/1.png
        ${CMAKE_BINARY_DIR}/contact_sheet.png ${CMAKE_BINARY_DIR}/contact_sheet_50.png ${_ui_dir}
    DEPENDS velmora_artgen ${_face_outputs} ${_back} ${_gen}/play_backgrounds_1/1.png ${_ui_outputs}
    COMMENT "Composing the contact sheet" VERBATIM)
set(_sheet_faces)
foreach(set_id IN LISTS VELMORA_FACE_SETS)
    list(APPEND _sheet_faces ${_gen}/poker_fronts_${set_id})
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/theme_sheet.png
    COMMAND velmora_artgen themes ${CMAKE_BINARY_DIR}/theme_sheet.png faces ${_sheet_faces}
        backs ${_backs} tables ${_tables}
    DEPENDS velmora_artgen ${_all_face_outputs} ${_backs} ${_tables}
    COMMENT "Composing the theme sheet: every face set, back and table" VERBATIM)
add_custom_target(velmora_contact_sheet
    DEPENDS ${CMAKE_BINARY_DIR}/contact_sheet.png ${CMAKE_BINARY_DIR}/contact_sheet_50.png
        ${CMAKE_BINARY_DIR}/theme_sheet.png)

# --- skins: each preview drawn from its own table, back and faces ------------------
# id table back faces; skin 000 is skin 3 on the green table 0 ("green_theme").
set(_skins "001 1 1 001" "002 2 2 002" "003 1 3 003" "004 3 4 004" "005 4 5 002" "006 5 6 003"
    "000 0 3 003")
foreach(row IN LISTS _skins)
    separate_arguments(_parts UNIX_COMMAND "${row}")
    list(GET _parts 0 _id)
    list(GET _parts 1 _table)
    list(GET _parts 2 _back_id)
    list(GET _parts 3 _set)
    set(_skin ${_gen}/theme_skins/${_id}/theme_skin_thumbnail.png)
    set(_thumb ${_gen}/play_backgrounds_${_table}/thumbnail/${_table}.png)
    add_custom_command(OUTPUT ${_skin}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_gen}/theme_skins/${_id}
        COMMAND velmora_artgen skin ${_gen}/poker_fronts_${_set}
            ${_gen}/poker_backgrounds/${_back_id}.png ${_thumb} ${_skin}
        DEPENDS velmora_artgen ${_face_outputs_${_set}} ${_gen}/poker_backgrounds/${_back_id}.png
            ${_thumb}
        COMMENT "Drawing skin preview ${_id}" VERBATIM)
    velmora_bundle_file(BUNDLE theme_skins_${_id}.assetbundle
        PATH Assets/Builds/themes/theme_skins/${_id}/theme_skin_thumbnail.png FILE ${_skin})
endforeach()

# --- the ads stand-in (local bundle) and the waiting popup's spinner -------------
set(_ads_dir ${_gen}/ads_sdk)
set(_ads_files creative_banner.png panel.png panel.sprite.json button_primary.png
    button_primary.sprite.json button_secondary.png button_secondary.sprite.json close.png
    spinner.png)
foreach(format interstitial app_open rewarded)
    list(APPEND _ads_files creative_${format}_portrait.png creative_${format}_landscape.png)
endforeach()
list(TRANSFORM _ads_files PREPEND ${_ads_dir}/ OUTPUT_VARIABLE _ads_outputs)
add_custom_command(OUTPUT ${_ads_outputs}
    COMMAND velmora_artgen ads ${_art}/ads.json ${_ads_dir}
    DEPENDS velmora_artgen ${_art}/ads.json
    COMMENT "Drawing the ads stand-in's creatives" VERBATIM)
foreach(file IN LISTS _ads_outputs)
    get_filename_component(name ${file} NAME)
    if(name STREQUAL "spinner.png")
        velmora_bundle_file(BUNDLE common.assetbundle
            PATH assets/builds/common/sprites/ads/spinner.png FILE ${file})
    else()
        velmora_bundle_file(BUNDLE local.assetbundle
            PATH assets/builds/local/ads_sdk/${name} FILE ${file})
    endif()
endforeach()
