#pragma once
// Decoded RGBA8 pixels shared between the asset layer, sprites and the
// renderer's texture cache.
//
// Every image gets a process-unique id at creation; the texture cache is keyed
// by it (not by address, which a later image could reuse) and holds only a
// weak reference, so an image nobody uses any more also frees its texture at
// the next sweep.
//
// Held once: a decoded image is this one object, shared by its asset, every
// sprite cut from it and the texture cache. A renderer whose textures live in
// CPU memory (the software renderer: a texture is a surface) releases the
// RGBA copy once the texture holds the picture, so the picture is in memory
// once, not twice. Reading the pixels of a released image (Rgba(),
// MutableRgba()) reads them back from that texture first, so readers never
// see a missing or stale picture; the renderer reads back every released
// image it still holds before its textures go (a new surface, its end).

#include <cstdint>
#include <functional>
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
    // The pixels, read back from the texture first when they were released.
    // The reference stays valid until the pixels are changed or released again.
    const std::vector<std::uint8_t>& Rgba() const;
    // Callers that change pixels in place must bump the version so cached
    // textures are refreshed.
    std::vector<std::uint8_t>& MutableRgba();
    std::uint32_t Version() const { return version_; }
    void BumpVersion() {
        ++version_;
        SceneChanges::Mark();
    }

    // For renderers. Whether the RGBA copy is in memory now.
    bool HoldsPixels() const { return !released_; }
    // Drops the RGBA copy; `read_back` gives the same pixels back on the next
    // read. `holder` names who can read them back (a renderer).
    using ReadBack = std::function<std::vector<std::uint8_t>()>;
    void ReleasePixels(const void* holder, ReadBack read_back) const;
    // Reads the pixels back now if `holder` released them; a holder calls it
    // before the texture they were released to goes away.
    void RestorePixels(const void* holder) const;

private:
    ImagePixels(int width, int height, std::vector<std::uint8_t> rgba);
    void Restore() const;

    std::uint64_t id_;
    int width_;
    int height_;
    // The picture stays the same while only its storage moves between this
    // copy and a texture, so a const image may release and restore it.
    mutable std::vector<std::uint8_t> rgba_;
    mutable bool released_ = false;
    mutable const void* holder_ = nullptr;
    mutable ReadBack read_back_;
    std::uint32_t version_ = 0;
};

}  // namespace engine
