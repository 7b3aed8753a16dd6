# Every project header compiles on its own: each gets a generated source that
# includes only it, built as one object library (velmora_header_check, part of
# the normal build). A header that leans on what its includer happened to
# include first fails here, not in the next file that includes it.
#
# SDL stays behind the engine: only headers of engine/render and engine/app
# may include an SDL header, and no source above the engine may; any other
# fails the configure step, naming it.

set(header_check_dir ${CMAKE_BINARY_DIR}/header_check)
set(header_check_sources)
set(header_check_roots ${VELMORA_LAYERS} app)
foreach(root IN LISTS header_check_roots)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
        ${CMAKE_SOURCE_DIR}/${root}/*.h)
    foreach(header IN LISTS headers)
        file(STRINGS ${CMAKE_SOURCE_DIR}/${header} sdl_lines
            REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]SDL")
        if(sdl_lines AND NOT header MATCHES "^engine/(render|app)/")
            message(FATAL_ERROR "${header} includes SDL; only engine/render and engine/app "
                "headers may (declare the SDL type it needs instead)")
        endif()
        string(REPLACE "/" "__" stem ${header})
        set(source ${header_check_dir}/${stem}.cpp)
        set(text "#include \"${header}\"\n")
        if(EXISTS ${source})
            file(READ ${source} old_text)
        else()
            set(old_text "")
        endif()
        if(NOT old_text STREQUAL text)
            file(WRITE ${source} ${text})
        endif()
        list(APPEND header_check_sources ${source})
    endforeach()
endforeach()

foreach(root IN LISTS VELMORA_LAYERS)
    if(root STREQUAL "engine")
        continue()
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
        ${CMAKE_SOURCE_DIR}/${root}/*.cpp)
    foreach(source_file IN LISTS sources)
        file(STRINGS ${CMAKE_SOURCE_DIR}/${source_file} sdl_lines
            REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]SDL")
        if(sdl_lines)
            message(FATAL_ERROR "${source_file} includes SDL; above the engine, use the "
                "engine's types and calls")
        endif()
    endforeach()
endforeach()

add_library(velmora_header_check OBJECT ${header_check_sources})
target_include_directories(velmora_header_check PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(velmora_header_check PRIVATE velmora_options ${VELMORA_LAYERS}
    nlohmann_json::nlohmann_json)
