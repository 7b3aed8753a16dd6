/*
 * Keeps each font's bytes in one shared block and opens SDL_ttf fonts over it on demand, cached by
 * resolved name, pixel size and outline. Registration probes the new bytes, closes whatever was
 * open under that name, then swaps the block. Lookups resolve the name first, so both caches are
 * keyed by registered names. Open fonts go on reading from their block, so replacement and
 * destruction close the fonts before letting the bytes go.
 */
#include "engine/render/font_library.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "engine/base/log.h"

namespace engine {

class FontLibrary::Bytes {
public:
    explicit Bytes(std::vector<std::uint8_t> held) : held_(std::move(held)) {}
    Bytes(const void* mapped, std::size_t size) : mapped_(mapped), mapped_size_(size) {}
    // Only a mapping needs explicit release; a held vector frees itself. Copying is deleted
    // because two owners would unmap the same range twice.
    ~Bytes() {
        if (mapped_) munmap(const_cast<void*>(mapped_), mapped_size_);
    }
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;

    const void* Data() const { return mapped_ ? mapped_ : held_.data(); }
    std::size_t Size() const { return mapped_ ? mapped_size_ : held_.size(); }

    // The file mapped read-only, or read whole with one read where mapping
    // fails; null when it cannot be read at all.
    static std::shared_ptr<const Bytes> FromFile(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat info {};
        std::shared_ptr<const Bytes> out;
        // Directories, devices and empty files are refused before mapping; mmap rejects a zero
        // length anyway.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
            static_cast<std::uint64_t>(info.st_size) <= kMaxFontBytes) {
            const auto size = static_cast<std::size_t>(info.st_size);
            void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                out = std::make_shared<const Bytes>(mapped, size);
            } else {
                std::vector<std::uint8_t> held(size);
                std::size_t done = 0;
                // A read may return fewer bytes than asked, so each round continues at the offset
                // reached. End of file or an error leaves done short of size, and the result stays
                // null.
                while (done < size) {
                    const ssize_t got = read(fd, held.data() + done, size - done);
                    if (got <= 0) break;
                    done += static_cast<std::size_t>(got);
                }
                if (done == size) out = std::make_shared<const Bytes>(std::move(held));
            }
        }
        // A mapping outlives its descriptor, so closing here is right for both paths.
        close(fd);
        return out;
    }

private:
    // Bigger than any font a game ships (the CJK collection is 5 MB).
    static constexpr std::uint64_t kMaxFontBytes = 64ull << 20;
    std::vector<std::uint8_t> held_;
    const void* mapped_ = nullptr;
    std::size_t mapped_size_ = 0;
};

FontLibrary::FontLibrary() {
    if (!TTF_WasInit() && TTF_Init() != 0) Log::Error(std::string("TTF_Init: ") + TTF_GetError());
}

// Runs before the members are destroyed, so the byte blocks still exist while the fonts over them
// close.
FontLibrary::~FontLibrary() {
    for (auto& [key, font] : open_) TTF_CloseFont(font);
}

TTF_Font* FontLibrary::Open(const Bytes& bytes, int pixel_size) {
    // SDL takes the length as an int, so a larger block could not be described to it.
    if (bytes.Size() == 0 || bytes.Size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.Data(), static_cast<int>(bytes.Size()));
    // The 1 hands the stream to SDL_ttf, which closes it with the font, or at once if opening
    // fails. The bytes stay with the caller and must outlive the font.
    return rw ? TTF_OpenFontRW(rw, 1, pixel_size) : nullptr;
}

bool FontLibrary::Add(const std::string& name, std::shared_ptr<const Bytes> bytes) {
    // Trial open before anything changes: a refused replacement leaves the earlier font of that
    // name registered and open.
    TTF_Font* probe = Open(*bytes, 12);
    if (!probe) {
        Log::Error("FontLibrary: font \"" + name + "\" is not a readable font (" + TTF_GetError() +
                   ")");
        return false;
    }
    TTF_CloseFont(probe);
    // Fonts open at the old bytes are closed before those bytes can go.
    std::erase_if(open_, [&](auto& entry) {
        if (std::get<0>(entry.first) != name) return false;
        TTF_CloseFont(entry.second);
        return true;
    });
    fonts_[name] = std::move(bytes);
    // The new font may gain or lose glyphs, and as a chain member it can affect answers cached for
    // other names, so all of them go.
    glyph_owner_.clear();
    return true;
}

bool FontLibrary::AddFontBytes(const std::string& name, std::vector<std::uint8_t> bytes) {
    return Add(name, std::make_shared<const Bytes>(std::move(bytes)));
}

bool FontLibrary::AddFontFile(const std::string& name, const std::string& path) {
    auto bytes = Bytes::FromFile(path);
    return bytes && Add(name, std::move(bytes));
}

const void* FontLibrary::BytesOf(const std::string& name) const {
    const auto it = fonts_.find(name);
    return it == fonts_.end() ? nullptr : it->second->Data();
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
    // A chain the caller has already set is kept. Otherwise only registered names enter it, Latin
    // before CJK.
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
            // An empty name falls back silently; insert reports true only the first time a name is
            // seen, which limits the warning to one.
            if (!name.empty() && warned_.insert(name).second) {
                Log::Warning("FontLibrary: no font \"" + name + "\"; using \"" + fallback + "\"");
            }
            return fallback;
        }
    }
    // No chain entry is registered, so the first name in map order serves.
    if (!fonts_.empty()) return fonts_.begin()->first;
    return {};
}

TTF_Font* FontLibrary::Get(const std::string& name, int pixel_size, int outline) {
    const std::string resolved = Resolve(name);
    if (resolved.empty() || pixel_size <= 0) return nullptr;
    // Keyed by the resolved name, so an unknown name that falls back to DejaVuSans at 16 shares
    // the font already open for DejaVuSans at 16.
    const auto key = std::make_tuple(resolved, pixel_size, outline);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* font = Open(*fonts_.at(resolved), pixel_size);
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
    // ASCII is taken to be in the primary font: 0x41 returns here without opening anything, while
    // 0xE9 goes on to the glyph check.
    if (codepoint < 0x80 || primary.empty()) return primary;
    const auto key = std::make_pair(primary, codepoint);
    if (auto it = glyph_owner_.find(key); it != glyph_owner_.end()) return it->second;
    std::string owner = primary;
    TTF_Font* font = Get(primary, 16);
    if (!font || !TTF_GlyphIsProvided32(font, codepoint)) {
        for (const auto& fallback : fallback_) {
            // Get would resolve an unregistered chain entry to some other font, and the glyph
            // would then be credited to the wrong name.
            TTF_Font* other = fonts_.count(fallback) ? Get(fallback, 16) : nullptr;
            if (other && TTF_GlyphIsProvided32(other, codepoint)) {
                owner = fallback;
                break;
            }
        }
    }
    // Misses are stored too, with the primary as owner, so an absent glyph does not search the
    // chain again on each draw.
    glyph_owner_[key] = owner;
    return owner;
}

}  // namespace engine
