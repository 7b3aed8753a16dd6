# The level files of the "local" bundle, generated at build time by
# tools/levelgen (deals rated by its solver, each line enciphered).
#
# The line key is the built-in resource "tarsk_cfg" (content/resources/tarsk_cfg.txt);
# VELMORA_LEVEL_KEY_RESOURCE points the generator at another file of the same
# format. At run time the game reads the resource, or the environment variable
# VELMORA_LEVEL_KEY, so a build that overrides one must override the other.
# Ratings are cached by seed in the build folder: the files are rebuilt only
# when the generator or the key changes, and then only enciphered again.

set(VELMORA_LEVEL_KEY_RESOURCE "${CMAKE_CURRENT_SOURCE_DIR}/resources/tarsk_cfg.txt"
    CACHE FILEPATH "Key file (tarsk_cfg format) the level lines are enciphered with")

set(_levels_dir ${CMAKE_CURRENT_BINARY_DIR}/levels)

# Rating every deal is the slow part (seconds in an optimised build, minutes
# under the sanitizers). A build may start from another build's rating cache;
# the ratings depend only on the seeds and the solver, so the files come out
# the same and only the enciphering runs again.
set(VELMORA_LEVEL_RATINGS_SEED "" CACHE FILEPATH
    "Rating cache of another build of the same sources to start from (optional)")
if(VELMORA_LEVEL_RATINGS_SEED AND EXISTS "${VELMORA_LEVEL_RATINGS_SEED}"
   AND NOT EXISTS ${_levels_dir}/ratings.cache)
    file(MAKE_DIRECTORY ${_levels_dir})
    file(COPY_FILE ${VELMORA_LEVEL_RATINGS_SEED} ${_levels_dir}/ratings.cache)
endif()
# Lines per list; the three series are split into files of _levels_per_file.
set(_levels_simple 366)   # daily challenges: one year without a repeat
set(_levels_normal 1000)  # random pool for players marked easy
set(_levels_hard 1000)    # random pool for everyone else
set(_levels_play 30)      # the first games, in order
set(_levels_vip 100)      # fixed-start levels 1..100, easiest first
set(_levels_per_file 200)

set(_levels_outputs ${_levels_dir}/play_levels.csv ${_levels_dir}/play_vip_levels.csv)
foreach(_series simple normal hard)
    math(EXPR _files "(${_levels_${_series}} + ${_levels_per_file} - 1) / ${_levels_per_file}")
    foreach(_n RANGE 1 ${_files})
        list(APPEND _levels_outputs ${_levels_dir}/random_${_series}_levels_${_n}.csv)
    endforeach()
endforeach()

set(_levels_key_args)
set(_levels_key_depends)
if(EXISTS "${VELMORA_LEVEL_KEY_RESOURCE}")
    set(_levels_key_args --key-resource ${VELMORA_LEVEL_KEY_RESOURCE})
    set(_levels_key_depends ${VELMORA_LEVEL_KEY_RESOURCE})
else()
    message(WARNING "Level key file ${VELMORA_LEVEL_KEY_RESOURCE} is missing; "
        "level lines are shipped as plain deals")
endif()

add_custom_command(OUTPUT ${_levels_outputs}
    COMMAND velmora_levelgen --out ${_levels_dir} --cache ${_levels_dir}/ratings.cache
        --threads 8 --simple ${_levels_simple} --normal ${_levels_normal}
        --hard ${_levels_hard} --play ${_levels_play} --vip ${_levels_vip}
        --per-file ${_levels_per_file} ${_levels_key_args}
    DEPENDS velmora_levelgen ${_levels_key_depends}
    COMMENT "Generating and enciphering the level files"
    VERBATIM)
add_custom_target(velmora_levels DEPENDS ${_levels_outputs})

foreach(_file IN LISTS _levels_outputs)
    get_filename_component(_name ${_file} NAME)
    velmora_bundle_file(BUNDLE local.assetbundle PATH assets/builds/local/levels/${_name}
        FILE ${_file} DEPENDS velmora_levels)
endforeach()
