#pragma once
// Loaded assets: what a bundle entry or a built-in resource becomes in memory.
//
// Assets are shared (std::shared_ptr): whoever draws, plays or reads one
// holds it, and unloading a bundle only drops the bundle's own reference. So
// an image still on screen keeps its pixels, a playing clip its samples, an
// open font its bytes, however the bundle layer changes under them. An asset
// whose bundle was unloaded with "destroy loaded assets" is marked
// IsDestroyed(): its data stays valid, and users may stop showing it.
//
// The kind follows the file extension (KindForPath): images ".png", ".jpg",
// ".jpeg"; fonts ".ttf", ".otf"; audio clips ".wav", ".ogg", ".mp3", ".flac";
// templates ".prefab" (JSON text); everything else is text (raw bytes with a
// text view). A template is also a text asset, so asking for text finds it.
//
// Main thread only, like the rest of the bundle layer.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/image_pixels.h"

struct Mix_Chunk;

namespace engine {

enum class AssetKind {
    Text,       // bytes; also the kind of every unknown extension
    Image,      // decoded RGBA pixels
    Font,       // TrueType/OpenType bytes, opened at any size by the text renderer
    AudioClip,  // sound samples, decoded once for the mixer
    Template,   // a JSON screen or object template (".prefab")
};

std::string_view AssetKindName(AssetKind kind);
AssetKind KindForPath(std::string_view path);
// Whether an asset stored as `stored` answers a request for `requested`
// (a template answers a text request).
bool KindAnswers(AssetKind stored, AssetKind requested);

class Asset {
public:
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    // The full path inside its bundle ("assets/builds/local/sounds/button.ogg"),
    // or the file name below the resources folder for a built-in resource.
    const std::string& Name() const { return name_; }
    // The bundle it came from; empty for built-in resources.
    const std::string& BundleName() const { return bundle_; }
    AssetKind Kind() const { return kind_; }
    bool IsDestroyed() const { return destroyed_; }
    void MarkDestroyed() { destroyed_ = true; }

protected:
    Asset(std::string name, std::string bundle, AssetKind kind)
        : name_(std::move(name)), bundle_(std::move(bundle)), kind_(kind) {}

private:
    std::string name_;
    std::string bundle_;
    AssetKind kind_;
    bool destroyed_ = false;
};

class TextAsset : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::Text;
    TextAsset(std::string name, std::string bundle, std::vector<std::uint8_t> bytes,
              AssetKind kind = AssetKind::Text)
        : Asset(std::move(name), std::move(bundle), kind), bytes_(std::move(bytes)) {}

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    // The bytes as text, unchanged (no BOM removal, no line-ending changes).
    std::string_view Text() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }

private:
    std::vector<std::uint8_t> bytes_;
};

class TemplateAsset : public TextAsset {
public:
    static constexpr AssetKind kKind = AssetKind::Template;
    TemplateAsset(std::string name, std::string bundle, std::vector<std::uint8_t> bytes)
        : TextAsset(std::move(name), std::move(bundle), std::move(bytes), AssetKind::Template) {}
};

// Nine-slice border and pivot read from an image's "<name>.sprite.json".
struct SpriteInfo {
    std::array<float, 4> border{};           // left, bottom, right, top, in pixels
    std::array<float, 2> pivot{0.5f, 0.5f};  // fraction of width and height, from bottom-left
};

class ImageAsset : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::Image;
    // Null pixels are not an image: MakeAsset never builds one.
    ImageAsset(std::string name, std::string bundle, std::shared_ptr<ImagePixels> pixels,
               std::optional<SpriteInfo> sprite);

    int Width() const { return pixels_->Width(); }
    int Height() const { return pixels_->Height(); }
    // RGBA, 8 bits per channel, rows top to bottom, Width() * 4 bytes per row.
    const std::vector<std::uint8_t>& Pixels() const { return pixels_->Rgba(); }
    // The decoded picture itself, shared (not copied) by every sprite made
    // from this asset and by the renderer's texture cache.
    const std::shared_ptr<ImagePixels>& Image() const { return pixels_; }
    // Unique per process and never reused: the renderer keys its textures on it.
    std::uint64_t ImageId() const { return pixels_->Id(); }
    const std::optional<SpriteInfo>& Sprite() const { return sprite_; }

private:
    std::shared_ptr<ImagePixels> pixels_;
    std::optional<SpriteInfo> sprite_;
};

class FontAsset : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::Font;
    FontAsset(std::string name, std::string bundle, std::vector<std::uint8_t> bytes)
        : Asset(std::move(name), std::move(bundle), AssetKind::Font), bytes_(std::move(bytes)) {}

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

class AudioClipAsset : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::AudioClip;
    AudioClipAsset(std::string name, std::string bundle, std::vector<std::uint8_t> bytes)
        : Asset(std::move(name), std::move(bundle), AssetKind::AudioClip),
          bytes_(std::move(bytes)) {}
    ~AudioClipAsset() override;

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    // The decoded samples, decoded on the first call once the mixer is open
    // (decoding converts to the device's format, so it cannot happen
    // earlier). Null while the mixer is closed or when the file does not
    // decode or fails AudioClipProblem (logged once).
    Mix_Chunk* Chunk();
    // Length in seconds of the decoded clip; 0 when it is not decoded.
    float LengthSeconds();

private:
    std::vector<std::uint8_t> bytes_;
    Mix_Chunk* chunk_ = nullptr;
    bool decode_failed_ = false;
};

// Builds the asset for one entry. Nothing (with a logged error naming the
// entry) when an image or clip does not decode. `sidecar` is the text of the
// image's "<name>.sprite.json" when the bundle has one.
std::shared_ptr<Asset> MakeAsset(std::string name, std::string bundle, AssetKind kind,
                                 std::vector<std::uint8_t> bytes,
                                 std::optional<std::string_view> sidecar = std::nullopt);

// Images are decoded only as the format their name says, and only after the
// header's size passed this limit on each side: a hostile header must not
// make the decoder allocate gigabytes. The shipped art stays well below it.
inline constexpr int kMaxImageSide = 4096;

enum class ImageFormat { Png, Jpeg };

struct ImageHeader {
    ImageFormat format;
    int width;
    int height;
};

// The format and size an image file of this name claims, read from its first
// bytes without decoding. Nothing, with the reason in `error`, when the name
// is not .png/.jpg/.jpeg, the bytes are not of that format, or the size is
// zero or past kMaxImageSide.
std::optional<ImageHeader> ReadImageHeader(std::span<const std::uint8_t> bytes,
                                           std::string_view path, std::string* error = nullptr);

// Audio clips are decoded only as the format their name says (WAV or Ogg;
// ".mp3" and ".flac" entries are clips that never decode); a WAV clip only
// when its chunks end inside the file, it is PCM and it plays for at most
// this long, and an Ogg clip only when its packets can decode to no more
// than this (see ogg_clip.h): decoding converts it to the mixer's format
// in memory.
inline constexpr std::uint64_t kMaxClipSeconds = 600;

// Why these clip bytes are not handed to the decoder, or nothing.
std::optional<std::string> AudioClipProblem(std::span<const std::uint8_t> bytes,
                                            std::string_view path);

// The lower-case form used by every case-insensitive name match.
std::string LowerAscii(std::string_view text);

}  // namespace engine
