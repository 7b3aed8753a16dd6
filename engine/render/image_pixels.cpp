/*
 * Creates validated RGBA8 images and moves their pixels out to a holder and back. Releasing stores
 * a callback and frees the buffer; the next pixel access, or the holder's own request, runs the
 * callback through Restore and clears the released state. Size and id stay in the object
 * throughout.
 */
#include "engine/render/image_pixels.h"

#include <atomic>
#include <string>

#include "engine/base/log.h"

namespace engine {
namespace {
std::uint64_t NextImageId() {
    // Images may be decoded away from the main thread.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}
}  // namespace

ImagePixels::ImagePixels(int width, int height, std::vector<std::uint8_t> rgba)
    : id_(NextImageId()), width_(width), height_(height), rgba_(std::move(rgba)) {}

std::shared_ptr<ImagePixels> ImagePixels::Create(int width, int height,
                                                 std::vector<std::uint8_t> rgba) {
    // Widening before multiplying keeps large sizes from overflowing int. A 2x3 image needs
    // exactly 24 bytes.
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
    // Create rejects and logs the bad size; going on would turn a negative width into a huge
    // allocation.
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

const std::vector<std::uint8_t>& ImagePixels::Rgba() const {
    Restore();
    return rgba_;
}

std::vector<std::uint8_t>& ImagePixels::MutableRgba() {
    Restore();
    return rgba_;
}

void ImagePixels::ReleasePixels(const void* holder, ReadBack read_back) const {
    // Without a holder and a callback the pixels could not be recovered, so they are kept.
    if (!holder || !read_back) return;
    released_ = true;
    holder_ = holder;
    read_back_ = std::move(read_back);
    // Swapping with an empty temporary frees the memory; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(rgba_);
}

void ImagePixels::RestorePixels(const void* holder) const {
    // A renderer may call this for images that another holder released, or that were already read
    // back; those are left alone.
    if (released_ && holder_ == holder) Restore();
}

void ImagePixels::Restore() const {
    if (!released_) return;
    std::vector<std::uint8_t> pixels = read_back_();
    const auto expected = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    if (pixels.size() != expected) {
        // Only a failed read from the texture gets here; a transparent picture
        // of the right size keeps every reader inside its bounds.
        Log::Error("ImagePixels: image " + std::to_string(id_) +
                   " could not be read back from its texture; it reads as transparent");
        pixels.assign(expected, 0);
    }
    rgba_ = std::move(pixels);
    released_ = false;
    holder_ = nullptr;
    // Dropping the callback also frees whatever it captured.
    read_back_ = nullptr;
}

}  // namespace engine
