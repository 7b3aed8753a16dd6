# Build helpers shared by every layer.
#
# A layer is a top-level folder; each sub-folder with a CMakeLists.txt is one
# area library (velmora_<layer>_<area>) declared with velmora_library(). The
# layer target velmora_<layer> links all of its areas.
#
# Include discipline: a layer's headers are reachable as "<layer>/..." only
# through ${CMAKE_BINARY_DIR}/include/<layer>, which holds one link to the
# layer's folder. An area gets its own layer's folder and, transitively, those
# of the layers it links, so an engine file that includes "framework/..." fails
# to compile.

set(VELMORA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference
    -Wimplicit-fallthrough)

add_library(velmora_options INTERFACE)
target_compile_options(velmora_options INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:${VELMORA_WARNINGS}>)
if(VELMORA_WERROR)
    target_compile_options(velmora_options INTERFACE -Werror)
endif()
if(VELMORA_SANITIZE)
    target_compile_options(velmora_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(velmora_options INTERFACE -fsanitize=address,undefined)
endif()
# A UBSan finding stops the fuzzer like a crash instead of scrolling by.
# clang 14 cannot emit the function-type check for some coroutine frames and
# inline functions ("Cannot represent a difference across sections"); that
# one check is off.
set(VELMORA_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined -fno-sanitize=function)
if(VELMORA_FUZZ)
    target_compile_options(velmora_options INTERFACE ${VELMORA_FUZZ_FLAGS})
    target_link_options(velmora_options INTERFACE -fsanitize=address,undefined)
endif()

# Options for code we compile but do not own (generated protobuf sources).
add_library(velmora_generated_options INTERFACE)
if(VELMORA_SANITIZE)
    target_compile_options(velmora_generated_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(velmora_generated_options INTERFACE -fsanitize=address,undefined)
endif()
# The fuzzers reach the generated parsers too: give libFuzzer their coverage
# and let the sanitizers see inside them.
if(VELMORA_FUZZ)
    target_compile_options(velmora_generated_options INTERFACE ${VELMORA_FUZZ_FLAGS})
    target_link_options(velmora_generated_options INTERFACE -fsanitize=address,undefined)
endif()

function(velmora_layer layer)
    set(link_dir ${CMAKE_BINARY_DIR}/include/${layer})
    file(MAKE_DIRECTORY ${link_dir})
    if(NOT EXISTS ${link_dir}/${layer})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${layer} ${link_dir}/${layer} SYMBOLIC)
    endif()
    add_library(velmora_${layer} INTERFACE)
    set(VELMORA_CURRENT_LAYER ${layer})
    file(GLOB area_lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*/CMakeLists.txt)
    list(SORT area_lists)
    foreach(area_list IN LISTS area_lists)
        get_filename_component(area_dir ${area_list} DIRECTORY)
        add_subdirectory(${area_dir})
    endforeach()
endfunction()

# velmora_library(DEPS <targets...>)
# Declares the area library of the current folder from every .cpp below it.
# DEPS are other area libraries, layer targets or imported package targets.
function(velmora_library)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    get_filename_component(layer_dir ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    get_filename_component(layer ${layer_dir} NAME)
    set(target velmora_${layer}_${area})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/include/${layer})
    target_link_libraries(${target} PUBLIC velmora_options ${ARG_DEPS})
    target_link_libraries(velmora_${layer} INTERFACE ${target})
    set(VELMORA_LAST_TARGET ${target} PARENT_SCOPE)
endfunction()

# velmora_test(<name> [OWN_SEGV_HANDLER] SOURCES <files...> DEPS <targets...>)
# OWN_SEGV_HANDLER: the program tests a SIGSEGV handler of our own (the crash
# reporter), so the sanitizer must let it be installed there.
function(velmora_test name)
    cmake_parse_arguments(ARG "OWN_SEGV_HANDLER" "" "SOURCES;DEPS" ${ARGN})
    if(NOT ARG_SOURCES)
        message(WARNING "Test program ${name} has no sources yet; skipped")
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE velmora_options ${ARG_DEPS} velmora_test_main)
    target_compile_definitions(${name} PRIVATE
        VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(VELMORA_SANITIZE)
        # The crash reporter's signal handlers must not swallow a sanitizer's
        # report, and every finding stops the test.
        set(segv 0)
        if(ARG_OWN_SEGV_HANDLER)
            set(segv 1)
        endif()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT
            "ASAN_OPTIONS=allow_user_segv_handler=${segv}:detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
    endif()
endfunction()
