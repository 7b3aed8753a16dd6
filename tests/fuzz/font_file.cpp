// Font entries: SDL_ttf must refuse what it cannot read, and a font it takes
// must measure and draw text without crashing.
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
    int width = 0;
    int height = 0;
    (void)TTF_SizeUTF8(font, "Ag \xE4\xBD\xA0", &width, &height);
    if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, "Ag", SDL_Color{255, 255, 255, 255})) {
        SDL_FreeSurface(surface);
    }
    (void)library.FontForCodepoint("fuzz", 0x4F60);
    return 0;
}
