# Fonts ship in local.assetbundle (loaded first, never replaced by a download),
# so the first screens can draw text before any other bundle is open.
# DejaVu covers Latin, Greek and Cyrillic; WenQuanYi Micro Hei is the CJK
# fallback, chosen because it is the smallest Debian font with full CJK cover.
# The CJK face comes as a collection (.ttc); it is stored as ".ttf" because the
# bundle reader decides the asset kind by extension and FreeType opens the
# collection's first face either way.
set(_velmora_fonts
    "DejaVuSans.ttf|/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    "DejaVuSans-Bold.ttf|/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
    "DejaVuSansCondensed-Bold.ttf|/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
    "WenQuanYiMicroHei.ttf|/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
foreach(entry IN LISTS _velmora_fonts)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 asset)
    list(GET parts 1 source)
    if(EXISTS ${source})
        velmora_bundle_file(BUNDLE local.assetbundle PATH assets/builds/local/fonts/${asset}
            FILE ${source})
    else()
        message(WARNING "font ${source} is missing (tools/install_deps.sh installs it); "
            "the game falls back to its built-in default font")
    endif()
endforeach()
