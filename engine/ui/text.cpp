/*
 * Measures a text and paints it as textured quads. Paint and PreferredSize both get a pixel-sized
 * style from StyleFor, ask the renderer's text cache for a layout in pixels and divide by the
 * scale to return to canvas units. Paint keeps its layout in layout_ for LastLayout, while
 * PreferredSize leaves layout_ alone, so measuring does not disturb what was painted.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"

namespace engine {
namespace {

// Sizes become whole pixels, at least 1: font_size 32 at scale 1.5 gives 48, and at scale 0.01 the
// 0.32 rounds to 0 and is raised to 1.
TextStyle StyleFor(const Text& t, float scale) {
    TextStyle style;
    style.font = t.font;
    style.size = std::max(1, static_cast<int>(std::lround(t.font_size * scale)));
    style.alignment = t.alignment;
    style.wrap = t.wrap;
    style.line_spacing = t.line_spacing;
    style.rich_text = t.rich_text;
    style.best_fit = t.best_fit;
    style.min_size = std::max(1, static_cast<int>(std::lround(t.min_size * scale)));
    style.max_size = std::max(1, static_cast<int>(std::lround(t.max_size * scale)));
    style.outline =
        t.outline_enabled ? std::max(1, static_cast<int>(std::lround(t.outline_width * scale))) : 0;
    return style;
}

}  // namespace

Vec2 Text::PreferredSize(Renderer& renderer, float width, float pixel_scale) {
    const float s = pixel_scale > 0 ? pixel_scale : 1;
    TextStyle style = StyleFor(*this, s);
    // With best fit off, the measure follows font_size instead of a size chosen to fill a box.
    style.best_fit = false;
    auto layout = renderer.Texts().Layout(text, style, width > 0 ? width * s : 0, 0);
    return {layout->width / s, layout->height / s};
}

void Text::Paint(PaintContext& context) {
    if (!context.renderer || text.empty()) return;
    const float s = context.pixel_scale > 0 ? context.pixel_scale : 1;
    const engine::Rect r = Rect().LocalRect();
    layout_ = context.renderer->Texts().Layout(text, StyleFor(*this, s), r.width * s, r.height * s);
    const float top = r.y + r.height;
    // Run positions count pixels down from the top edge, while the rectangle's y grows upward.
    // With top 100, s 2, py 20 and a texture 40 high, h is 20 and the quad's lower edge is 100 -
    // 10 - 20 = 70.
    const auto quad = [&](const RunTexture& tex, float px, float py, Vec2 offset, const Rgba& c) {
        if (!tex.texture || c.a <= 0) return;
        TextureSource source;
        source.texture = tex.texture;
        const float w = tex.width / s, h = tex.height / s;
        context.list.AddQuad(source, context.to_pixels,
                             LocalRect{r.x + px / s + offset.x, top - py / s - h + offset.y, w, h},
                             UvRect{}, c);
    };
    // Shadow first, then outline, then the fill, so effects sit behind.
    if (shadow_enabled) {
        const Rgba c = ToRgba(shadow_color, context.alpha * DrawColor().a);
        for (const TextRun& run : layout_->runs) {
            // The outline casts a shadow too, so the shadow is as wide as the outlined text.
            if (run.outline) {
                quad(*run.outline, run.x - run.outline_offset, run.y - run.outline_offset,
                     shadow_offset, c);
            }
            quad(*run.fill, run.x, run.y, shadow_offset, c);
        }
    }
    if (outline_enabled) {
        const Rgba c = ToRgba(outline_color, context.alpha * DrawColor().a);
        for (const TextRun& run : layout_->runs) {
            if (run.outline) {
                quad(*run.outline, run.x - run.outline_offset, run.y - run.outline_offset, {}, c);
            }
        }
    }
    for (const TextRun& run : layout_->runs) {
        // A run with its own color keeps it but still fades with the component's alpha and the
        // inherited alpha.
        const Rgba c = run.has_color ? Rgba{run.color.r, run.color.g, run.color.b,
                                            run.color.a * DrawColor().a * context.alpha}
                                     : ToRgba(DrawColor(), context.alpha);
        quad(*run.fill, run.x, run.y, {}, c);
    }
}

}  // namespace engine
