# The level-completed screen: its sprites (tools/artgen "completed"), the two
# families' templates and their monthly-event variants, the title effects
# with their bone animation, and the five fireworks.
#
# The monthly variant is the same screen in the event's colourway; the
# horizontal title is the vertical one a little smaller; the fireworks are
# one recipe in five colours. All three are written here at configure time
# from the authored sources, so each exists once in content/.

set(_lc_gen ${VELMORA_CONTENT_GEN_DIR}/level_completed)
set(_lc_sprites ${_lc_gen}/sprites)
set(_lc_sprite_root assets/builds/common/sprites/level_completed)

# --- sprites ----------------------------------------------------------------------
set(_lc_sliced panel_completed panel_completed_monthly row_plate reward_plate)
set(_lc_plain icon_time icon_moves icon_score record_mark beat_icon title_ribbon title_rays
    title_star title_star_small title_laurel spark spark_star)
set(_lc_files)
foreach(name IN LISTS _lc_sliced _lc_plain)
    list(APPEND _lc_files ${name}.png)
endforeach()
foreach(name IN LISTS _lc_sliced)
    list(APPEND _lc_files ${name}.sprite.json)
endforeach()
list(TRANSFORM _lc_files PREPEND ${_lc_sprites}/ OUTPUT_VARIABLE _lc_outputs)
add_custom_command(OUTPUT ${_lc_outputs}
    COMMAND velmora_artgen completed ${CMAKE_CURRENT_LIST_DIR}/art/level_completed.json ${_lc_sprites}
    DEPENDS velmora_artgen ${CMAKE_CURRENT_LIST_DIR}/art/level_completed.json
    COMMENT "Drawing level-completed sprites" VERBATIM)
foreach(file IN LISTS _lc_files)
    velmora_bundle_file(BUNDLE common.assetbundle PATH ${_lc_sprite_root}/${file}
        FILE ${_lc_sprites}/${file})
endforeach()

# --- screen templates ---------------------------------------------------------------
set(_lc_screens ${CMAKE_CURRENT_LIST_DIR}/screens)
foreach(family vertical horizontal)
    set(_source ${_lc_screens}/${family}/level_completed_scene.prefab)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_source})
    file(READ ${_source} _text)
    string(REPLACE "panel_completed.png" "panel_completed_monthly.png" _monthly "${_text}")
    string(REPLACE "\"name\": \"level_completed_scene\"" "\"name\": \"level_completed_scene_monthly\""
        _monthly "${_monthly}")
    file(CONFIGURE OUTPUT ${_lc_gen}/${family}/level_completed_scene_monthly.prefab
        CONTENT "${_monthly}" @ONLY)
    velmora_bundle_file(BUNDLE common.assetbundle
        PATH assets/builds/common/scenes/${family}/level_completed_scene.prefab FILE ${_source})
    velmora_bundle_file(BUNDLE common.assetbundle
        PATH assets/builds/common/scenes/${family}/level_completed_scene_monthly.prefab
        FILE ${_lc_gen}/${family}/level_completed_scene_monthly.prefab)
endforeach()

# --- title effects: the bone rig inside an effect template per family -----------------
set(_lc_rig ${CMAKE_CURRENT_LIST_DIR}/effects/level_completed_title.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_lc_rig})
file(READ ${_lc_rig} _rig)
foreach(pair vertical:1 horizontal:0.85)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 family)
    list(GET pair 1 scale)
    set(_name ${family}_level_completed)
    file(CONFIGURE OUTPUT ${_lc_gen}/effects/${_name}.prefab CONTENT [[
{"root": {
  "name": "@_name@",
  "rect": {"anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5], "pivot": [0.5, 0.5],
           "size": [760, 300], "scale": [@scale@, @scale@, 1]},
  "components": [{"type": "SkeletonAnimation", "data": @_rig@}],
  "children": [
    {"name": "twinkles",
     "components": [{"type": "ParticleEmitter", "sprite": "Assets/Builds/common/sprites/level_completed/spark_star.png",
                     "looping": true, "rate": 5, "start_lifetime": 1.4, "start_speed": 40,
                     "start_size": 34, "end_size_scale": 0.2, "start_color": "#FFF2B0FF",
                     "end_color": "#FFD54A00", "spread_degrees": 360, "additive": true, "seed": 11}]}]}}
]] @ONLY)
    velmora_bundle_file(BUNDLE common.assetbundle PATH assets/builds/common/effects/${_name}.prefab
        FILE ${_lc_gen}/effects/${_name}.prefab)
endforeach()

# --- fireworks: a flash, a ring of sparks and a slower ring of glitter ----------------
foreach(pair "1:#FFD54A" "2:#FF5FA2" "3:#53D8FF" "4:#7CFF6B" "5:#C08BFF")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 index)
    list(GET pair 1 colour)
    math(EXPR seed_a "${index} * 7 + 1")
    math(EXPR seed_b "${index} * 13 + 5")
    math(EXPR seed_c "${index} * 29 + 3")
    math(EXPR seed_d "${index} * 31 + 17")
    set(_name effect_firework_${index})
    file(CONFIGURE OUTPUT ${_lc_gen}/effects/${_name}.prefab CONTENT [[
{"root": {
  "name": "@_name@",
  "rect": {"anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5], "pivot": [0.5, 0.5], "size": [10, 10]},
  "children": [
    {"name": "flash",
     "components": [{"type": "ParticleEmitter", "sprite": "Assets/Builds/common/sprites/level_completed/spark.png",
                     "looping": false, "duration": 0.1, "rate": 0, "burst_count": 1,
                     "start_lifetime": 0.35, "start_speed": 0, "start_size": 180, "end_size_scale": 1.6,
                     "start_color": "@colour@B0", "end_color": "@colour@00", "additive": true}]},
    {"name": "sparks",
     "components": [{"type": "ParticleEmitter", "sprite": "Assets/Builds/common/sprites/level_completed/spark.png",
                     "looping": false, "duration": 0.1, "rate": 0, "burst_count": 30,
                     "start_lifetime": 1.3, "start_speed": 600, "start_size": 26, "end_size_scale": 0.25,
                     "gravity": [0, -380], "start_color": "@colour@FF", "end_color": "@colour@00",
                     "spread_degrees": 360, "additive": true, "seed": @seed_a@}]},
    {"name": "sparks_mid",
     "components": [{"type": "ParticleEmitter", "sprite": "Assets/Builds/common/sprites/level_completed/spark.png",
                     "looping": false, "duration": 0.1, "rate": 0, "burst_count": 26,
                     "start_lifetime": 1.2, "start_speed": 430, "start_size": 22, "end_size_scale": 0.25,
                     "gravity": [0, -380], "start_color": "@colour@FF", "end_color": "@colour@00",
                     "spread_degrees": 360, "additive": true, "seed": @seed_b@}]},
    {"name": "sparks_inner",
     "components": [{"type": "ParticleEmitter", "sprite": "Assets/Builds/common/sprites/level_completed/spark.png",
                     "looping": false, "duration": 0.1, "rate": 0, "burst_count": 20,
                     "start_lifetime": 1.0, "start_speed": 260, "start_size": 18, "end_size_scale": 0.25,
                     "gravity": [0, -380], "start_color": "@colour@FF", "end_color": "@colour@00",
                     "spread_degrees": 360, "additive": true, "seed": @seed_c@}]},
    {"name": "glitter",
     "components": [{"type": "ParticleEmitter", "sprite": "Assets/Builds/common/sprites/level_completed/spark_star.png",
                     "looping": false, "duration": 0.1, "rate": 0, "burst_count": 36,
                     "start_lifetime": 1.6, "start_speed": 280, "start_size": 30, "end_size_scale": 0.4,
                     "gravity": [0, -220], "start_color": "#FFFFFFFF", "end_color": "@colour@00",
                     "spread_degrees": 360, "additive": true, "seed": @seed_d@}]}]}}
]] @ONLY)
    velmora_bundle_file(BUNDLE common.assetbundle PATH assets/builds/common/effects/${_name}.prefab
        FILE ${_lc_gen}/effects/${_name}.prefab)
endforeach()
