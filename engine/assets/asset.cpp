/*
 * Turns the bytes of a file into an asset object, and checks the headers of images and clips
 * before a decoder may allocate what they claim. MakeAsset picks the class by kind. Images are
 * decoded there and then, so a bad one yields null at once; a clip keeps its bytes until the first
 * Chunk() call with the mixer open, and then remembers the decoded chunk or the failure. The
 * header readers report problems as text, which DecodeImage and Chunk() write to the log with the
 * asset's name.
 */
#include "engine/assets/asset.h"

#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/assets/ogg_clip.h"
#include "engine/base/json.h"
#include "engine/base/log.h"

namespace engine {
namespace {

// The result includes the dot and points into path, so it lives no longer than path's characters.
// A dot before the last slash belongs to a folder: "v1.2/readme" gives an empty view, while
// "a/b.tar.gz" gives ".gz".
std::string_view ExtensionOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return path.substr(dot);
}

// Both keys are optional and stand alone: a missing or malformed one leaves that field at
// SpriteInfo's default while the other is still read. Only text that is not a JSON object gives
// nullopt.
std::optional<SpriteInfo> ParseSprite(std::string_view text, const std::string& name) {
    std::optional<JsonMap> parsed = ParseJsonMap(text, name);
    if (!parsed || !parsed->is_object()) {
        Log::Warning("Sprite settings for " + name + " are not a JSON object; ignored");
        return std::nullopt;
    }
    const JsonMap json = std::move(*parsed);
    SpriteInfo sprite;
    auto read_numbers = [&](const char* key, float* out, std::size_t count) {
        if (!json.contains(key)) return;
        const JsonMap& value = json.at(key);
        if (!value.is_array() || value.size() != count) {
            Log::Warning("Sprite settings for " + name + ": \"" + key + "\" must be an array of " +
                         std::to_string(count) + " numbers; ignored");
            return;
        }
        const auto& list = value.get_ref<const JsonMap::array_t&>();
        // The whole list is checked before anything is written, so a border of [1, 2, "x", 4]
        // leaves the default intact instead of replacing half of it.
        for (std::size_t i = 0; i < count; ++i) {
            if (!list[i].is_number()) {
                Log::Warning("Sprite settings for " + name + ": \"" + key +
                             "\" holds a non-number; ignored");
                return;
            }
        }
        for (std::size_t i = 0; i < count; ++i) out[i] = list[i].get<float>();
    };
    read_numbers("border", sprite.border.data(), 4);
    read_numbers("pivot", sprite.pivot.data(), 2);
    return sprite;
}

// Works in a fixed order: check the header, decode, compare sizes, convert to tightly packed RGBA,
// then attach the sprite settings. A failure on the way to the pixels returns null, and each exit
// after the decode has to free the surface first.
std::shared_ptr<Asset> DecodeImage(std::string name, std::string bundle,
                                   const std::vector<std::uint8_t>& bytes,
                                   std::optional<std::string_view> sidecar) {
    // A function-local static runs its initialiser once, at the first image, however many images
    // follow.
    static const bool initialised = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    (void)initialised;
    std::string refusal;
    const std::optional<ImageHeader> header = ReadImageHeader(bytes, name, &refusal);
    if (!header) {
        Log::Error("Image " + name + " is skipped: " + refusal);
        return nullptr;
    }
    // The stream reads the caller's bytes in place without copying them, so they must stay
    // unchanged until the stream is closed below.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = nullptr;
    if (rw != nullptr) {
        // The named format's own decoder only: sniffing would hand a file
        // called .png to whichever of SDL_image's many decoders claims it.
        surface = header->format == ImageFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
        SDL_RWclose(rw);
    }
    if (surface == nullptr) {
        Log::Error("Image " + name + " does not decode: " + IMG_GetError());
        return nullptr;
    }
    // The size limit was applied to the header's numbers, so a surface of another size would have
    // slipped past it.
    if (surface->w != header->width || surface->h != header->height) {
        Log::Error("Image " + name + " decoded to another size than its header says; skipped");
        SDL_FreeSurface(surface);
        return nullptr;
    }
    // Converted once, straight into the pixels the image keeps. A palette or
    // a colour key (transparency in a palette or RGB file) needs SDL's
    // surface conversion, which turns the key into alpha.
    if (SDL_ISPIXELFORMAT_INDEXED(surface->format->format) || SDL_HasColorKey(surface)) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        // The old surface is released whether or not the conversion worked; from here on surface
        // is either the new one or null.
        SDL_FreeSurface(surface);
        surface = rgba;
        if (surface == nullptr) {
            Log::Error("Image " + name + " cannot be converted to RGBA: " + SDL_GetError());
            return nullptr;
        }
    }
    // Output rows have no padding: a 3 x 2 image has rows of 12 bytes and 24 bytes in all. The
    // widening to size_t comes before the multiplications so that they are not done in int.
    const auto row = static_cast<std::size_t>(surface->w) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(surface->h));
    SDL_LockSurface(surface);
    bool converted = true;
    if (surface->format->format == SDL_PIXELFORMAT_RGB24) {
        // Opaque art decodes to RGB; SDL's generic 24-bit converter takes
        // several times as long as this loop on a full-screen picture.
        for (int y = 0; y < surface->h; ++y) {
            // Source rows are found through pitch because SDL may pad them: three RGB24 pixels
            // fill 9 bytes, but the row can take 12. Stepping by width times 3 would skew the
            // picture.
            const auto* in = static_cast<const std::uint8_t*>(surface->pixels) +
                             static_cast<std::ptrdiff_t>(y) * surface->pitch;
            std::uint8_t* out = pixels.data() + row * static_cast<std::size_t>(y);
            for (int x = 0; x < surface->w; ++x, in += 3, out += 4) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 255;
            }
        }
    } else {
        converted = SDL_ConvertPixels(surface->w, surface->h, surface->format->format,
                                      surface->pixels, surface->pitch, SDL_PIXELFORMAT_RGBA32,
                                      pixels.data(), static_cast<int>(row)) == 0;
    }
    SDL_UnlockSurface(surface);
    // Copied out now because the surface is gone by the time the image is created.
    const int width = surface->w;
    const int height = surface->h;
    SDL_FreeSurface(surface);
    if (!converted) {
        Log::Error("Image " + name + " cannot be converted to RGBA: " + SDL_GetError());
        return nullptr;
    }
    auto image = ImagePixels::Create(width, height, std::move(pixels));
    if (!image) return nullptr;
    std::optional<SpriteInfo> sprite;
    // A sidecar that does not parse costs the image its sprite settings only; the pixels are still
    // delivered.
    if (sidecar) sprite = ParseSprite(*sidecar, name);
    return std::make_shared<ImageAsset>(std::move(name), std::move(bundle), std::move(image),
                                        sprite);
}

// None of these four readers checks bounds, so the caller must know that the bytes from at onwards
// exist. Each byte is widened to unsigned before the shift, since shifting a promoted int by 24
// could reach the sign bit. The bytes 00 00 01 2C read as 300.
std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

std::uint32_t BigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 8) | std::uint32_t{bytes[at + 1]};
}

// WAV files store the low byte first, unlike PNG and JPEG: 44 AC 00 00 reads as 44100.
std::uint32_t LittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) |
           (std::uint32_t{bytes[at + 2]} << 16) | (std::uint32_t{bytes[at + 3]} << 24);
}

std::uint32_t LittleEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8);
}

// The size sits at a fixed place in the first chunk, but it is returned only after the walk has
// reached IEND, so a truncated file is refused even when its size is readable. The error pointer
// must not be null.
std::optional<ImageHeader> ReadPngHeader(std::span<const std::uint8_t> bytes, std::string* error) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin()) ||
        !std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) {
        *error = "not a PNG file";
        return std::nullopt;
    }
    // Every chunk must end inside the file, up to IEND. SDL_image's reader
    // does not report a short read, so libpng would otherwise skip or
    // checksum a chunk that claims 2 GB past the end byte by byte: a
    // 286-byte file held start-up for good.
    std::size_t at = 8;
    bool ended = false;
    // A chunk takes 12 bytes besides its data: length, type and checksum. This condition also
    // keeps the subtraction below from wrapping. With at = 33 in a 100-byte file, a chunk may
    // claim at most 100 - 33 - 12 = 55 bytes.
    while (!ended && at + 12 <= bytes.size()) {
        const std::uint32_t length = BigEndian32(bytes, at);
        if (length > bytes.size() - at - 12) {
            *error = "a PNG chunk runs past the end of the file";
            return std::nullopt;
        }
        ended = std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), "IEND");
        at += 12 + length;
    }
    if (!ended) {
        *error = "a PNG file cut before its end chunk";
        return std::nullopt;
    }
    const std::uint32_t width = BigEndian32(bytes, 16);
    const std::uint32_t height = BigEndian32(bytes, 20);
    // Clamped before the cast so that a huge claim stays huge instead of turning negative:
    // 0xFFFFFFFF becomes 2147483647, which ReadImageHeader then holds against its limit.
    return ImageHeader{ImageFormat::Png,
                       static_cast<int>(std::min<std::uint32_t>(width, INT32_MAX)),
                       static_cast<int>(std::min<std::uint32_t>(height, INT32_MAX))};
}

// Every break out of the walk, like running out of bytes, ends in the one error at the bottom;
// success returns from inside the loop. The error pointer must not be null.
std::optional<ImageHeader> ReadJpegHeader(std::span<const std::uint8_t> bytes, std::string* error) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        *error = "not a JPEG file";
        return std::nullopt;
    }
    // Walk the marker segments up to the frame header (SOF0..SOF15 less the
    // three codes that share the range: DHT, JPG and DAC).
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) break;
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // end or scan before any frame
        const std::uint32_t length = BigEndian16(bytes, at + 2);
        // The length counts its own two bytes, so a smaller value cannot be a real segment.
        if (length < 2) break;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // After the marker come length (2 bytes), precision (1), height (2) and width (2).
            // That makes 7 the least length that covers both sizes and at + 9 the end of the last
            // byte read. Height comes before width, hence the offsets 5 and 7 in swapped order.
            if (length < 7 || at + 9 > bytes.size()) break;
            return ImageHeader{ImageFormat::Jpeg, static_cast<int>(BigEndian16(bytes, at + 7)),
                               static_cast<int>(BigEndian16(bytes, at + 5))};
        }
        // The 2 is for the marker, which the length leaves out: a segment of length 16 at offset 2
        // puts the next marker at 20.
        at += 2 + length;
    }
    *error = "a JPEG file without a readable frame header";
    return std::nullopt;
}

}  // namespace

// The extension chooses the parser and the content must agree with it, so a JPEG named .png is
// refused. The error text is written only on failure, and error may be null.
std::optional<ImageHeader> ReadImageHeader(std::span<const std::uint8_t> bytes,
                                           std::string_view path, std::string* error) {
    std::string ignored;
    // The two parsers write through the pointer without testing it, so a null one is replaced by a
    // local string.
    if (error == nullptr) error = &ignored;
    const std::string extension = LowerAscii(ExtensionOf(path));
    std::optional<ImageHeader> header;
    if (extension == ".png") {
        header = ReadPngHeader(bytes, error);
    } else if (extension == ".jpg" || extension == ".jpeg") {
        header = ReadJpegHeader(bytes, error);
    } else {
        *error = "images are PNG or JPEG files, named .png, .jpg or .jpeg";
        return std::nullopt;
    }
    if (!header) return std::nullopt;
    // Both sides are checked here for both formats, zero included, so the parsers can return
    // whatever the file claims.
    if (header->width <= 0 || header->height <= 0 || header->width > kMaxImageSide ||
        header->height > kMaxImageSide) {
        *error = "its header claims " + std::to_string(header->width) + " x " +
                 std::to_string(header->height) + " pixels; the limit is " +
                 std::to_string(kMaxImageSide) + " on each side";
        return std::nullopt;
    }
    return header;
}

// The result reads the other way round from ReadImageHeader: nullopt means the clip may be
// decoded, and a string says why not. For Ogg the length is an upper bound from ReadOggClipBound;
// for WAV it is worked out from the chunk sizes below.
std::optional<std::string> AudioClipProblem(std::span<const std::uint8_t> bytes,
                                            std::string_view path) {
    const std::string extension = LowerAscii(ExtensionOf(path));
    auto starts_with = [&](std::string_view magic, std::size_t at = 0) {
        // The size test comes first, so a magic that would reach past the end compares as false
        // and nothing is read there.
        return bytes.size() >= at + magic.size() &&
               std::equal(magic.begin(), magic.end(),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    if (extension == ".ogg") {
        if (!starts_with("OggS")) return "not an Ogg file";
        std::string error;
        const std::optional<OggClipBound> bound = ReadOggClipBound(bytes, &error);
        if (!bound) return error;
        if (bound->MaxSeconds() > static_cast<double>(kMaxClipSeconds)) {
            return "an Ogg clip that may decode to " +
                   std::to_string(static_cast<std::uint64_t>(bound->MaxSeconds())) +
                   " seconds; the limit is " + std::to_string(kMaxClipSeconds);
        }
        return std::nullopt;
    }
    // The mixer's FLAC and MP3 loaders leak memory on damaged files, and no
    // content uses them: they are named as clips but not decoded.
    if (extension == ".flac" || extension == ".mp3") {
        return "FLAC and MP3 clips are not decoded; clips are WAV or Ogg files";
    }
    if (extension != ".wav") return "audio clips are WAV or Ogg files";
    if (!starts_with("RIFF") || !starts_with("WAVE", 8)) return "not a WAV file";
    // Walk the chunks: each must end inside the file (SDL would otherwise
    // allocate what a chunk claims, up to 4 GB), and the clip must be PCM of
    // a sane length so that decoding for the mixer stays bounded.
    std::optional<std::size_t> format_at;
    std::optional<std::uint64_t> data_bytes;
    // Chunks start after "RIFF", a 4-byte size and "WAVE". That size is not consulted; the real
    // number of bytes limits the walk.
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = LittleEndian32(bytes, at + 4);
        if (length > bytes.size() - at - 8) return "a WAV chunk runs past the end of the file";
        // A format chunk under 16 bytes is passed over, because the fields read below reach 14
        // bytes into it. When a chunk type appears twice, the last one counts.
        if (starts_with("fmt ", at) && length >= 16) format_at = at + 8;
        if (starts_with("data", at)) data_bytes = length;
        // Chunks are padded to an even length, and the pad byte is not part of the stated one: a
        // length of 5 advances by 8 + 5 + 1 = 14. If the pad is absent at the end of the file, at
        // lands past the end and the loop simply stops.
        at += 8 + length + (length & 1);
    }
    if (!format_at || !data_bytes) return "a WAV file without its format or its samples";
    const std::uint32_t tag = LittleEndian16(bytes, *format_at);
    const std::uint32_t channels = LittleEndian16(bytes, *format_at + 2);
    const std::uint32_t rate = LittleEndian32(bytes, *format_at + 4);
    const std::uint32_t block = LittleEndian16(bytes, *format_at + 12);
    if (tag != 1 && tag != 3 && tag != 0xFFFE) return "a WAV file that is not PCM";
    // Rate and block are divisors below, so zero has to be ruled out here.
    if (channels == 0 || channels > 8 || rate < 1000 || rate > 384000 || block == 0) {
        return "a WAV file with an unplayable format";
    }
    // Bytes to frames to whole seconds: 1764000 bytes with a block of 4 are 441000 frames, and at
    // 44100 per second that is 10. Both divisions round down, so the limit is compared with
    // completed seconds.
    const std::uint64_t seconds = *data_bytes / block / rate;
    if (seconds > kMaxClipSeconds) {
        return "a WAV clip of " + std::to_string(seconds) + " seconds; the limit is " +
               std::to_string(kMaxClipSeconds);
    }
    return std::nullopt;
}

// Only A to Z change, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Text: return "text";
        case AssetKind::Image: return "image";
        case AssetKind::Font: return "font";
        case AssetKind::AudioClip: return "audio clip";
        case AssetKind::Template: return "template";
    }
    return "unknown";
}

// Goes by the extension alone, in any letter case: "Logo.PNG" is an image. An unknown or absent
// extension falls back to text.
AssetKind KindForPath(std::string_view path) {
    const std::string extension = LowerAscii(ExtensionOf(path));
    if (extension == ".png" || extension == ".jpg" || extension == ".jpeg") return AssetKind::Image;
    if (extension == ".ttf" || extension == ".otf") return AssetKind::Font;
    if (extension == ".wav" || extension == ".ogg" || extension == ".mp3" || extension == ".flac") {
        return AssetKind::AudioClip;
    }
    if (extension == ".prefab") return AssetKind::Template;
    return AssetKind::Text;
}

// Deliberately one-way: a stored template can be requested as text, but stored text does not
// answer a request for a template.
bool KindAnswers(AssetKind stored, AssetKind requested) {
    return stored == requested || (stored == AssetKind::Template && requested == AssetKind::Text);
}

ImageAsset::ImageAsset(std::string name, std::string bundle, std::shared_ptr<ImagePixels> pixels,
                       std::optional<SpriteInfo> sprite)
    : Asset(std::move(name), std::move(bundle), AssetKind::Image),
      pixels_(std::move(pixels)),
      sprite_(sprite) {}

AudioClipAsset::~AudioClipAsset() {
    // Mix_FreeChunk halts any channel still playing it before freeing.
    if (chunk_ != nullptr) Mix_FreeChunk(chunk_);
}

// Decodes at the first call that finds the mixer open and hands out the same chunk afterwards. The
// asset keeps ownership and frees the chunk in its destructor, so callers must not free it or use
// it after the asset is gone. A failed decode is remembered, which keeps its error from being
// logged at every call.
Mix_Chunk* AudioClipAsset::Chunk() {
    if (chunk_ != nullptr || decode_failed_) return chunk_;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // SDL_mixer converts samples to the open device's format while loading, so there must be a
    // device first. This exit does not set decode_failed_, and a later call can still succeed.
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return nullptr;  // mixer closed
    if (const auto problem = AudioClipProblem(bytes_, Name())) {
        decode_failed_ = true;
        Log::Error("Audio clip " + Name() + " is skipped: " + *problem);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
    if (rw != nullptr) {
        // Closed here: the mixer's MP3 path leaves the stream open when it
        // fails, whatever it was told. The chunk holds decoded samples, not the stream.
        chunk_ = Mix_LoadWAV_RW(rw, 0);
        SDL_RWclose(rw);
    }
    if (chunk_ == nullptr) {
        decode_failed_ = true;
        Log::Error("Audio clip " + Name() + " does not decode: " + Mix_GetError());
    }
    return chunk_;
}

// May trigger the decode, and gives 0 when there is no chunk.
float AudioClipAsset::LengthSeconds() {
    Mix_Chunk* chunk = Chunk();
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (chunk == nullptr || Mix_QuerySpec(&frequency, &format, &channels) == 0) return 0.0f;
    // The chunk holds samples in the device's format, so the device's frame size and rate apply,
    // not the file's. For 16-bit stereo at 44100 a frame is 4 bytes, and 352800 bytes make 88200
    // frames, or 2 seconds.
    const int bytes_per_frame = (SDL_AUDIO_BITSIZE(format) / 8) * channels;
    if (bytes_per_frame <= 0 || frequency <= 0) return 0.0f;
    return static_cast<float>(chunk->alen) / static_cast<float>(bytes_per_frame) /
           static_cast<float>(frequency);
}

// Null means an image that could not be made, or a kind the switch does not name. The other kinds
// are built here without a look at their bytes, and the sidecar matters to images only.
std::shared_ptr<Asset> MakeAsset(std::string name, std::string bundle, AssetKind kind,
                                 std::vector<std::uint8_t> bytes,
                                 std::optional<std::string_view> sidecar) {
    switch (kind) {
        case AssetKind::Text:
            return std::make_shared<TextAsset>(std::move(name), std::move(bundle),
                                               std::move(bytes));
        case AssetKind::Template:
            return std::make_shared<TemplateAsset>(std::move(name), std::move(bundle),
                                                   std::move(bytes));
        case AssetKind::Image:
            // The bytes are lent, not moved: the image keeps its decoded pixels, and the encoded
            // file is released when this function returns.
            return DecodeImage(std::move(name), std::move(bundle), bytes, sidecar);
        case AssetKind::Font:
            return std::make_shared<FontAsset>(std::move(name), std::move(bundle),
                                               std::move(bytes));
        case AssetKind::AudioClip:
            return std::make_shared<AudioClipAsset>(std::move(name), std::move(bundle),
                                                    std::move(bytes));
    }
    return nullptr;
}

}  // namespace engine
