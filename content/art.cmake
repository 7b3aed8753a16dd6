# Pictures drawn by velmora_artgen from the recipes in content/art/, and where
# they ship. Names follow the theme catalogues' lookups (docs/content.md).
set(_art ${CMAKE_CURRENT_LIST_DIR}/art)
set(_gen ${VELMORA_CONTENT_GEN_DIR}/art)

# --- card-face set 001 --------------------------------------------------------
set(_faces_dir ${_gen}/poker_fronts_001)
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
list(TRANSFORM _face_names PREPEND ${_faces_dir}/ OUTPUT_VARIABLE _face_outputs)
add_custom_command(OUTPUT ${_face_outputs}
    COMMAND velmora_artgen faces ${_art}/poker_fronts_001.json ${_faces_dir}
    DEPENDS velmora_artgen ${_art}/poker_fronts_001.json
    COMMENT "Drawing card faces 001" VERBATIM)
set(_face_root Assets/Builds/themes/poker_fronts/001)
foreach(name IN LISTS _face_names)
    if(name STREQUAL "poker_front_thumbnail.png")
        velmora_bundle_file(BUNDLE poker_fronts_001_thumbnail.assetbundle
            PATH ${_face_root}/${name} FILE ${_faces_dir}/${name})
    elseif(name MATCHES "\\.prefab$")
        velmora_bundle_file(BUNDLE poker_fronts_001.assetbundle
            PATH ${_face_root}/prefabs/${name} FILE ${_faces_dir}/${name})
    elseif(name STREQUAL "face_layout.json")
        velmora_bundle_file(BUNDLE poker_fronts_001.assetbundle
            PATH ${_face_root}/${name} FILE ${_faces_dir}/${name})
    else()
        velmora_bundle_file(BUNDLE poker_fronts_001.assetbundle
            PATH ${_face_root}/textures/${name} FILE ${_faces_dir}/${name})
    endif()
endforeach()

# --- card back 1 --------------------------------------------------------------
set(_back ${_gen}/poker_backgrounds/1.png)
add_custom_command(OUTPUT ${_back}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_gen}/poker_backgrounds
    COMMAND velmora_artgen back ${_art}/poker_background_1.json ${_back}
    DEPENDS velmora_artgen ${_art}/poker_background_1.json
    COMMENT "Drawing card back 1" VERBATIM)
velmora_bundle_file(BUNDLE poker_backgrounds_1.assetbundle
    PATH assets/builds/themes/poker_backgrounds/1.png FILE ${_back})

# --- table backgrounds 1 (default) and 0 (green) -------------------------------
foreach(id 1 0)
    set(_dir ${_gen}/play_backgrounds_${id})
    set(_outs ${_dir}/${id}.png ${_dir}/${id}_landscape.png ${_dir}/thumbnail/${id}.png)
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

# --- play-screen sprites ---------------------------------------------------------
set(_ui_dir ${_gen}/ui)
set(_ui_names icon_pause icon_play icon_undo icon_hint icon_magic icon_settings icon_close
    icon_coin arrow_left arrow_right card_slot)
set(_ui_sliced button_green button_blue button_gray panel_white panel_dark highlight)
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
add_custom_target(velmora_contact_sheet
    DEPENDS ${CMAKE_BINARY_DIR}/contact_sheet.png ${CMAKE_BINARY_DIR}/contact_sheet_50.png)

# --- skin 001: table 1, back 1, faces 001 ---------------------------------------
set(_skin ${_gen}/theme_skins/001/theme_skin_thumbnail.png)
add_custom_command(OUTPUT ${_skin}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_gen}/theme_skins/001
    COMMAND velmora_artgen skin ${_faces_dir} ${_back} ${_gen}/play_backgrounds_1/thumbnail/1.png
        ${_skin}
    DEPENDS velmora_artgen ${_face_outputs} ${_back} ${_gen}/play_backgrounds_1/thumbnail/1.png
    COMMENT "Drawing skin preview 001" VERBATIM)
velmora_bundle_file(BUNDLE theme_skins_001.assetbundle
    PATH Assets/Builds/themes/theme_skins/001/theme_skin_thumbnail.png FILE ${_skin})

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
