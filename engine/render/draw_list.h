#pragma once
// DrawList: one frame's drawing as data.
//
// The UI walks its canvases once per frame and fills a DrawList; the renderer
// then compares it with the list it drew last time and skips drawing and
// presenting when nothing differs (a static screen costs only the walk). The
// list is split into passes: render-texture passes first, the screen last.
// Triangles that share a texture, clip and blend mode are merged into one
// command so the hardware renderer issues few calls.
//
// The geometry helpers (quads, 9-slice, tiling, fills) are pure functions of
// their inputs and write only into the list.

#include <SDL2/SDL_render.h>

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/render/image_pixels.h"
#include "engine/render/render_types.h"

namespace engine {

enum class BlendMode {
    Normal,         // straight alpha over what is there
    Premultiplied,  // source colours already carry their alpha (render textures)
    Additive,       // glow particles
};

// Where a command's texels come from: nothing (flat colour), a shared image
// (resolved through the renderer's cache), or an SDL texture the caller keeps
// alive until the frame is drawn (text runs, render textures).
struct TextureSource {
    std::shared_ptr<const ImagePixels> image;
    SDL_Texture* texture = nullptr;
    bool operator==(const TextureSource& o) const {
        if (texture != o.texture) return false;
        if (!image || !o.image) return image == o.image;
        return image->Id() == o.image->Id() && image->Version() == o.image->Version();
    }
};

struct DrawCommand {
    TextureSource source;
    std::optional<PixelRect> clip;
    BlendMode blend = BlendMode::Normal;
    std::uint32_t first_vertex = 0, vertex_count = 0;
    std::uint32_t first_index = 0, index_count = 0;
};

struct DrawPass {
    SDL_Texture* target = nullptr;  // null: the screen
    int target_width = 0, target_height = 0;
    Rgba clear{0, 0, 0, 1};
    std::vector<DrawCommand> commands;
};

// Fill methods of a filled image; the names are the toolkit's own.
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Origins: Horizontal 0 left 1 right; Vertical 0 bottom 1 top; Radial90 corners
// 0 bottom-left 1 top-left 2 top-right 3 bottom-right; Radial180 edges 0 bottom
// 1 left 2 top 3 right; Radial360 start direction 0 bottom 1 right 2 top 3 left.
struct FillSettings {
    FillMethod method = FillMethod::Horizontal;
    int origin = 0;
    float amount = 1;       // 0..1
    bool clockwise = true;  // radial fills only
    friend bool operator==(const FillSettings&, const FillSettings&) = default;
};

// 9-slice border in local units (how wide each edge band is on screen) and
// in texture coordinates (how wide it is in the texture).
struct SliceBorder {
    float left = 0, bottom = 0, right = 0, top = 0;          // local units
    float u_left = 0, v_bottom = 0, u_right = 0, v_top = 0;  // uv widths
};

class DrawList {
public:
    void Clear();
    // Starts a pass; commands go to the latest pass. The screen pass is
    // started by the caller like any other, normally last.
    void BeginPass(SDL_Texture* target, int width, int height, Rgba clear);
    // Clip for the commands that follow (none = whole target).
    void SetClip(std::optional<PixelRect> clip) { clip_ = clip; }
    const std::optional<PixelRect>& Clip() const { return clip_; }
    void SetBlend(BlendMode blend) { blend_ = blend; }

    // Raw triangles in output pixels.
    void AddTriangles(const TextureSource& source, std::span<const SDL_Vertex> vertices,
                      std::span<const int> indices);
    // Untextured triangles of one colour, for shapes built outside the
    // engine: corners in output pixels as x,y pairs.
    void AddFlatTriangles(std::span<const float> xy, std::span<const int> indices,
                          const Rgba& color);
    // A rectangle of local space mapped by `to_pixels`, textured by `uv`.
    void AddQuad(const TextureSource& source, const Affine& to_pixels, const LocalRect& rect,
                 const UvRect& uv, const Rgba& color);
    // Nine quads; borders wider than the rect shrink proportionally.
    void AddSliced(const TextureSource& source, const Affine& to_pixels, const LocalRect& rect,
                   const UvRect& uv, const SliceBorder& border, const Rgba& color,
                   bool fill_center = true);
    // Tiles of tile_w x tile_h local units from the bottom-left corner; the
    // last row and column are cut (texture coordinates cut with them).
    void AddTiled(const TextureSource& source, const Affine& to_pixels, const LocalRect& rect,
                  const UvRect& uv, float tile_w, float tile_h, const Rgba& color);
    // The part of the rect that `fill` uncovers; amount 0 draws nothing.
    void AddFilled(const TextureSource& source, const Affine& to_pixels, const LocalRect& rect,
                   const UvRect& uv, const FillSettings& fill, const Rgba& color);

    const std::vector<DrawPass>& Passes() const { return passes_; }
    const std::vector<SDL_Vertex>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }
    std::size_t CommandCount() const;

    bool operator==(const DrawList& other) const;

private:
    DrawCommand& CommandFor(const TextureSource& source);
    void AddPolygon(const TextureSource& source, const Affine& to_pixels, const LocalRect& rect,
                    const UvRect& uv, std::span<const float> xy, const Rgba& color);

    std::vector<DrawPass> passes_;
    // Command vectors of cleared passes, kept with their capacity so a
    // steady frame rebuilds its list without touching the heap.
    std::vector<std::vector<DrawCommand>> spare_commands_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::optional<PixelRect> clip_;
    BlendMode blend_ = BlendMode::Normal;
};

SDL_Color ToSdlColor(const Rgba& color);

// Outline of the filled part of a unit square (0..1 in x and y, y up), as
// x,y pairs in order around the polygon; empty when nothing shows. Exposed for tests.
std::vector<float> FillPolygon(const FillSettings& fill);

}  // namespace engine
