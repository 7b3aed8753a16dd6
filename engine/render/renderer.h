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
// Damage tracking: when a frame differs from the last in a few quads, only
// the rectangles those quads covered before and cover now are cleared and
// redrawn, with every quad that touches them clipped to them. A card being
// dragged thus repaints a card-sized patch, not the screen. The result is the
// same pixels as a full redraw (tests hold it to that). It needs the last
// frame's pixels: the software surface keeps them; the GPU renderer draws the
// screen into a texture of its own that it keeps ("the frame texture") and
// copies that to the back buffer before each present, since a back buffer's
// content after a swap is undefined. The frame is repainted whole after a
// resize, when the driver lost its render targets, when the damage covers
// most of the screen, and always where render targets are unsupported.
//
// The software path also avoids SDL's slow generic paths: images keep their
// textures in the surface's own pixel format; a quad drawn at a size other
// than its source is stretched once into a cached texture of that size
// instead of every frame; an image whose pixels are all opaque is copied
// without blending on the screen, and a first quad that covers the whole
// repainted area opaquely replaces the clear.
//
// Ownership: the renderer owns every SDL texture it creates (image cache,
// text runs, render targets); objects that outlive it only drop their
// pointers. Failures are logged; a renderer that could not be created is null.

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// How the window is drawn: SDL's GPU renderer (OpenGL and the like), or
// SDL's software renderer into the window's own surface, presenting only the
// damaged rectangles. Auto takes the GPU renderer unless its OpenGL is itself
// drawn on the CPU (llvmpipe, softpipe): that driver repaints the whole
// window on every present, where the software renderer touches only what
// changed and needs no driver memory.
enum class WindowBackend { Auto, Gpu, Software };
// "auto", "gpu", "software"; nothing for anything else.
std::optional<WindowBackend> ParseWindowBackend(std::string_view name);

class Renderer {
public:
    static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window,
                                                     WindowBackend backend = WindowBackend::Auto);
    static std::unique_ptr<Renderer> CreateSoftware(int width, int height);
    // Draws onto an RGBA surface the way the window's GPU renderer draws
    // (triangles, through the frame texture), with SDL's software renderer:
    // holds the GPU frame path to a full redraw where there is no GPU.
    static std::unique_ptr<Renderer> CreateSoftwareWithGpuPath(int width, int height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Drawn by the CPU into a surface: headless, or the window's software backend.
    bool IsSoftware() const { return surface_ != nullptr; }
    // The window is drawn through its own surface (the software backend).
    bool DrawsWindowSurface() const { return window_surface_; }
    // Whether presenting waits for the display's vertical blank.
    bool PresentsWithVsync() const { return vsync_; }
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
    // A software renderer releases the image's RGBA copy once uploaded (see
    // ImagePixels: readers get it back from the texture).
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
    // Whether the next Render must draw whatever its list (invalidated, a
    // texture changed, nothing drawn yet, the output resized).
    bool NeedsDraw() const {
        return dirty_ || !has_last_ || Width() != last_width_ || Height() != last_height_;
    }
    std::uint64_t FramesDrawn() const { return frames_drawn_; }
    std::uint64_t FramesSkipped() const { return frames_skipped_; }

    // Writes the last drawn frame as a PNG. False (logged) on failure.
    bool SavePng(const std::string& path);
    // Reads one output pixel of the last drawn frame (software back end only;
    // the window back end redraws then reads). False when out of range.
    bool ReadPixel(int x, int y, std::uint8_t rgba[4]);
    // A copy of the last drawn frame in SDL_PIXELFORMAT_ARGB8888 that the
    // caller frees with SDL_FreeSurface; null (logged) on failure.
    SDL_Surface* ReadOutputCopy();

    // Redraws only what changed (on by default). Off, every drawn frame
    // repaints the whole screen, straight into the output.
    void SetDamageTracking(bool on) { damage_tracking_ = on; }
    bool DamageTracking() const { return damage_tracking_; }
    // Screen pixels the last drawn frame repainted: the whole output after a
    // full redraw, the damaged rectangles' area otherwise.
    std::int64_t LastRedrawnArea() const { return last_redrawn_area_; }
    std::size_t ScaledTextureCount() const { return scaled_.size(); }
    // The GPU path currently draws through its frame texture.
    bool KeepsFrameTexture() const { return frame_ != nullptr; }

private:
    // One drawable piece of a pass as the software path sees it: an
    // axis-aligned-or-not quad (six indices in the quad pattern) or a lone
    // triangle. Damage is found by comparing these between frames.
    struct Unit {
        std::uint32_t command = 0;      // index in the pass's commands
        std::uint32_t first_index = 0;  // into the list's indices
        std::uint32_t index_count = 0;  // 6 or 3
        PixelRect bounds;               // pixels it may touch
    };
    // How one command's texels are drawn.
    struct CommandTexture {
        SDL_Texture* texture = nullptr;
        const ImagePixels* image = nullptr;  // set when the texels come from an image
        bool opaque = false;                 // image pixels all opaque, screen pass, normal blend
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    };
    struct ScaledKey {
        std::uint64_t image = 0;
        std::uint32_t version = 0;
        int sx = 0, sy = 0, sw = 0, sh = 0, dw = 0, dh = 0;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        std::size_t operator()(const ScaledKey& k) const;
    };
    struct ScaledTexture {
        SDL_Texture* texture = nullptr;
        std::uint64_t last_used = 0;  // frames_drawn_ when last drawn
    };

    Renderer() = default;
    bool Init();
    // `damage` null: every pass in full.
    void Draw(const DrawList& list, const std::vector<PixelRect>* damage);
    void DrawPassHardware(const DrawList& list, const DrawPass& pass);
    // The GPU path's partial repaint: the region cleared, then the units
    // that reach it, in order, each command's clip narrowed to the region.
    void DrawPassHardwareRegion(const DrawList& list, const DrawPass& pass,
                                const std::vector<Unit>& units, const PixelRect& region);
    void DrawPassSoftware(const DrawList& list, const DrawPass& pass,
                          const std::vector<Unit>& units, const PixelRect& region);
    CommandTexture TextureOf(const DrawCommand& cmd, bool into_target);
    void DrawUnit(const DrawList& list, const DrawCommand& cmd, const Unit& unit,
                  const CommandTexture& tex);
    bool CoversOpaquely(const DrawList& list, const DrawPass& pass, const Unit& unit,
                        const PixelRect& region);
    SDL_Texture* ScaledTextureFor(const ImagePixels& image, SDL_Texture* source,
                                  const SDL_Rect& src, int dw, int dh);
    // Every image that released its pixels to a texture of this renderer
    // gets them back (before those textures go).
    void RestoreReleasedPixels();
    // Fills `damage` with what differs between last_ and `list`; false when
    // the frame must be drawn in full instead.
    bool FindDamage(const DrawList& list, std::vector<PixelRect>& damage);
    // An image whose pixels changed since its texture was made (or that has
    // none yet): the list may look the same while the picture does not.
    bool Stale(const TextureSource& source) const;
    bool AnyStale(const DrawList& list) const;
    SDL_Surface* ReadOutput();
    void DropScaledTextures();
    static void CollectUnits(const DrawList& list, const DrawPass& pass, std::vector<Unit>& out);
    static bool SameUnit(const DrawList& la, const DrawPass& pa, const Unit& a, const DrawList& lb,
                         const DrawPass& pb, const Unit& b);

    // The window backend drawing into the window's surface: binds to the
    // current surface (again after a resize, which replaces it).
    bool BindWindowSurface();
    // Draws into `surface` from now on (a new software renderer, caches
    // restarted); the window owns it when window_owned, else this does.
    bool BindSurface(SDL_Surface* surface, bool window_owned);
    void PresentWindowSurface(const std::vector<PixelRect>* damage);

    // GPU path: whether this frame draws through the frame texture, which it
    // (re)creates at the output's size; a new one means a full repaint.
    bool PrepareFrameTexture(int width, int height);
    void DropFrameTexture();
    // Applies a target or device reset the driver reported since the last frame.
    void RecoverFromReset();
    // A clipped quad that SDL's blitter stretches itself may sample a texel
    // off from the same quad drawn whole (its copies recompute the source).
    bool ClippedStretchMayShift(const DrawCommand& cmd) const;
    static int WatchEvents(void* self, SDL_Event* event);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool window_surface_ = false;  // surface_ belongs to the window: never freed here
    SDL_Renderer* renderer_ = nullptr;
    std::shared_ptr<SDL_Renderer*> alive_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<TextCache> texts_;
    struct CachedTexture {
        std::weak_ptr<const ImagePixels> image;
        SDL_Texture* texture = nullptr;
        std::uint32_t version = 0;
        bool opaque = false;  // every pixel's alpha is 255
    };
    std::unordered_map<std::uint64_t, CachedTexture> textures_;
    std::unordered_map<ScaledKey, ScaledTexture, ScaledKeyHash> scaled_;
    bool vsync_ = false;
    bool software_ = false;  // blits instead of triangles where the result is the same
    bool gpu_path_ = false;  // triangles through the frame texture even onto a surface
    bool targets_supported_ = false;
    bool watching_events_ = false;
    SDL_Texture* frame_ = nullptr;  // GPU path: the last frame, kept for partial repaints
    int frame_width_ = 0, frame_height_ = 0;
    bool frame_failed_ = false;  // no frame texture could be made: full repaints
    std::vector<int> region_indices_;
    // Set from SDL's event watch (whichever thread pushes the event).
    std::atomic<bool> targets_lost_{false}, device_lost_{false};
    bool damage_tracking_ = true;
    std::vector<Unit> units_, last_units_;  // screen pass of this and the last frame
    bool units_ready_ = false;              // units_ already hold the list being drawn
    std::vector<PixelRect> damage_;
    std::int64_t last_redrawn_area_ = 0;
    SDL_BlendMode premultiplied_ = SDL_BLENDMODE_INVALID;
    DrawList last_;
    bool has_last_ = false;
    bool dirty_ = true;
    int last_width_ = 0, last_height_ = 0;
    std::uint64_t frames_drawn_ = 0, frames_skipped_ = 0;
};

}  // namespace engine
