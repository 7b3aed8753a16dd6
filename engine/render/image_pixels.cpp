#include "engine/render/image_pixels.h"

#include <string>

#include "engine/base/log.h"

namespace engine {
namespace {
std::uint64_t NextImageId() {
    static std::uint64_t next = 1;
    return next++;
}
}  // namespace

ImagePixels::ImagePixels(int width, int height, std::vector<std::uint8_t> rgba)
    : id_(NextImageId()), width_(width), height_(height), rgba_(std::move(rgba)) {}

std::shared_ptr<ImagePixels> ImagePixels::Create(int width, int height,
                                                 std::vector<std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Log::Error("ImagePixels: " + std::to_string(width) + "x" + std::to_string(height) +
                   " image with " + std::to_string(rgba.size()) + " bytes is not RGBA8; ignored");
        return nullptr;
    }
    return std::shared_ptr<ImagePixels>(new ImagePixels(width, height, std::move(rgba)));
}

std::shared_ptr<ImagePixels> ImagePixels::Solid(int width, int height, std::uint8_t r,
                                                std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (width <= 0 || height <= 0) return Create(width, height, {});
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return Create(width, height, std::move(px));
}

}  // namespace engine
