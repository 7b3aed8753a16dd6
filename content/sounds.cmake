# Sound clips: velmora_soundgen renders content/sounds/sounds.json into WAV
# files, packed into common.assetbundle next to the key table sounds.csv
# (authored under content/bundles/common.assetbundle/).
set(_velmora_sound_recipe ${CMAKE_CURRENT_LIST_DIR}/sounds/sounds.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_velmora_sound_recipe})
file(READ ${_velmora_sound_recipe} _velmora_sound_json)
string(JSON _velmora_sound_count ERROR_VARIABLE _velmora_sound_error
    LENGTH "${_velmora_sound_json}" sounds)
if(_velmora_sound_error)
    message(FATAL_ERROR "${_velmora_sound_recipe}: ${_velmora_sound_error}")
endif()
set(_velmora_sound_dir ${VELMORA_CONTENT_GEN_DIR}/sounds)
set(_velmora_sound_outputs)
math(EXPR _velmora_last "${_velmora_sound_count} - 1")
foreach(i RANGE ${_velmora_last})
    string(JSON file GET "${_velmora_sound_json}" sounds ${i} file)
    list(APPEND _velmora_sound_outputs ${_velmora_sound_dir}/${file})
endforeach()
add_custom_command(OUTPUT ${_velmora_sound_outputs}
    COMMAND velmora_soundgen ${_velmora_sound_recipe} ${_velmora_sound_dir}
    DEPENDS velmora_soundgen ${_velmora_sound_recipe}
    COMMENT "Rendering sound clips" VERBATIM)
foreach(out IN LISTS _velmora_sound_outputs)
    get_filename_component(name ${out} NAME)
    velmora_bundle_file(BUNDLE common.assetbundle PATH assets/builds/common/sounds/${name}
        FILE ${out})
endforeach()
