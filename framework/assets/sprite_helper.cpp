#include "framework/assets/sprite_helper.h"

#include <cstdint>
#include <unordered_map>

#include "engine/assets/asset.h"
#include "engine/render/image_pixels.h"
#include "framework/assets/loader_helper.h"

namespace Halcyra::Helpers {
namespace {

// Keyed by the image's id, which is never reused, so a reloaded bundle's
// image never meets a sprite of the old one, whatever name it was asked by.
std::unordered_map<std::uint64_t, std::weak_ptr<const engine::Sprite>>& Cache() {
    static std::unordered_map<std::uint64_t, std::weak_ptr<const engine::Sprite>> cache;
    return cache;
}

std::shared_ptr<const engine::Sprite> MakeSprite(std::string_view name,
                                                 const engine::ImageAsset& image) {
    // The asset's own pixels, not a copy: the picture is held once.
    auto sprite = engine::Sprite::FromImage(std::string(name), image.Image());
    if (const auto& info = image.Sprite()) {
        sprite->border = {info->border[0], info->border[1], info->border[2], info->border[3]};
        sprite->pivot_x = info->pivot[0];
        sprite->pivot_y = info->pivot[1];
    }
    return sprite;
}

}  // namespace

std::shared_ptr<const engine::Sprite> SpriteHelper::GetSprite(std::string_view name) {
    if (name.empty()) return nullptr;
    auto image = LoaderHelper::GetAssetByBroad<engine::ImageAsset>(name);
    if (!image) return nullptr;
    auto& cached = Cache()[image->ImageId()];
    if (auto sprite = cached.lock()) return sprite;
    std::erase_if(Cache(), [](const auto& entry) { return entry.second.expired(); });
    auto sprite = MakeSprite(image->Name(), *image);
    Cache()[image->ImageId()] = sprite;
    return sprite;
}

void SpriteHelper::Clear() {
    Cache().clear();
}

}  // namespace Halcyra::Helpers
