// The ads stand-in's pictures: creatives for made-up games (one per
// full-screen format, in portrait and landscape, and a banner strip), the
// stand-in's own panel, buttons and close glyph, and the waiting popup's
// spinner ring.
#include <cmath>
#include <string>

#include "art.h"

namespace velmora::artgen {
namespace {

// What one advert shows, read from the recipe. Scene treats a value other than 0 or 1 as the
// castle, so an unknown number still gives a picture.
struct Creative {
    std::string title;
    std::string tagline;
    std::string button;
    Rgba sky_top, sky_bottom, accent, button_top, button_bottom;
    int scene = 0;  // 0 gems, 1 farm, 2 castle
};

// The three texts are required: at() throws when one is missing, which stops the run. The colours
// pass a default, and a missing scene number means 0, the gems.
Creative CreativeOf(const nlohmann::json& c) {
    Creative out;
    out.title = c.at("title").get<std::string>();
    out.tagline = c.at("tagline").get<std::string>();
    out.button = c.at("button").get<std::string>();
    out.sky_top = ColorOf(c, "sky_top", "#3a1c71");
    out.sky_bottom = ColorOf(c, "sky_bottom", "#d76d77");
    out.accent = ColorOf(c, "accent", "#ffd24a");
    out.button_top = ColorOf(c, "button_top", "#5fd36a");
    out.button_bottom = ColorOf(c, "button_bottom", "#2f9e44");
    out.scene = c.value("scene", 0);
    return out;
}

// Fills from the origin of the surface, not from a given corner, so it serves as a full background
// and must be drawn first.
void Vertical(cairo_t* cr, double w, double h, const Rgba& top, const Rgba& bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // cairo_set_source took its own reference to the pattern, so this gives up only the one from
    // its creation.
    cairo_pattern_destroy(g);
}

void Glow(cairo_t* cr, double cx, double cy, double r, const Rgba& c) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, c.a);
    // The outer stop keeps the colour and drops only the alpha to 0. The glow therefore fades out
    // without turning dark, and the circle filled at the same radius shows no edge.
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// Paints from back to front: a dark pill shifted down by 8% of the height as a shadow, the
// gradient pill, a faint gloss on the upper part, then the label. The radius of h / 2 makes the
// ends half circles.
void Button(cairo_t* cr, double x, double y, double w, double h, const Rgba& top,
            const Rgba& bottom, const std::string& label) {
    RoundedRect(cr, x, y + h * 0.08, w, h, h / 2);
    SetColor(cr, bottom.Mix(Rgba{0, 0, 0, 1}, 0.4));
    cairo_fill(cr);
    // Pattern coordinates are those of the surface, not of the shape, so the gradient has to start
    // at y and end at y + h.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, 1);
    RoundedRect(cr, x, y, w, h, h / 2);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The gloss is inset by a fifth of the height at both ends. For the banner's 240 by 74 button
    // it is 210.4 wide and 28.12 high, with a radius of half that height.
    RoundedRect(cr, x + h * 0.2, y + h * 0.08, w - h * 0.4, h * 0.38, h * 0.19);
    SetColor(cr, Rgba{1, 1, 1, 0.18});
    cairo_fill(cr);
    const Rgba shade{0, 0, 0, 0.25};
    DrawFittedText(cr, label, "DejaVu Sans", true, x + w / 2, y + h / 2 + 2, w * 0.72, h * 0.46,
                   Rgba{1, 1, 1, 1}, &shade, 2);
}

// Draws a regular polygon with its corners at distance r from the centre. Fewer than three sides
// would enclose no area.
void Gem(cairo_t* cr, double cx, double cy, double r, const Rgba& c, int sides) {
    cairo_new_path(cr);
    for (int i = 0; i < sides; ++i) {
        // The quarter turn back puts the first corner at the top, as y grows downwards. With 4
        // sides the corners lie at top, right, bottom and left, which gives a diamond.
        const double a = i * 2 * M_PI / sides - M_PI / 2;
        if (i == 0) {
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        } else {
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    const Rgba light = c.Mix(Rgba{1, 1, 1, 1}, 0.45), dark = c.Mix(Rgba{0, 0, 0, 1}, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 0, light.r, light.g, light.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, dark.r, dark.g, dark.b, 1);
    cairo_set_source(cr, g);
    // Keeps the outline for the stroke below; a plain fill would clear the path and leave nothing
    // to stroke.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetColor(cr, Rgba{1, 1, 1, 0.55});
    cairo_set_line_width(cr, r * 0.08);
    cairo_stroke(cr);
    // A small highlight up and to the left, on the side where the gradient is light.
    cairo_arc(cr, cx - r * 0.3, cy - r * 0.35, r * 0.16, 0, 2 * M_PI);
    SetColor(cr, Rgba{1, 1, 1, 0.7});
    cairo_fill(cr);
}

// The picture area of a creative: (x, y, w, h) in the surface.
void Scene(cairo_t* cr, const Creative& c, double x, double y, double w, double h) {
    cairo_save(cr);
    // Glows and hills may reach past the picture area, so drawing is clipped to it. The clip lasts
    // until the restore at the end of the function, and text and buttons drawn later are not cut
    // by it.
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    if (c.scene == 0) {
        // A board of gems on a glowing tray.
        const int cols = 5, rows = 5;
        // Dividing by one more than the count leaves at least half a cell free at each side. In a
        // 720 by 640 area the cell is min(120, 106.7) = 106.7, and the board starts 93.3 from the
        // left and 53.3 from the top.
        const double cell = std::min(w / (cols + 1.0), h / (rows + 1.0));
        const double ox = x + (w - cell * cols) / 2, oy = y + (h - cell * rows) / 2;
        Glow(cr, x + w / 2, y + h / 2, std::max(w, h) * 0.55, c.accent.WithAlpha(0.35));
        RoundedRect(cr, ox - cell * 0.2, oy - cell * 0.2, cell * (cols + 0.4), cell * (rows + 0.4),
                    cell * 0.35);
        SetColor(cr, Rgba{0.05, 0.02, 0.15, 0.55});
        cairo_fill(cr);
        const Rgba colors[5] = {ParseColor("#ff4d6d"), ParseColor("#4dd2ff"), ParseColor("#ffd24a"),
                                ParseColor("#7cf06b"), ParseColor("#c77dff")};
        const int sides[5] = {6, 4, 8, 5, 3};
        for (int r = 0; r < rows; ++r) {
            for (int k = 0; k < cols; ++k) {
                // A fixed mix of row and column, so the board is the same on each run. Row 1,
                // column 2 gives (3 + 4 + 2) % 5 = 4, the last colour with 3 sides.
                const int kind = (r * 3 + k * 2 + (r * k) % 3) % 5;
                Gem(cr, ox + cell * (k + 0.5), oy + cell * (r + 0.5), cell * 0.4, colors[kind],
                    sides[kind]);
            }
        }
    } else if (c.scene == 1) {
        // Rolling hills under a sun, a red barn and rows of crops.
        const double sun_x = x + w * (w > h ? 0.42 : 0.75);
        Glow(cr, sun_x, y + h * 0.25, h * 0.24, Rgba{1, 0.95, 0.6, 0.9});
        cairo_arc(cr, sun_x, y + h * 0.25, h * 0.1, 0, 2 * M_PI);
        SetColor(cr, ParseColor("#fff3b0"));
        cairo_fill(cr);
        const Rgba hills[3] = {ParseColor("#8fd16a"), ParseColor("#5fb548"), ParseColor("#3f8f36")};
        for (int i = 0; i < 3; ++i) {
            // Heights are measured on at most 1.2 times the width, so the hills do not sink in a
            // tall area. At 720 by 972.8 the measure is 864, and the three bases lie about 475,
            // 588 and 700 below the top. They run from back to front, each later hill covering
            // part of the one before.
            const double base = y + std::min(h, w * 1.2) * (0.55 + 0.13 * i);
            cairo_move_to(cr, x, base);
            cairo_curve_to(cr, x + w * 0.3, base - h * 0.12, x + w * 0.6, base + h * 0.08, x + w,
                           base - h * 0.05);
            // Closes the shape along the bottom of the area, so no sky shows beneath a hill.
            cairo_line_to(cr, x + w, y + h);
            cairo_line_to(cr, x, y + h);
            cairo_close_path(cr);
            SetColor(cr, hills[i]);
            cairo_fill(cr);
        }
        // The barn stands on the hills and so comes after them: roof, walls, then the door. The
        // door starts at 0.22 of the barn's width and is 0.38 high, which ends it at 0.6, level
        // with the walls.
        const double bw = std::min(w, h) * 0.32, bx = x + w * 0.18,
                     by = y + std::min(h, w * 1.2) * 0.5;
        cairo_move_to(cr, bx, by);
        cairo_line_to(cr, bx + bw / 2, by - bw * 0.45);
        cairo_line_to(cr, bx + bw, by);
        cairo_close_path(cr);
        SetColor(cr, ParseColor("#7a2418"));
        cairo_fill(cr);
        cairo_rectangle(cr, bx + bw * 0.05, by, bw * 0.9, bw * 0.6);
        SetColor(cr, ParseColor("#c8372d"));
        cairo_fill(cr);
        cairo_rectangle(cr, bx + bw * 0.35, by + bw * 0.22, bw * 0.3, bw * 0.38);
        SetColor(cr, ParseColor("#fbe7c6"));
        cairo_fill(cr);
        for (int i = 0; i < 9; ++i) {
            // Nine crops from 0.08 to 0.08 + 8 * 0.105 = 0.92 of the width, so the row has equal
            // margins.
            const double px = x + w * (0.08 + i * 0.105), py = y + std::min(h, w * 1.2) * 0.74;
            cairo_arc(cr, px, py, std::min(h, w * 1.2) * 0.025, 0, 2 * M_PI);
            SetColor(cr, i % 2 ? ParseColor("#ff9f1c") : ParseColor("#ffd166"));
            cairo_fill(cr);
        }
    } else {
        // A castle on an island with coins spilling over the water.
        Glow(cr, x + w / 2, y + h * 0.45, std::max(w, h) * 0.5, c.accent.WithAlpha(0.4));
        // A unit circle under an uneven scale becomes the island's ellipse. Restoring before the
        // fill is fine because the path is not part of the saved state and keeps the shape it was
        // built with.
        cairo_save(cr);
        cairo_translate(cr, x + w / 2, y + h * 0.78);
        cairo_scale(cr, w * 0.45, h * 0.12);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, ParseColor("#2e6b4f"));
        cairo_fill(cr);
        const double s = std::min(w, h);
        const double cx = x + w / 2, base = y + h * 0.74;
        const Rgba stone = ParseColor("#d9d4e8"), shadow = ParseColor("#9d95b8");
        // Takes the centre, width and height of a tower and stands it on the shared base line. The
        // roof reaches 0.65 of the width to each side against 0.5 for the walls, so it overhangs.
        auto tower = [&](double tx, double tw, double th) {
            cairo_rectangle(cr, tx - tw / 2, base - th, tw, th);
            SetColor(cr, stone);
            cairo_fill(cr);
            cairo_rectangle(cr, tx + tw * 0.15, base - th, tw * 0.35, th);
            SetColor(cr, shadow.WithAlpha(0.5));
            cairo_fill(cr);
            cairo_move_to(cr, tx - tw * 0.65, base - th);
            cairo_line_to(cr, tx, base - th - tw * 1.1);
            cairo_line_to(cr, tx + tw * 0.65, base - th);
            cairo_close_path(cr);
            SetColor(cr, ParseColor("#6a3fd1"));
            cairo_fill(cr);
        };
        // The order makes the overlaps: the wall covers the inner edge of both side towers, the
        // tall middle tower stands before the wall, and the gate comes last.
        tower(cx - s * 0.22, s * 0.12, s * 0.3);
        tower(cx + s * 0.22, s * 0.12, s * 0.3);
        cairo_rectangle(cr, cx - s * 0.18, base - s * 0.22, s * 0.36, s * 0.22);
        SetColor(cr, stone);
        cairo_fill(cr);
        tower(cx, s * 0.16, s * 0.42);
        // From pi to 2 pi is the upper half of the circle, as y points down. The rectangle joins
        // it in the same path, so one fill paints the arch and the opening below it.
        cairo_arc(cr, cx, base - s * 0.04, s * 0.05, M_PI, 2 * M_PI);
        cairo_rectangle(cr, cx - s * 0.05, base - s * 0.04, s * 0.1, s * 0.04);
        SetColor(cr, ParseColor("#3b2a52"));
        cairo_fill(cr);
        for (int i = 0; i < 7; ++i) {
            // Seven coins centred on the castle, with the odd ones set lower by 0.03 of the size
            // so that the row looks scattered.
            const double px = cx + (i - 3) * s * 0.09, py = base + s * 0.06 + (i % 2) * s * 0.03;
            cairo_arc(cr, px, py, s * 0.035, 0, 2 * M_PI);
            SetColor(cr, ParseColor("#f2c443"));
            cairo_fill_preserve(cr);
            SetColor(cr, ParseColor("#b8860b"));
            cairo_set_line_width(cr, s * 0.006);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

// A row of five stars centred on cx, with 1.15 sizes from one centre to the next. At size 43.2 the
// step is 49.68.
void Stars(cairo_t* cr, double cx, double cy, double size, const Rgba& c) {
    for (int i = 0; i < 5; ++i) {
        const double sx = cx + (i - 2) * size * 1.15;
        cairo_new_path(cr);
        for (int k = 0; k < 10; ++k) {
            const double a = k * M_PI / 5 - M_PI / 2;
            // The ten points alternate between the outer and the inner radius, starting with a tip
            // at the top.
            const double r = k % 2 == 0 ? size / 2 : size / 4.6;
            if (k == 0) {
                cairo_move_to(cr, sx + r * std::cos(a), cy + r * std::sin(a));
            } else {
                cairo_line_to(cr, sx + r * std::cos(a), cy + r * std::sin(a));
            }
        }
        cairo_close_path(cr);
        SetColor(cr, c);
        cairo_fill(cr);
    }
}

void FullScreenCreative(const Creative& c, int w, int h, const std::string& path) {
    Surface s = NewSurface(w, h);
    Context ctx = NewContext(s);
    // Only borrowed: ctx owns the context and has to outlive the drawing.
    cairo_t* cr = ctx.get();
    Vertical(cr, w, h, c.sky_top, c.sky_bottom);
    const Rgba white{1, 1, 1, 1}, shade{0, 0, 0, 0.35};
    // A square picture takes the portrait layout.
    if (h >= w) {
        DrawFittedText(cr, c.title, "DejaVu Sans", true, w / 2.0, h * 0.12, w * 0.84, h * 0.07,
                       white, &shade, 6);
        DrawFittedText(cr, c.tagline, "DejaVu Sans", false, w / 2.0, h * 0.19, w * 0.8, h * 0.03,
                       white.WithAlpha(0.92));
        // The farm's fields run to the bottom edge, under the button.
        Scene(cr, c, 0, h * 0.24, w, c.scene == 1 ? h * 0.76 : h * 0.5);
        // Stars and button must follow the scene. Other pictures end at 0.24 + 0.5 = 0.74 of the
        // height, but the farm fills the rest and would paint over them.
        Stars(cr, w / 2.0, h * 0.79, w * 0.06, c.accent);
        Button(cr, w * 0.17, h * 0.84, w * 0.66, h * 0.08, c.button_top, c.button_bottom, c.button);
    } else {
        // The farm's fields run the whole width, under the text.
        Scene(cr, c, 0, 0, c.scene == 1 ? w : w * 0.55, h);
        // The right-hand column is built round 0.77 of the width; the button from 0.6 with a width
        // of 0.34 has its middle there too. It is drawn after the scene because the farm lies
        // under it.
        DrawFittedText(cr, c.title, "DejaVu Sans", true, w * 0.77, h * 0.25, w * 0.4, h * 0.13,
                       white, &shade, 6);
        DrawFittedText(cr, c.tagline, "DejaVu Sans", false, w * 0.77, h * 0.39, w * 0.4, h * 0.05,
                       white.WithAlpha(0.92));
        Stars(cr, w * 0.77, h * 0.52, h * 0.07, c.accent);
        Button(cr, w * 0.6, h * 0.64, w * 0.34, h * 0.14, c.button_top, c.button_bottom, c.button);
    }
    // Grain comes after the drawing, so it lies over text and button as well, and before the file
    // is written.
    AddGrain(s, 0.01, 7);
    WritePng(s, path);
}

// Laid out in fixed pixels for 960 by 150, so a change of size means moving the parts by hand. The
// scene number is not used: the icon shows a six-sided gem in the accent colour, centred at 22 +
// 58 = 80 and 17 + 58 = 75.
void BannerCreative(const Creative& c, const std::string& path) {
    const int w = 960, h = 150;
    Surface s = NewSurface(w, h);
    Context ctx = NewContext(s);
    cairo_t* cr = ctx.get();
    Vertical(cr, w, h, c.sky_top, c.sky_bottom);
    // An app icon, the name and tagline, and the install button.
    RoundedRect(cr, 22, 17, 116, 116, 26);
    SetColor(cr, Rgba{1, 1, 1, 0.95});
    cairo_fill(cr);
    Gem(cr, 80, 75, 40, c.accent, 6);
    const Rgba white{1, 1, 1, 1};
    DrawFittedText(cr, c.title, "DejaVu Sans", true, 400, 55, 470, 48, white);
    DrawFittedText(cr, c.tagline, "DejaVu Sans", false, 400, 108, 470, 28, white.WithAlpha(0.9));
    Button(cr, 690, 38, 240, 74, c.button_top, c.button_bottom, c.button);
    WritePng(s, path);
}

// The rounded corners end 1 + 28 = 29 pixels in, so a border of 32 holds them whole and leaves a
// plain strip of 32 in the middle. A larger radius needs a larger border.
void SdkPanel(const std::string& out) {
    const int size = 96, border = 32;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    RoundedRect(c.get(), 1, 1, size - 2, size - 2, 28);
    SetColor(c.get(), ParseColor("#ffffff"));
    cairo_fill(c.get());
    WritePng(s, out + "/panel.png");
    WriteBorder(out + "/panel.sprite.json", border, border, border, border);
}

// The name goes into both the picture's file name and that of its border data, which keeps the two
// together.
void SdkButton(const std::string& out, const std::string& name, const Rgba& fill) {
    const int size = 120, border = 50;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    RoundedRect(c.get(), 2, 2, size - 4, size - 4, 54);
    SetColor(c.get(), fill);
    cairo_fill(c.get());
    WritePng(s, out + "/" + name + ".png");
    WriteBorder(out + "/" + name + ".sprite.json", border, border, border, border);
}

void CloseGlyph(const std::string& out) {
    const int size = 96;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    cairo_arc(cr, 48, 48, 44, 0, 2 * M_PI);
    SetColor(cr, Rgba{0, 0, 0, 0.55});
    // The disc's path is kept for its light rim. With half the line width the rim reaches 44 + 1.5
    // = 45.5 from the centre, inside the 48 available.
    cairo_fill_preserve(cr);
    SetColor(cr, Rgba{1, 1, 1, 0.85});
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 8);
    // Both bars go into one path and one stroke. The colour is partly transparent, so two strokes
    // would show a brighter spot where they cross.
    cairo_move_to(cr, 32, 32);
    cairo_line_to(cr, 64, 64);
    cairo_move_to(cr, 64, 32);
    cairo_line_to(cr, 32, 64);
    cairo_stroke(cr);
    WritePng(s, out + "/close.png");
}

// A ring that fades round its circle, for the waiting popup to spin.
void Spinner(const std::string& path) {
    const int size = 160;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 14);
    const int steps = 24;
    for (int i = 0; i < steps; ++i) {
        // A step is 15 degrees, of which the arc takes 60%, or 9. The round caps add 7 pixels at
        // both ends, more than the gap of about 6.3 pixels at radius 60, so the ring looks closed.
        const double a0 = i * 2 * M_PI / steps, a1 = a0 + 2 * M_PI / steps * 0.6;
        cairo_arc(cr, 80, 80, 60, a0, a1);
        // Alpha climbs from 0.1 at the first arc to 1.0 at the last, for example 0.57 at i = 12.
        // It is set per arc, so each has to be stroked by itself.
        SetColor(cr, Rgba{1, 1, 1, 0.1 + 0.9 * i / (steps - 1.0)});
        cairo_stroke(cr);
    }
    WritePng(s, path);
}

}  // namespace

// Writes the whole set of advert pictures into the folder out. A format name is both the key in
// the recipe and part of the file name, so renaming one changes both, and a creative missing from
// the recipe makes at() throw before the later pictures are drawn.
void MakeAds(const nlohmann::json& recipe, const std::string& out) {
    for (const char* format : {"interstitial", "app_open", "rewarded"}) {
        const Creative c = CreativeOf(recipe.at("creatives").at(format));
        FullScreenCreative(c, 720, 1280, out + "/creative_" + format + "_portrait.png");
        FullScreenCreative(c, 1280, 720, out + "/creative_" + format + "_landscape.png");
    }
    BannerCreative(CreativeOf(recipe.at("creatives").at("banner")), out + "/creative_banner.png");
    SdkPanel(out);
    SdkButton(out, "button_primary", ColorOf(recipe, "primary", "#1a73e8"));
    SdkButton(out, "button_secondary", ColorOf(recipe, "secondary", "#e8eef7"));
    CloseGlyph(out);
    Spinner(out + "/spinner.png");
}

}  // namespace velmora::artgen
