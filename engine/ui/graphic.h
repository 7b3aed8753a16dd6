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
#include "engine/core/scene_changes.h"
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
    const Color& color = color_;
    void SetColor(Color value) { SceneChanges::Assign(color_, std::move(value)); }
    void SetColorAlpha(float a) { SetColor({color_.r, color_.g, color_.b, a}); }
    bool raycast_target = true;
    // Set by a selectable's colour transition; multiplies `color` when drawn.
    const Color& transition_tint = transition_tint_;
    void SetTransitionTint(Color value) {
        SceneChanges::Assign(transition_tint_, std::move(value));
    }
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

private:
    Color color_ = Color::White();
    Color transition_tint_ = Color::White();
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
    const std::shared_ptr<const Sprite>& sprite = sprite_;
    void SetSprite(std::shared_ptr<const Sprite> value) {
        SceneChanges::Assign(sprite_, std::move(value));
    }
    const ImageType& type = type_;
    void SetType(ImageType value) { SceneChanges::Assign(type_, std::move(value)); }
    const bool& preserve_aspect = preserve_aspect_;
    void SetPreserveAspect(bool value) { SceneChanges::Assign(preserve_aspect_, std::move(value)); }
    const bool& fill_center = fill_center_;
    void SetFillCenter(bool value) { SceneChanges::Assign(fill_center_, std::move(value)); }
    const FillSettings& fill = fill_;
    void SetFill(FillSettings value) { SceneChanges::Assign(fill_, std::move(value)); }
    void SetFillAmount(float amount) {
        FillSettings changed = fill_;
        changed.amount = amount;
        SetFill(changed);
    }
    const GrayMode& gray_mode = gray_mode_;
    void SetGrayMode(GrayMode value) { SceneChanges::Assign(gray_mode_, std::move(value)); }
    const Color& gray_tint = gray_tint_;
    void SetGrayTint(Color value) { SceneChanges::Assign(gray_tint_, std::move(value)); }
    // Scales the slice borders and tile size (sprite pixels per canvas unit).
    const float& pixels_per_unit_multiplier = pixels_per_unit_multiplier_;
    void SetPixelsPerUnitMultiplier(float value) {
        SceneChanges::Assign(pixels_per_unit_multiplier_, std::move(value));
    }

    // Size the rect to the sprite's pixel size.
    void SetNativeSize();
    void Paint(PaintContext& context) override;

private:
    std::shared_ptr<const ImagePixels> GrayImage();
    std::shared_ptr<const ImagePixels> gray_image_;
    std::uint64_t gray_source_id_ = 0;
    std::shared_ptr<const Sprite> sprite_;
    ImageType type_ = ImageType::Simple;
    bool preserve_aspect_ = false;
    bool fill_center_ = true;
    FillSettings fill_;
    GrayMode gray_mode_ = GrayMode::None;
    Color gray_tint_{0.7f, 0.7f, 0.7f, 1};
    float pixels_per_unit_multiplier_ = 1;
};

// Shows a whole texture: a decoded image or a render target.
class RawImage : public Graphic {
public:
    const std::shared_ptr<const ImagePixels>& image = image_;
    void SetImage(std::shared_ptr<const ImagePixels> value) {
        SceneChanges::Assign(image_, std::move(value));
    }
    const std::shared_ptr<RenderTarget>& target = target_;
    void SetTarget(std::shared_ptr<RenderTarget> value) {
        SceneChanges::Assign(target_, std::move(value));
    }
    const UvRect& uv_rect = uv_rect_;
    void SetUvRect(UvRect value) { SceneChanges::Assign(uv_rect_, std::move(value)); }

    void SetNativeSize();
    void Paint(PaintContext& context) override;

private:
    std::shared_ptr<const ImagePixels> image_;
    std::shared_ptr<RenderTarget> target_;
    UvRect uv_rect_;
};

// An invisible touch target: draws nothing, still catches the pointer.
class EmptyGraphic : public Graphic {};

// A luminance-only copy of an image, shared between every image that asks
// for the same source; exposed for tests.
std::shared_ptr<const ImagePixels> DesaturatedCopy(const std::shared_ptr<const ImagePixels>& image);

}  // namespace engine
