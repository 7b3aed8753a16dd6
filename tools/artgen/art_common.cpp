/*
 * Shared cairo toolkit: it parses colours, owns surfaces and contexts, reads and writes files, and
 * draws shapes, suits, text and grain. A caller makes a surface, opens a context on it, paints,
 * then hands the surface to WritePng. RoundedRect and SuitPath just append to the current path,
 * leaving source and fill to the caller, while DrawSuit and DrawFittedText paint by themselves.
 * Bad colours, failed surfaces and failed PNG reads or writes throw std::runtime_error. AddGrain
 * edits finished pixels, so it belongs after the drawing it should texture.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "art.h"

namespace velmora::artgen {

Rgba ParseColor(std::string_view text) {
    // Turns the two digits at `at` into 0..1: "80" gives 8 * 16 + 0 = 128, then 128 / 255 = 0.502.
    auto hex = [&](std::size_t at) {
        auto digit = [&](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            throw std::runtime_error("bad colour '" + std::string(text) + "'");
        };
        return (digit(text[at]) * 16 + digit(text[at + 1])) / 255.0;
    };
    // The length check must come first, since text[0] and the digit pairs are read without bounds
    // checks.
    if (text.size() != 7 && text.size() != 9) {
        throw std::runtime_error("colour '" + std::string(text) + "' is not #rrggbb[aa]");
    }
    if (text[0] != '#') throw std::runtime_error("colour '" + std::string(text) + "' lacks '#'");
    return {hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : 1.0};
}

Rgba ColorOf(const nlohmann::json& object, const char* name, const char* fallback) {
    // A missing member, or an `object` that is no JSON object, gives the fallback. A member that
    // is present but null still throws below.
    if (object.is_object() && object.contains(name)) {
        if (!object[name].is_string()) {
            throw std::runtime_error(std::string("colour '") + name + "' must be a string");
        }
        return ParseColor(object[name].get<std::string>());
    }
    return ParseColor(fallback);
}

Surface NewSurface(int width, int height) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // Cairo reports failure through an error surface, not a null pointer, so the status has to be
    // tested.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot create a surface");
    }
    return s;
}

Context NewContext(const Surface& surface) {
    // The context takes its own reference to the surface, so the two may be released in either
    // order.
    Context c(cairo_create(surface.get()));
    cairo_set_antialias(c.get(), CAIRO_ANTIALIAS_BEST);
    return c;
}

void WritePng(const Surface& surface, const std::string& path) {
    cairo_surface_flush(surface.get());
    if (cairo_surface_write_to_png(surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path);
    }
}

Surface ReadPng(const std::string& path) {
    Surface s(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot read " + path);
    }
    return s;
}

void WriteBorder(const std::string& path, int l, int b, int r, int t) {
    std::ofstream(path) << nlohmann::json{{"border", {l, b, r, t}}}.dump() << "\n";
}

void SetColor(cairo_t* cr, const Rgba& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Limits the radius to half the shorter side so opposite corners cannot overlap. A 144 x 38
    // box with radius 19 becomes an exact pill.
    radius = std::min({radius, w / 2, h / 2});
    // Without a new sub-path, cairo would draw a line from the current point to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

namespace {

// Spade and club share one flared stem.
void Stem(cairo_t* cr) {
    cairo_move_to(cr, 0.47, 0.62);
    cairo_curve_to(cr, 0.46, 0.80, 0.40, 0.92, 0.28, 0.99);
    cairo_line_to(cr, 0.72, 0.99);
    cairo_curve_to(cr, 0.60, 0.92, 0.54, 0.80, 0.53, 0.62);
    cairo_close_path(cr);
}

}  // namespace

void SuitPath(cairo_t* cr, int suit, double x, double y, double size) {
    cairo_save(cr);
    // (x, y) becomes the box's top left corner. Cairo keeps the path across the final restore, so
    // callers can fill it with their own coordinates and line widths.
    cairo_translate(cr, x, y);
    cairo_scale(cr, size, size);
    switch (suit) {
        case 1:  // spade: a pointed leaf over a flared stem
            cairo_move_to(cr, 0.5, 0.01);
            cairo_curve_to(cr, 0.62, 0.18, 0.98, 0.36, 0.98, 0.60);
            cairo_curve_to(cr, 0.98, 0.76, 0.87, 0.84, 0.74, 0.84);
            cairo_curve_to(cr, 0.63, 0.84, 0.56, 0.78, 0.52, 0.70);
            cairo_line_to(cr, 0.48, 0.70);
            cairo_curve_to(cr, 0.44, 0.78, 0.37, 0.84, 0.26, 0.84);
            cairo_curve_to(cr, 0.13, 0.84, 0.02, 0.76, 0.02, 0.60);
            cairo_curve_to(cr, 0.02, 0.36, 0.38, 0.18, 0.5, 0.01);
            cairo_close_path(cr);
            Stem(cr);
            break;
        case 2:  // heart
            cairo_move_to(cr, 0.5, 0.95);
            cairo_curve_to(cr, 0.34, 0.78, 0.02, 0.60, 0.02, 0.33);
            cairo_curve_to(cr, 0.02, 0.14, 0.15, 0.04, 0.29, 0.04);
            cairo_curve_to(cr, 0.40, 0.04, 0.47, 0.11, 0.5, 0.20);
            cairo_curve_to(cr, 0.53, 0.11, 0.60, 0.04, 0.71, 0.04);
            cairo_curve_to(cr, 0.85, 0.04, 0.98, 0.14, 0.98, 0.33);
            cairo_curve_to(cr, 0.98, 0.60, 0.66, 0.78, 0.5, 0.95);
            cairo_close_path(cr);
            break;
        case 3:  // club: three lobes and the stem, one winding so they merge
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0.5, 0.25, 0.215, 0, 2 * M_PI);
            cairo_close_path(cr);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0.255, 0.585, 0.215, 0, 2 * M_PI);
            cairo_close_path(cr);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0.745, 0.585, 0.215, 0, 2 * M_PI);
            cairo_close_path(cr);
            cairo_new_sub_path(cr);
            // The lower lobes stop at x 0.47 and 0.53, so this disc closes the gap between the
            // three lobes.
            cairo_arc(cr, 0.5, 0.5, 0.16, 0, 2 * M_PI);
            cairo_close_path(cr);
            Stem(cr);
            break;
        default:  // diamond with slightly curved sides
            // The control points lie inside the straight edges, so the sides bow inwards. The
            // shape spans x 0.10 to 0.90 but the full height.
            cairo_move_to(cr, 0.5, 0.0);
            cairo_curve_to(cr, 0.60, 0.18, 0.74, 0.35, 0.90, 0.5);
            cairo_curve_to(cr, 0.74, 0.65, 0.60, 0.82, 0.5, 1.0);
            cairo_curve_to(cr, 0.40, 0.82, 0.26, 0.65, 0.10, 0.5);
            cairo_curve_to(cr, 0.26, 0.35, 0.40, 0.18, 0.5, 0.0);
            cairo_close_path(cr);
            break;
    }
    cairo_restore(cr);
}

void DrawSuit(cairo_t* cr, int suit, double x, double y, double size, const Rgba& color,
              bool shaded) {
    // The club's circles overlap and turn the same way, so this rule fills the overlaps where
    // even-odd would cut holes. It stays set on the context after the call.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    if (shaded) {
        cairo_new_path(cr);
        SuitPath(cr, suit, x, y + size * 0.025, size);
        SetColor(cr, Rgba{0, 0, 0, 0.18});
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    SuitPath(cr, suit, x, y, size);
    if (shaded) {
        cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x + size * 0.3, y + size);
        // Mix blends alpha too, so the gradient stops take color.a instead, keeping a translucent
        // suit evenly translucent.
        Rgba light = color.Mix(Rgba{1, 1, 1, 1}, 0.22);
        Rgba dark = color.Mix(Rgba{0, 0, 0, 1}, 0.18);
        cairo_pattern_add_color_stop_rgba(p, 0, light.r, light.g, light.b, color.a);
        cairo_pattern_add_color_stop_rgba(p, 0.55, color.r, color.g, color.b, color.a);
        cairo_pattern_add_color_stop_rgba(p, 1, dark.r, dark.g, dark.b, color.a);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    } else {
        SetColor(cr, color);
        cairo_fill(cr);
    }
}

void DrawFittedText(cairo_t* cr, std::string_view text, const char* family, bool bold, double cx,
                    double cy, double max_w, double max_h, const Rgba& fill, const Rgba* outline,
                    double outline_width) {
    const std::string s(text);
    cairo_save(cr);
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // Empty or blank text has no ink. Returning here avoids dividing by zero below.
    if (e.width <= 0 || e.height <= 0) {
        cairo_restore(cr);
        return;
    }
    // The tighter limit wins: ink of 250 x 70 in a 100 x 50 box gives min(0.4, 0.71), so size 40.
    // Small text is enlarged as well.
    const double scale = std::min(max_w / e.width, max_h / e.height);
    cairo_set_font_size(cr, 100 * scale);
    // Measured again because hinted glyph metrics need not scale exactly with the font size.
    cairo_text_extents(cr, s.c_str(), &e);
    // Bearings run from the pen origin to the ink's corner. With cx 100, width 80 and x_bearing 3
    // the pen starts at 57 and the ink covers 60 to 140.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, s.c_str());
    SetColor(cr, fill);
    if (outline != nullptr && outline_width > 0) {
        // Keeps the path for the outline, which is centred on the glyph edge, so half its width
        // falls outside the fitted ink.
        cairo_fill_preserve(cr);
        SetColor(cr, *outline);
        cairo_set_line_width(cr, outline_width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void AddGrain(const Surface& surface, double amount, unsigned seed) {
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int w = cairo_image_surface_get_width(surface.get());
    const int h = cairo_image_surface_get_height(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // The xorshift steps below would stay at zero forever from a zero state, so the lowest bit is
    // forced on. Seeds 2 and 3 therefore give the same grain.
    unsigned state = seed | 1u;
    for (int y = 0; y < h; ++y) {
        // Rows are found by stride in bytes, as cairo may pad them beyond w * 4.
        auto* row =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // One offset serves all three channels, so grain changes brightness rather than adding
            // colour specks. An amount of 0.02 gives -5 to 5.
            const int delta = static_cast<int>(
                (static_cast<double>(state & 0xffff) / 65535.0 - 0.5) * 2 * amount * 255);
            std::uint32_t px = row[x];
            const int alpha = static_cast<int>(px >> 24);
            // The generator has already advanced, so transparent pixels do not shift the pattern
            // of those after them.
            if (alpha == 0) continue;
            auto channel = [&](int shift) {
                // ARGB32 colours are premultiplied: the offset shrinks with alpha (5 at alpha 128
                // becomes 2), and no channel may exceed alpha.
                int v = static_cast<int>((px >> shift) & 0xff) + delta * alpha / 255;
                return static_cast<std::uint32_t>(std::clamp(v, 0, alpha)) << shift;
            };
            row[x] = (px & 0xff000000u) | channel(16) | channel(8) | channel(0);
        }
    }
    // Tells cairo that the pixels were changed directly, so it drops anything it cached.
    cairo_surface_mark_dirty(surface.get());
}

}  // namespace velmora::artgen
