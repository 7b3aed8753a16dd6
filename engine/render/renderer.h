#pragma once
// Renderer: draws DrawLists through SDL2's 2D renderer.
//
// Two back ends behind one type: a hardware renderer in the game window, and
// a software renderer onto an RGBA surface for headless runs, tests,
// screenshots and benchmarks. Everything goes through SDL_RenderGeometry, so
// rotated, scaled, tinted and sliced quads look the same on both.
//
// Dirty tracking: Render() compares the new list with the one it drew last
// and returns without drawing or presenting when they are equal and nothing
// was invalidated (a texture changed under the same list, a resize). A static
// screen therefore costs only the UI walk that built the list.
//
// Ownership: the renderer owns every SDL texture it creates (image cache,
// text runs, render targets); objects that outlive it only drop their
// pointers. Failures are logged; a renderer that could not be created is null.

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/draw_list.h"
#include "engine/render/font_library.h"
#include "engine/render/image_pixels.h"
#include "engine/render/text_cache.h"

namespace engine {

// A texture a subtree renders into; shown by a raw image.
class RenderTarget {
public:
    ~RenderTarget();
    SDL_Texture* Texture() const { return texture_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    friend class Renderer;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    std::weak_ptr<SDL_Renderer*> owner_;
};

class Renderer {
public:
    static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window);
    static std::unique_ptr<Renderer> CreateSoftware(int width, int height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool IsSoftware() const { return surface_ != nullptr; }
    // Output size in pixels (the window's drawable size or the surface's).
    int Width() const;
    int Height() const;
    // Software only: a new surface of that size (contents cleared).
    bool ResizeSoftware(int width, int height);

    FontLibrary& Fonts() { return *fonts_; }
    TextCache& Texts() { return *texts_; }
    SDL_Renderer* Raw() const { return renderer_; }

    // The texture of an image, created on first use and refreshed when the
    // image's version changes. Null for a null image or on failure (logged).
    SDL_Texture* TextureFor(const std::shared_ptr<const ImagePixels>& image);
    std::size_t CachedTextureCount() const { return textures_.size(); }
    // Frees textures of images nobody holds any more and idle text entries.
    void Sweep();

    std::shared_ptr<RenderTarget> CreateTarget(int width, int height);
    // True when the renderer can blend premultiplied colours (render targets
    // composite correctly); the software back end cannot and uses plain alpha.
    bool SupportsPremultiplied() const { return premultiplied_ != SDL_BLENDMODE_INVALID; }

    // Draws the list and presents, unless nothing changed since the last
    // call; returns whether it drew.
    bool Render(const DrawList& list);
    // The next Render draws even when its list is unchanged.
    void Invalidate() { dirty_ = true; }
    std::uint64_t FramesDrawn() const { return frames_drawn_; }
    std::uint64_t FramesSkipped() const { return frames_skipped_; }

    // Writes the last drawn frame as a PNG. False (logged) on failure.
    bool SavePng(const std::string& path);
    // Reads one output pixel of the last drawn frame (software back end only;
    // the window back end redraws then reads). False when out of range.
    bool ReadPixel(int x, int y, std::uint8_t rgba[4]);

private:
    Renderer() = default;
    bool Init();
    void Draw(const DrawList& list);
    void DrawSoftwareQuads(SDL_Texture* texture, const DrawCommand& cmd,
                           const std::vector<SDL_Vertex>& vertices,
                           const std::vector<int>& indices);
    SDL_Surface* ReadOutput();

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::shared_ptr<SDL_Renderer*> alive_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<TextCache> texts_;
    struct CachedTexture {
        std::weak_ptr<const ImagePixels> image;
        SDL_Texture* texture = nullptr;
        std::uint32_t version = 0;
    };
    std::unordered_map<std::uint64_t, CachedTexture> textures_;
    SDL_BlendMode premultiplied_ = SDL_BLENDMODE_INVALID;
    DrawList last_;
    bool has_last_ = false;
    bool dirty_ = true;
    int last_width_ = 0, last_height_ = 0;
    std::uint64_t frames_drawn_ = 0, frames_skipped_ = 0;
};

}  // namespace engine
