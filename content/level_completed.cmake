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

# --- fireworks: a flash, three rings of sparks and a slower ring of glitter ----------
# One emitter per layer: name, sprite, particles, lifetime, speed, size, end size,
# gravity, start colour ("@colour@" is the firework's) and seed offset.
set(_lc_layers
    "flash|spark|1|0.35|0|180|1.6|0|@colour@B0|0"
    "sparks|spark|30|1.3|600|26|0.25|-380|@colour@FF|1"
    "sparks_mid|spark|26|1.2|430|22|0.25|-380|@colour@FF|2"
    "sparks_inner|spark|20|1.0|260|18|0.25|-380|@colour@FF|3"
    "glitter|spark_star|36|1.6|280|30|0.4|-220|#FFFFFFFF|4")
set(_lc_emitter [[
    {"name": "@layer_name@",
     "components": [{"type": "ParticleEmitter", "sprite": "Assets/Builds/common/sprites/level_completed/@layer_sprite@.png",
                     "looping": false, "duration": 0.1, "rate": 0, "burst_count": @layer_count@,
                     "start_lifetime": @layer_life@, "start_speed": @layer_speed@, "start_size": @layer_size@,
                     "end_size_scale": @layer_end@, "gravity": [0, @layer_gravity@],
                     "start_color": "@layer_colour@", "end_color": "@colour@00",
                     "spread_degrees": 360, "additive": true, "seed": @layer_seed@}]}]])
foreach(pair "1:#FFD54A" "2:#FF5FA2" "3:#53D8FF" "4:#7CFF6B" "5:#C08BFF")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 index)
    list(GET pair 1 colour)
    set(_name effect_firework_${index})
    set(_children "")
    foreach(layer IN LISTS _lc_layers)
        string(REPLACE "|" ";" fields "${layer}")
        list(GET fields 0 layer_name)
        list(GET fields 1 layer_sprite)
        list(GET fields 2 layer_count)
        list(GET fields 3 layer_life)
        list(GET fields 4 layer_speed)
        list(GET fields 5 layer_size)
        list(GET fields 6 layer_end)
        list(GET fields 7 layer_gravity)
        list(GET fields 8 layer_colour)
        string(REPLACE "@colour@" "${colour}" layer_colour "${layer_colour}")
        list(GET fields 9 offset)
        math(EXPR layer_seed "${index} * 37 + ${offset} * 11 + 1")
        string(CONFIGURE "${_lc_emitter}" _emitter @ONLY)
        if(_children)
            string(APPEND _children ",\n")
        endif()
        string(APPEND _children "${_emitter}")
    endforeach()
    file(CONFIGURE OUTPUT ${_lc_gen}/effects/${_name}.prefab CONTENT [[
{"root": {
  "name": "@_name@",
  "rect": {"anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5], "pivot": [0.5, 0.5], "size": [10, 10]},
  "children": [
@_children@]}}
]] @ONLY)
    velmora_bundle_file(BUNDLE common.assetbundle PATH assets/builds/common/effects/${_name}.prefab
        FILE ${_lc_gen}/effects/${_name}.prefab)
endforeach()
