// An image's "<name>.sprite.json": read beside a good picture, it may only
// lose the sprite settings, never the picture.
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/files/files.h"
#include "fuzz_support.h"

namespace {

// Encodes a 4x4 surface into a scratch file through SDL_image and reads the bytes back, so the
// asset code is given a real PNG. An unreadable file yields an empty vector.
std::vector<std::uint8_t> Picture() {
    const auto file = fuzz::Scratch("sprite_sidecar") / "picture.png";
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, 0xFF00FFFFu);
    IMG_SavePNG(surface, file.c_str());
    SDL_FreeSurface(surface);
    const auto text = engine::Files::ReadText(file).value_or("");
    return {text.begin(), text.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    // Built on the first input and kept for later ones, so the PNG is written once per process.
    static const std::vector<std::uint8_t> picture = Picture();
    const auto asset = engine::MakeAsset("ui/panel.png", "fuzz", engine::AssetKind::Image, picture,
                                         fuzz::Text(data, size));
    const auto image = std::dynamic_pointer_cast<engine::ImageAsset>(asset);
    // Whatever the sidecar says, the cast must succeed and the width stay 4.
    if (!image || image->Width() != 4) __builtin_trap();
    return 0;
}
