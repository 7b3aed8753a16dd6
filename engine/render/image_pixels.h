#pragma once
// Decoded RGBA8 pixels shared between the asset layer, sprites and the
// renderer's texture cache.
//
// Every image gets a process-unique id at creation; the texture cache is keyed
// by it (not by address, which a later image could reuse) and holds only a
// weak reference, so an image nobody uses any more also frees its texture at
// the next sweep.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/scene_changes.h"

namespace engine {

class ImagePixels {
public:
    // Rows top to bottom, 4 bytes per pixel in R, G, B, A order. A pixel
    // buffer of the wrong length gives null (and logs).
    static std::shared_ptr<ImagePixels> Create(int width, int height,
                                               std::vector<std::uint8_t> rgba);
    // One colour everywhere; handy for fixtures and placeholders.
    static std::shared_ptr<ImagePixels> Solid(int width, int height, std::uint8_t r, std::uint8_t g,
                                              std::uint8_t b, std::uint8_t a);

    std::uint64_t Id() const { return id_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Rgba() const { return rgba_; }
    // Callers that change pixels in place must bump the version so cached
    // textures are refreshed.
    std::vector<std::uint8_t>& MutableRgba() { return rgba_; }
    std::uint32_t Version() const { return version_; }
    void BumpVersion() {
        ++version_;
        SceneChanges::Mark();
    }

private:
    ImagePixels(int width, int height, std::vector<std::uint8_t> rgba);
    std::uint64_t id_;
    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
    std::uint32_t version_ = 0;
};

}  // namespace engine
