#include "engine/render/font_library.h"

#include <fstream>
#include <iterator>

#include "engine/base/log.h"

namespace engine {

FontLibrary::FontLibrary() {
    if (!TTF_WasInit() && TTF_Init() != 0) Log::Error(std::string("TTF_Init: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
    for (auto& [key, font] : open_) TTF_CloseFont(font);
}

TTF_Font* FontLibrary::Open(const Source& source, int pixel_size) {
    if (!source.bytes.empty()) {
        SDL_RWops* rw =
            SDL_RWFromConstMem(source.bytes.data(), static_cast<int>(source.bytes.size()));
        return rw ? TTF_OpenFontRW(rw, 1, pixel_size) : nullptr;
    }
    return TTF_OpenFont(source.path.c_str(), pixel_size);
}

bool FontLibrary::AddFontBytes(const std::string& name, std::vector<std::uint8_t> bytes) {
    Source source{std::move(bytes), {}};
    TTF_Font* probe = source.bytes.empty() ? nullptr : Open(source, 12);
    if (!probe) {
        Log::Error("FontLibrary: font \"" + name + "\" is not a readable font (" + TTF_GetError() +
                   ")");
        return false;
    }
    TTF_CloseFont(probe);
    fonts_[name] = std::move(source);
    std::erase_if(open_, [&](auto& entry) {
        if (std::get<0>(entry.first) != name) return false;
        TTF_CloseFont(entry.second);
        return true;
    });
    glyph_owner_.clear();
    return true;
}

bool FontLibrary::AddFontFile(const std::string& name, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return AddFontBytes(name, std::move(bytes));
}

int FontLibrary::AddSystemFonts() {
    int found = 0;
    const std::pair<const char*, const char*> kSystem[] = {
        {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"DejaVuSans-Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
        {"wqy-microhei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"},
    };
    for (const auto& [name, path] : kSystem) {
        if (AddFontFile(name, path)) ++found;
    }
    if (fallback_.empty()) {
        for (const char* name : {"DejaVuSans", "wqy-microhei"}) {
            if (HasFont(name)) fallback_.push_back(name);
        }
    }
    if (found == 0) Log::Warning("FontLibrary: no system fonts found; texts stay empty");
    return found;
}

std::string FontLibrary::Resolve(const std::string& name) {
    if (fonts_.count(name)) return name;
    for (const auto& fallback : fallback_) {
        if (fonts_.count(fallback)) {
            if (!name.empty() && warned_.insert(name).second) {
                Log::Warning("FontLibrary: no font \"" + name + "\"; using \"" + fallback + "\"");
            }
            return fallback;
        }
    }
    if (!fonts_.empty()) return fonts_.begin()->first;
    return {};
}

TTF_Font* FontLibrary::Get(const std::string& name, int pixel_size, int outline) {
    const std::string resolved = Resolve(name);
    if (resolved.empty() || pixel_size <= 0) return nullptr;
    const auto key = std::make_tuple(resolved, pixel_size, outline);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* font = Open(fonts_.at(resolved), pixel_size);
    if (!font) {
        Log::Error("FontLibrary: cannot open \"" + resolved + "\": " + TTF_GetError());
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(font, outline);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    open_[key] = font;
    return font;
}

std::string FontLibrary::FontForCodepoint(const std::string& name, std::uint32_t codepoint) {
    const std::string primary = Resolve(name);
    if (codepoint < 0x80 || primary.empty()) return primary;
    const auto key = std::make_pair(primary, codepoint);
    if (auto it = glyph_owner_.find(key); it != glyph_owner_.end()) return it->second;
    std::string owner = primary;
    TTF_Font* font = Get(primary, 16);
    if (!font || !TTF_GlyphIsProvided32(font, codepoint)) {
        for (const auto& fallback : fallback_) {
            TTF_Font* other = fonts_.count(fallback) ? Get(fallback, 16) : nullptr;
            if (other && TTF_GlyphIsProvided32(other, codepoint)) {
                owner = fallback;
                break;
            }
        }
    }
    glyph_owner_[key] = owner;
    return owner;
}

}  // namespace engine
