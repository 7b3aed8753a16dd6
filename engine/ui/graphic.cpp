/*
 * Paints images and raw images into the context's draw list and supplies the grey copies that
 * desaturated images use. Image::Paint settles source and tint first, then picks a draw call by
 * image type; types that cannot be drawn as asked fall through to a plain quad. Grey copies are
 * shared between images through a cache of weak references, and each Image holds the strong
 * reference that keeps its copy alive.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/object.h"

namespace engine {

Rgba ToRgba(const Color& color, float alpha_scale) {
    return {color.r, color.g, color.b, color.a * alpha_scale};
}

std::shared_ptr<const ImagePixels> DesaturatedCopy(
    const std::shared_ptr<const ImagePixels>& image) {
    if (!image) return nullptr;
    static std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::weak_ptr<ImagePixels>>>
        cache;
    auto it = cache.find(image->Id());
    // A cached copy counts only if it was made from the same version of the source and some holder
    // still keeps it alive; otherwise it is rebuilt.
    if (it != cache.end() && it->second.first == image->Version()) {
        if (auto alive = it->second.second.lock()) return alive;
    }
    std::vector<std::uint8_t> px = image->Rgba();
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        // The weights add up to 256, so the shift by 8 maps white to exactly 255. A pixel of 100,
        // 200, 50 sums to 39150 and becomes 152. Alpha is left as it was.
        const int y = (px[i] * 77 + px[i + 1] * 150 + px[i + 2] * 29) >> 8;
        px[i] = px[i + 1] = px[i + 2] = static_cast<std::uint8_t>(y);
    }
    auto gray = ImagePixels::Create(image->Width(), image->Height(), std::move(px));
    // Expired entries are swept only when a new copy is made, which keeps the map from growing
    // with images that are gone.
    std::erase_if(cache, [](const auto& entry) { return entry.second.second.expired(); });
    cache[image->Id()] = {image->Version(), gray};
    return gray;
}

std::shared_ptr<const ImagePixels> Image::GrayImage() {
    if (!sprite || !sprite->image) return nullptr;
    if (!gray_image_ || gray_source_id_ != sprite->image->Id()) {
        gray_image_ = DesaturatedCopy(sprite->image);
        gray_source_id_ = sprite->image->Id();
    }
    return gray_image_;
}

void Image::SetNativeSize() {
    if (!sprite) return;
    // A sprite 200 wide with a multiplier of 2 becomes 100 units wide.
    Rect().SetSize({sprite->Width() / pixels_per_unit_multiplier,
                    sprite->Height() / pixels_per_unit_multiplier});
}

void Image::Paint(PaintContext& context) {
    const engine::Rect r = Rect().LocalRect();
    LocalRect rect{r.x, r.y, r.width, r.height};
    Color tint = DrawColor();
    TextureSource source;
    UvRect uv;
    if (sprite && sprite->image) {
        source.image = gray_mode == GrayMode::Desaturate ? GrayImage() : sprite->image;
        uv = sprite->Uv();
    }
    if (gray_mode == GrayMode::Tint) {
        tint = {tint.r * gray_tint.r, tint.g * gray_tint.g, tint.b * gray_tint.b,
                tint.a * gray_tint.a};
    }
    const Rgba rgba = ToRgba(tint, context.alpha);
    // The test comes after the grey tint and the group alpha are multiplied in, so any of them at
    // zero skips the drawing.
    if (rgba.a <= 0) return;
    const float ppu = pixels_per_unit_multiplier > 0 ? pixels_per_unit_multiplier : 1;
    const bool has_border = sprite && sprite->border.Any();
    switch (type) {
        case ImageType::Sliced:
            if (has_border) {
                const float iw = sprite->image ? static_cast<float>(sprite->image->Width()) : 1;
                const float ih = sprite->image ? static_cast<float>(sprite->image->Height()) : 1;
                const SpriteBorder& b = sprite->border;
                // The border is given twice: in rect units for the geometry and as fractions of
                // the whole image for the texture. A left border of 20 on an image 100 wide, with
                // ppu 2, gives 10 units and 0.2.
                SliceBorder border{b.left / ppu, b.bottom / ppu, b.right / ppu, b.top / ppu,
                                   b.left / iw,  b.bottom / ih,  b.right / iw,  b.top / ih};
                context.list.AddSliced(source, context.to_pixels, rect, uv, border, rgba,
                                       fill_center);
                return;
            }
            break;
        case ImageType::Tiled:
            if (sprite) {
                context.list.AddTiled(source, context.to_pixels, rect, uv, sprite->Width() / ppu,
                                      sprite->Height() / ppu, rgba);
                return;
            }
            break;
        case ImageType::Filled:
            context.list.AddFilled(source, context.to_pixels, rect, uv, fill, rgba);
            return;
        case ImageType::Simple: break;
    }
    // Reached by simple images, sliced ones without a border and tiled ones without a sprite, so
    // preserve_aspect has no effect on the other cases.
    if (preserve_aspect && sprite && sprite->Width() > 0 && sprite->Height() > 0 && rect.w > 0 &&
        rect.h > 0) {
        const float aspect = sprite->Width() / sprite->Height();
        const engine::Vec2 pivot = Rect().pivot;
        if (rect.w / rect.h > aspect) {
            const float w = rect.h * aspect;
            // The spare width is shared out by the pivot. A square sprite in a 200 x 100 rect with
            // pivot 0.5 becomes 100 wide and moves right by 50.
            rect.x += (rect.w - w) * pivot.x;
            rect.w = w;
        } else {
            const float h = rect.w / aspect;
            rect.y += (rect.h - h) * pivot.y;
            rect.h = h;
        }
    }
    context.list.AddQuad(source, context.to_pixels, rect, uv, rgba);
}

void RawImage::SetNativeSize() {
    // The render target takes precedence when an image is set as well.
    if (target) {
        Rect().SetSize({static_cast<float>(target->Width()), static_cast<float>(target->Height())});
    } else if (image) {
        Rect().SetSize({static_cast<float>(image->Width()), static_cast<float>(image->Height())});
    }
}

void RawImage::Paint(PaintContext& context) {
    const engine::Rect r = Rect().LocalRect();
    TextureSource source;
    source.image = image;
    if (target) source.texture = target->Texture();
    // A render target holds premultiplied colours where the back end allows it.
    const bool premultiplied =
        target && context.renderer && context.renderer->SupportsPremultiplied();
    Rgba rgba = ToRgba(DrawColor(), context.alpha);
    if (premultiplied) {
        // The tint must be premultiplied like the texture, or fading would lower the coverage but
        // not the colour: white at alpha 0.5 becomes 0.5 in all four channels.
        rgba = {rgba.r * rgba.a, rgba.g * rgba.a, rgba.b * rgba.a, rgba.a};
        context.list.SetBlend(BlendMode::Premultiplied);
    }
    context.list.AddQuad(source, context.to_pixels, LocalRect{r.x, r.y, r.width, r.height}, uv_rect,
                         rgba);
    // The list is shared with whatever paints next, so the blend mode has to be put back.
    if (premultiplied) context.list.SetBlend(BlendMode::Normal);
}

}  // namespace engine
