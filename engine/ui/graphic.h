#pragma once
// Graphics: the components that put pixels on a canvas.
//
// A Graphic fills its object's rectangle. The UI system walks each canvas in
// hierarchy order and asks every active graphic to Paint into the frame's
// DrawList; later siblings draw on top. Raycasts hit a graphic when
// raycast_target is set and the point lies inside its rectangle (and inside
// any RectMask2D above it).

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

// What a graphic needs to paint itself this frame.
struct PaintContext {
    DrawList& list;
    Renderer* renderer;  // null when painting without a renderer (tests)
    Matrix to_screen;    // local units to screen pixels, y up
    Affine to_pixels;    // local units to output pixels, y down
    float pixel_scale;   // output pixels per local unit (for crisp text)
    float alpha;         // canvas-group alpha to multiply in
};

Rgba ToRgba(const Color& color, float alpha_scale = 1);

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycast_target = true;
    // Set by a selectable's colour transition; multiplies `color` when drawn.
    Color transition_tint = Color::White();
    Color DrawColor() const {
        return {color.r * transition_tint.r, color.g * transition_tint.g,
                color.b * transition_tint.b, color.a * transition_tint.a};
    }

    virtual void Paint(PaintContext& context) { (void)context; }
    // Extra hit test on top of the rectangle test, in local units.
    virtual bool HitsLocalPoint(Vec2 local) const {
        (void)local;
        return true;
    }
};

enum class ImageType { Simple, Sliced, Tiled, Filled };

// The "unavailable" look of an image (cards outside the movable run, locked buttons).
enum class GrayMode {
    None,        // normal colours
    Desaturate,  // luminance only, then tinted by `color`
    Tint,        // multiplied by gray_tint
};

class Image : public Graphic {
public:
    std::shared_ptr<const Sprite> sprite;
    ImageType type = ImageType::Simple;
    bool preserve_aspect = false;
    bool fill_center = true;
    FillSettings fill;
    GrayMode gray_mode = GrayMode::None;
    Color gray_tint{0.7f, 0.7f, 0.7f, 1};
    // Scales the slice borders and tile size (sprite pixels per canvas unit).
    float pixels_per_unit_multiplier = 1;

    // Size the rect to the sprite's pixel size.
    void SetNativeSize();
    void Paint(PaintContext& context) override;

private:
    std::shared_ptr<const ImagePixels> GrayImage();
    std::shared_ptr<const ImagePixels> gray_image_;
    std::uint64_t gray_source_id_ = 0;
};

// Shows a whole texture: a decoded image or a render target.
class RawImage : public Graphic {
public:
    std::shared_ptr<const ImagePixels> image;
    std::shared_ptr<RenderTarget> target;
    UvRect uv_rect;

    void SetNativeSize();
    void Paint(PaintContext& context) override;
};

// An invisible touch target: draws nothing, still catches the pointer.
class EmptyGraphic : public Graphic {};

// A luminance-only copy of an image, shared between every image that asks
// for the same source; exposed for tests.
std::shared_ptr<const ImagePixels> DesaturatedCopy(const std::shared_ptr<const ImagePixels>& image);

}  // namespace engine
