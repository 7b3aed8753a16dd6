// Font entries: SDL_ttf must refuse what it cannot read, and a font it takes
// must give glyph metrics without crashing.
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/font_library.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    static const bool ready = TTF_Init() == 0;
    if (!ready) __builtin_trap();
    engine::FontLibrary library;
    if (!library.AddFontBytes("fuzz", std::vector<std::uint8_t>(data, data + size))) return 0;
    TTF_Font* font = library.Get("fuzz", 18);
    if (font == nullptr) return 0;
    // Glyph metrics only: with text sizing and drawing, the fuzzer's memory
    // grew run after run with nothing leaked (state the libraries below keep
    // past TTF_CloseFont; the game opens a handful of fonts once).
    int min_x = 0;
    int max_x = 0;
    int min_y = 0;
    int max_y = 0;
    int advance = 0;
    for (const std::uint32_t codepoint : {0x41u, 0x67u, 0x4F60u}) {
        (void)TTF_GlyphMetrics32(font, codepoint, &min_x, &max_x, &min_y, &max_y, &advance);
    }
    (void)library.FontForCodepoint("fuzz", 0x4F60);
    return 0;
}
