/*
 * Paints a dimming colour over the object's rectangle, leaves a circular or rectangular hole in
 * it, and decides which touches the image takes. Paint picks the routine for the shape; both
 * routines get the hole from HoleCenterLocal and HoleSizeLocal, which read the material anew and
 * map it through CanvasToLocal. Touch testing does not use this geometry: it asks the BaseTutorial
 * on the same object.
 */
#include "screens/spotlight/spotlight_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "screens/spotlight/base_tutorial.h"

namespace {

engine::LocalRect ToLocal(const engine::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

}  // namespace

// Each image starts with a material of its own, so two overlays do not share a hole unless one is
// given the other's material.
SpotlightImage::SpotlightImage() : material(std::make_shared<SpotlightMaterial>()) {
    SetColor({0, 0, 0, 0.72f});
}

engine::Matrix SpotlightImage::CanvasToLocal() const {
    const engine::Object* self = GetObject();
    const engine::Matrix to_screen = engine::UiSystem::ScreenMatrixOf(self);
    // A matrix without an inverse, as with an object scaled to zero, cannot be mapped back from
    // the screen, so a default matrix is returned instead.
    if (!to_screen.IsInvertible()) return {};
    const engine::Canvas* canvas = self->GetComponentInParent<engine::Canvas>();
    const engine::Matrix canvas_to_screen =
        canvas ? engine::UiSystem::ScreenMatrixOf(canvas->GetObject()) : engine::Matrix{};
    return to_screen.Inverse() * canvas_to_screen;
}

engine::Vec2 SpotlightImage::HoleCenterLocal() const {
    // The material is a public field and may be null. Centre and size then read as zero, and the
    // painters dim the whole rectangle.
    if (!material) return {};
    const MaterialVector center = material->GetVector(SpotlightMaterial::kCenter);
    return CanvasToLocal().TransformPoint({center.x, center.y});
}

engine::Vec2 SpotlightImage::HoleSizeLocal() const {
    if (!material) return {};
    const engine::Matrix m = CanvasToLocal();
    if (shape == SpotlightShape::Circle) {
        const float r = material->GetFloat(SpotlightMaterial::kSilder);
        // Mapped as a vector, so only scale and rotation count, and Length removes the rotation.
        // If the canvas has scale 2 and the image adds another 2, the factor is 2 / 4 and a radius
        // of 100 becomes 50.
        const float local = m.TransformVector({r, 0}).Length();
        return {local, local};
    }
    const float w = material->GetFloat(SpotlightMaterial::kWidth);
    const float h = material->GetFloat(SpotlightMaterial::kHeight);
    return {m.TransformVector({w, 0}).Length(), m.TransformVector({0, h}).Length()};
}

void SpotlightImage::Paint(engine::PaintContext& context) {
    const engine::Rgba rgba = engine::ToRgba(DrawColor(), context.alpha);
    if (rgba.a <= 0) return;
    if (shape == SpotlightShape::Circle) {
        PaintCircle(context, rgba);
    } else {
        PaintRectangle(context, rgba);
    }
}

void SpotlightImage::PaintRectangle(engine::PaintContext& context, const engine::Rgba& rgba) {
    const engine::Rect r = GetObject()->Rect().LocalRect();
    const engine::Vec2 center = HoleCenterLocal();
    const engine::Vec2 size = HoleSizeLocal();
    // The hole, cut to the overlay: bands left, right, below and above it.
    const float x0 = std::clamp(center.x - size.x * 0.5f, r.x, r.x + r.width);
    // Example: for an overlay from x = -500 to 500 and a hole 200 wide at 450, the edges 350 and
    // 550 become 350 and 500. The right band then has no width and is skipped below.
    const float x1 = std::clamp(center.x + size.x * 0.5f, r.x, r.x + r.width);
    const float y0 = std::clamp(center.y - size.y * 0.5f, r.y, r.y + r.height);
    const float y1 = std::clamp(center.y + size.y * 0.5f, r.y, r.y + r.height);
    const engine::TextureSource flat;
    const engine::UvRect uv;
    // A closed hole, or one wholly outside the overlay, has both edges clamped to the same value.
    // The negated comparisons also catch NaN. In these cases everything is dimmed.
    if (!(x1 > x0) || !(y1 > y0)) {
        context.list.AddQuad(flat, context.to_pixels, ToLocal(r), uv, rgba);
        return;
    }
    // The side bands take the full height and the other two only the hole's width, so they do not
    // overlap. An overlap would show as a darker patch with a translucent colour.
    const engine::LocalRect bands[] = {
        {r.x, r.y, x0 - r.x, r.height},
        {x1, r.y, r.x + r.width - x1, r.height},
        {x0, r.y, x1 - x0, y0 - r.y},
        {x0, y1, x1 - x0, r.y + r.height - y1},
    };
    for (const engine::LocalRect& band : bands) {
        if (band.w > 0 && band.h > 0) context.list.AddQuad(flat, context.to_pixels, band, uv, rgba);
    }
}

void SpotlightImage::PaintCircle(engine::PaintContext& context, const engine::Rgba& rgba) {
    const engine::Rect r = GetObject()->Rect().LocalRect();
    const engine::Vec2 center = HoleCenterLocal();
    const float radius = HoleSizeLocal().x;
    const engine::TextureSource flat;
    // A closed or non-finite hole dims the whole rectangle, and no non-finite vertices reach the
    // list.
    if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(center.x) ||
        !std::isfinite(center.y)) {
        context.list.AddQuad(flat, context.to_pixels, ToLocal(r), {}, rgba);
        return;
    }
    const engine::Vec2 corners[4] = {r.Min(), {r.x, r.y + r.height}, r.Max(), {r.x + r.width, r.y}};
    float farthest = 0;
    for (const engine::Vec2& corner : corners) {
        farthest = std::max(farthest, engine::Vec2::Distance(corner, center));
    }
    if (radius >= farthest) return;  // the hole covers the whole overlay

    // The minimum keeps the division and cosine below valid for a zero or negative setting. A
    // polygon's edges come as near as cos(pi / n) times its radius: with 16 segments and a
    // farthest corner at 1000, the outer radius is about 1020.6.
    const int segments = std::max(circle_segments, 16);
    // The outer polygon's edges must stay beyond every corner.
    const float outer =
        farthest / std::cos(std::numbers::pi_v<float> / static_cast<float>(segments)) + 1.0f;
    std::vector<float> xy;
    std::vector<int> indices;
    xy.reserve(static_cast<std::size_t>(segments) * 4);
    indices.reserve(static_cast<std::size_t>(segments) * 6);
    for (int i = 0; i < segments; ++i) {
        const float angle =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        const float cx = std::cos(angle), sy = std::sin(angle);
        for (const float ring : {radius, outer}) {
            float x = 0, y = 0;
            context.to_pixels.Apply(center.x + cx * ring, center.y + sy * ring, x, y);
            xy.push_back(x);
            xy.push_back(y);
        }
        // Vertices are stored in inner, outer pairs, so direction i owns 2i and 2i + 1. The modulo
        // closes the ring: with 128 segments, the last one joins 254 and 255 to 0 and 1.
        const int inner_now = 2 * i, outer_now = 2 * i + 1;
        const int inner_next = 2 * ((i + 1) % segments), outer_next = inner_next + 1;
        indices.insert(indices.end(),
                       {inner_now, outer_now, outer_next, inner_now, outer_next, inner_next});
    }
    // Cut the ring to the overlay's own rectangle, inside any clip already set.
    float px[4], py[4];
    // All four corners are mapped because the transform may turn or flip the rectangle. The clip
    // is their bounding box, rounded outwards to whole pixels.
    for (int i = 0; i < 4; ++i) context.to_pixels.Apply(corners[i].x, corners[i].y, px[i], py[i]);
    const float min_x = *std::min_element(px, px + 4), max_x = *std::max_element(px, px + 4);
    const float min_y = *std::min_element(py, py + 4), max_y = *std::max_element(py, py + 4);
    engine::PixelRect bounds{static_cast<int>(std::floor(min_x)),
                             static_cast<int>(std::floor(min_y)),
                             static_cast<int>(std::ceil(max_x) - std::floor(min_x)),
                             static_cast<int>(std::ceil(max_y) - std::floor(min_y))};
    // The clip belongs to the shared draw list, so the earlier value, or its absence, is put back
    // after the ring is added.
    const std::optional<engine::PixelRect> previous = context.list.Clip();
    context.list.SetClip(previous ? engine::Intersect(*previous, bounds) : bounds);
    context.list.AddFlatTriangles(xy, indices, rgba);
    context.list.SetClip(previous);
}

bool SpotlightImage::HitsLocalPoint(engine::Vec2 local) const {
    const engine::Object* self = GetObject();
    const BaseTutorial* tutorial = self->GetComponent<BaseTutorial>();
    // A disabled behaviour counts as none, so the image then takes touches inside the hole as
    // well.
    if (!tutorial || !tutorial->Enabled()) return true;
    const engine::Vec2 screen = engine::UiSystem::ScreenMatrixOf(self).TransformPoint(local);
    return tutorial->IsRaycastLocationValid(screen);
}
