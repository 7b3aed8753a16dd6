#pragma once
// FontLibrary: named fonts, opened per pixel size, with a fallback chain.
//
// Fonts arrive as bytes (from bundles) or as files (the system fonts used
// until the bundles carry their own). A glyph the requested font lacks is
// looked up in the fallback chain in order, so a Latin UI font can show CJK
// language names. An unknown font name falls back to the first font of the
// chain with one warning per name; with no fonts at all, text draws nothing.
//
// A font's bytes are held once, however many sizes and outlines are open:
// every size reads the same block (SDL_ttf over memory). A font file is
// mapped, not read: only the pages FreeType touches come into memory, so a
// large CJK fallback costs next to nothing until a CJK glyph is drawn.

#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace engine {

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Registers a font under `name`; later registrations of a name replace
    // earlier ones. Bytes that SDL_ttf cannot read are refused with a log line.
    bool AddFontBytes(const std::string& name, std::vector<std::uint8_t> bytes);
    // Maps the file (read whole where it cannot be mapped). False when it
    // cannot be read or is not a font.
    bool AddFontFile(const std::string& name, const std::string& path);
    // The system fonts: "DejaVuSans" and the CJK "wqy-microhei", both in the
    // fallback chain. Returns how many were found.
    int AddSystemFonts();
    bool HasFont(const std::string& name) const { return fonts_.count(name) > 0; }
    void SetFallbackChain(std::vector<std::string> names) { fallback_ = std::move(names); }
    const std::vector<std::string>& FallbackChain() const { return fallback_; }

    // The font to use for `name` (or its fallback) at a pixel size with an
    // outline width; null when no font is registered. Owned by the library.
    TTF_Font* Get(const std::string& name, int pixel_size, int outline = 0);
    // The font that has `codepoint`, trying `name` then the chain; falls back
    // to `name`'s own font (which shows its missing-glyph box).
    std::string FontForCodepoint(const std::string& name, std::uint32_t codepoint);
    // The registered name actually used for `name`.
    std::string Resolve(const std::string& name);
    // The block the font of `name` is read from (null when none is
    // registered): one per font, whatever sizes are open.
    const void* BytesOf(const std::string& name) const;
    std::size_t OpenCount() const { return open_.size(); }

    // A font's bytes: mapped from its file or held in memory.
    class Bytes;

private:
    bool Add(const std::string& name, std::shared_ptr<const Bytes> bytes);
    static TTF_Font* Open(const Bytes& bytes, int pixel_size);

    std::map<std::string, std::shared_ptr<const Bytes>> fonts_;
    std::vector<std::string> fallback_;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> open_;
    std::set<std::string> warned_;
    std::map<std::pair<std::string, std::uint32_t>, std::string> glyph_owner_;
};

}  // namespace engine
