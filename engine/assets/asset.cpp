#include "engine/assets/asset.h"

#include <SDL_image.h>
#include <SDL_mixer.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace engine {
namespace {

std::string_view ExtensionOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return path.substr(dot);
}

std::optional<SpriteInfo> ParseSprite(std::string_view text, const std::string& name) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Warning("Sprite settings for " + name + " are not a JSON object; ignored");
        return std::nullopt;
    }
    SpriteInfo sprite;
    auto read_numbers = [&](const char* key, float* out, std::size_t count) {
        const auto it = json.find(key);
        if (it == json.end()) return;
        if (!it->is_array() || it->size() != count) {
            Log::Warning("Sprite settings for " + name + ": \"" + key + "\" must be an array of " +
                         std::to_string(count) + " numbers; ignored");
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!(*it)[i].is_number()) {
                Log::Warning("Sprite settings for " + name + ": \"" + key +
                             "\" holds a non-number; ignored");
                return;
            }
        }
        for (std::size_t i = 0; i < count; ++i) out[i] = (*it)[i].get<float>();
    };
    read_numbers("border", sprite.border.data(), 4);
    read_numbers("pivot", sprite.pivot.data(), 2);
    return sprite;
}

std::shared_ptr<Asset> DecodeImage(std::string name, std::string bundle,
                                   const std::vector<std::uint8_t>& bytes,
                                   std::optional<std::string_view> sidecar) {
    static const bool initialised = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    (void)initialised;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (surface == nullptr) {
        Log::Error("Image " + name + " does not decode: " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (rgba == nullptr) {
        Log::Error("Image " + name + " cannot be converted to RGBA: " + SDL_GetError());
        return nullptr;
    }
    const auto row = static_cast<std::size_t>(rgba->w) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* source = static_cast<const std::uint8_t*>(rgba->pixels) +
                             static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        std::copy(source, source + row, pixels.data() + row * static_cast<std::size_t>(y));
    }
    SDL_UnlockSurface(rgba);
    const int width = rgba->w;
    const int height = rgba->h;
    SDL_FreeSurface(rgba);
    std::optional<SpriteInfo> sprite;
    if (sidecar) sprite = ParseSprite(*sidecar, name);
    return std::make_shared<ImageAsset>(std::move(name), std::move(bundle), width, height,
                                        std::move(pixels), sprite);
}

}  // namespace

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

bool KindAnswers(AssetKind stored, AssetKind requested) {
    return stored == requested || (stored == AssetKind::Template && requested == AssetKind::Text);
}

ImageAsset::ImageAsset(std::string name, std::string bundle, int width, int height,
                       std::vector<std::uint8_t> pixels, std::optional<SpriteInfo> sprite)
    : Asset(std::move(name), std::move(bundle), AssetKind::Image),
      width_(width),
      height_(height),
      pixels_(std::move(pixels)),
      sprite_(sprite) {
    static std::atomic<std::uint64_t> next_id{1};
    image_id_ = next_id.fetch_add(1);
}

AudioClipAsset::~AudioClipAsset() {
    // Mix_FreeChunk halts any channel still playing it before freeing.
    if (chunk_ != nullptr) Mix_FreeChunk(chunk_);
}

Mix_Chunk* AudioClipAsset::Chunk() {
    if (chunk_ != nullptr || decode_failed_) return chunk_;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return nullptr;  // mixer closed
    SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
    chunk_ = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (chunk_ == nullptr) {
        decode_failed_ = true;
        Log::Error("Audio clip " + Name() + " does not decode: " + Mix_GetError());
    }
    return chunk_;
}

float AudioClipAsset::LengthSeconds() {
    Mix_Chunk* chunk = Chunk();
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (chunk == nullptr || Mix_QuerySpec(&frequency, &format, &channels) == 0) return 0.0f;
    const int bytes_per_frame = (SDL_AUDIO_BITSIZE(format) / 8) * channels;
    if (bytes_per_frame <= 0 || frequency <= 0) return 0.0f;
    return static_cast<float>(chunk->alen) / static_cast<float>(bytes_per_frame) /
           static_cast<float>(frequency);
}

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
