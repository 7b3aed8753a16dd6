// The play screen's sprites: nine-slice buttons and panels (with their
// ".sprite.json" sidecars), white glyph icons that read on any felt, the coin,
// the selection highlight and the empty-pile slot.
#include <cmath>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "art.h"

namespace velmora::artgen {
namespace {

// Writes a picture and a sidecar under the same stem. The 40-pixel borders enclose the 30-pixel
// corners, leaving a 40 by 40 middle that can stretch without bending them.
void NineSliceButton(const std::string& out, const std::string& name, const Rgba& top,
                     const Rgba& bottom) {
    const int size = 120, border = 40;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // This darker body ends at y = 118 and the face drawn over it at 113, which leaves a lip of 5
    // pixels along the bottom.
    RoundedRect(cr, 2, 5, size - 4, size - 7, 30);
    SetColor(cr, bottom.Mix(Rgba{0, 0, 0, 1}, 0.35));
    cairo_fill(cr);
    RoundedRect(cr, 2, 2, size - 4, size - 9, 30);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, size);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, 1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Gloss on the upper half.
    RoundedRect(cr, 8, 6, size - 16, size / 2.0 - 10, 22);
    SetColor(cr, Rgba{1, 1, 1, 0.16});
    cairo_fill(cr);
    WritePng(s, out + "/" + name + ".png");
    WriteBorder(out + "/" + name + ".sprite.json", border, border, border, border);
}

// The corner curve ends 27 pixels in, inside the 32-pixel border, so stretching leaves it alone.
// Fill and edge may be translucent; the inner half of the stroke then lies over the fill.
void Panel(const std::string& out, const std::string& name, const Rgba& fill, const Rgba& edge) {
    const int size = 96, border = 32;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    RoundedRect(c.get(), 1, 1, size - 2, size - 2, 26);
    SetColor(c.get(), fill);
    cairo_fill_preserve(c.get());
    SetColor(c.get(), edge);
    cairo_set_line_width(c.get(), 2);
    cairo_stroke(c.get());
    WritePng(s, out + "/" + name + ".png");
    WriteBorder(out + "/" + name + ".sprite.json", border, border, border, border);
}

// A white glyph with a soft drop shadow; `shape` builds the path on a 96 box.
void Icon(const std::string& out, const std::string& name, const Rgba& color,
          const std::function<void(cairo_t*)>& shape) {
    // The shape callback runs twice, once shifted down for the shadow and once for the glyph. It
    // must therefore only build a path, never paint, and give the same result each time.
    const int size = 96;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // Even-odd is the starting rule, letting an inner outline cut a hole, as in the settings gear.
    // A callback with overlapping parts switches to winding itself; the restore undoes that switch
    // after the shadow, and the second call makes it again.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_save(cr);
    cairo_translate(cr, 0, 2.5);
    shape(cr);
    SetColor(cr, Rgba{0, 0, 0, 0.28});
    cairo_fill(cr);
    cairo_restore(cr);
    shape(cr);
    SetColor(cr, color);
    cairo_fill(cr);
    WritePng(s, out + "/" + name + ".png");
}

// Line glyphs are built as filled outlines (a quad and two round caps per
// line) so that the shadow pass and the glyph pass share one path.
void ThickLine(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
    // The two ends must differ, because the normal is divided by the length. The normal is scaled
    // to half the width: a line from (22, 76) to (56, 42) with width 11 moves its sides by about
    // 3.9 on each axis.
    const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    // Wind the quad the same way cairo_arc winds the caps, or the non-zero
    // rule would cut holes where they overlap.
    const double px[4] = {x0 + nx, x1 + nx, x1 - nx, x0 - nx};
    const double py[4] = {y0 + ny, y1 + ny, y1 - ny, y0 - ny};
    double area = 0;
    // Sums twice the signed area, of which only the sign is used. A line from (0, 0) to (10, 0)
    // with width 4 gives -80, so its corners are emitted in reverse to match the direction of
    // cairo_arc.
    for (int i = 0; i < 4; ++i) area += px[i] * py[(i + 1) % 4] - px[(i + 1) % 4] * py[i];
    cairo_new_sub_path(cr);
    for (int k = 0; k < 4; ++k) {
        const int i = area > 0 ? k : 3 - k;
        if (k == 0) {
            cairo_move_to(cr, px[i], py[i]);
        } else {
            cairo_line_to(cr, px[i], py[i]);
        }
    }
    cairo_close_path(cr);
    // Both caps are full circles that overlap the quad. Any caller must therefore fill with the
    // winding rule, since even-odd would blank the overlaps.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x0, y0, width / 2, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1, y1, width / 2, 0, 2 * M_PI);
}

// Adds a closed outline without painting it, so callers can collect several stars and fill them
// together. Corners alternate between the outer and inner radius, two for each point.
void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Subtracting a quarter turn puts the first tip straight up, as y grows downwards here.
        // With five points, the corners follow every 36 degrees.
        const double a = i * M_PI / points - M_PI / 2;
        const double r = i % 2 == 0 ? outer : inner;
        if (i == 0) {
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        } else {
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    cairo_close_path(cr);
}

}  // namespace

// Writes into a directory that must already exist; main creates it. The file names are fixed, and
// MakeSheet looks up many of them by the same names, so a rename has to be made in both places.
void MakeUi(const nlohmann::json& recipe, const std::string& out) {
    const auto& colors = recipe.at("colors");
    const Rgba glyph = ColorOf(colors, "glyph", "#ffffff");
    const Rgba gold = ColorOf(colors, "gold", "#f2c443");
    NineSliceButton(out, "button_green", ColorOf(colors, "green_top", "#5fd36a"),
                    ColorOf(colors, "green_bottom", "#2f9e44"));
    NineSliceButton(out, "button_blue", ColorOf(colors, "blue_top", "#5aa9ff"),
                    ColorOf(colors, "blue_bottom", "#2a6fd1"));
    NineSliceButton(out, "button_gray", ColorOf(colors, "gray_top", "#c9ced6"),
                    ColorOf(colors, "gray_bottom", "#8d95a1"));
    // The white panel does not depend on the recipe, whereas the dark one takes both colours from
    // it, alpha included.
    Panel(out, "panel_white", ParseColor("#ffffff"), ParseColor("#ffffff"));
    Panel(out, "panel_dark", ColorOf(colors, "panel_dark", "#1c2a36e6"),
          ColorOf(colors, "panel_dark_edge", "#ffffff26"));

    // The bars cover x from 26 to 41 and from 55 to 70, mirrored about the box's centre at 48.
    Icon(out, "icon_pause", glyph, [](cairo_t* cr) {
        RoundedRect(cr, 26, 20, 15, 56, 5);
        RoundedRect(cr, 55, 20, 15, 56, 5);
    });
    Icon(out, "icon_play", glyph, [](cairo_t* cr) {
        cairo_move_to(cr, 32, 20);
        cairo_line_to(cr, 76, 48);
        cairo_line_to(cr, 32, 76);
        cairo_close_path(cr);
    });
    Icon(out, "icon_undo", glyph, [](cairo_t* cr) {
        // A three-quarter ring ending in an arrowhead on the left.
        cairo_new_sub_path(cr);
        // The outer arc runs clockwise from about -171 degrees, over the top, to 135 degrees. The
        // inner arc returns the opposite way, so closing the path yields a band 11 wide instead of
        // a solid disc.
        cairo_arc(cr, 52, 52, 28, -M_PI * 0.95, M_PI * 0.75);
        cairo_arc_negative(cr, 52, 52, 17, M_PI * 0.75, -M_PI * 0.95);
        cairo_close_path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_move_to(cr, 10, 46);
        cairo_line_to(cr, 36, 46);
        cairo_line_to(cr, 22, 24);
        cairo_close_path(cr);
    });
    Icon(out, "icon_hint", glyph, [](cairo_t* cr) {
        // The bulb reaches down to y = 60 while its neck begins at 52. Winding keeps that overlap
        // filled, and the two shapes run in the same direction, as the rule requires.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 48, 38, 22, 0, 2 * M_PI);
        cairo_move_to(cr, 36, 52);
        cairo_line_to(cr, 60, 52);
        cairo_line_to(cr, 58, 66);
        cairo_line_to(cr, 38, 66);
        cairo_close_path(cr);
        RoundedRect(cr, 37, 69, 22, 6, 3);
        RoundedRect(cr, 40, 78, 16, 6, 3);
    });
    Icon(out, "icon_magic", glyph, [](cairo_t* cr) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // The same coordinates are repeated in MagicOrb, so a change to the wand here needs the
        // same change there to keep the two pictures alike.
        ThickLine(cr, 22, 76, 56, 42, 11);
        Star(cr, 64, 32, 20, 7, 4);
        Star(cr, 30, 28, 8, 3, 4);
        Star(cr, 78, 64, 7, 2.5, 4);
    });
    Icon(out, "icon_settings", glyph, [](cairo_t* cr) {
        const double cx = 48, cy = 48;
        cairo_new_sub_path(cr);
        const int teeth = 8;
        // Four corners make one tooth, with radii 28, 36, 36 and 28 in turn. Over 8 teeth that is
        // 32 corners, 11.25 degrees apart.
        for (int i = 0; i < teeth * 4; ++i) {
            const double a = i * 2 * M_PI / (teeth * 4);
            const double r = (i % 4 == 1 || i % 4 == 2) ? 36 : 28;
            if (i == 0) {
                cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
            } else {
                cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
            }
        }
        cairo_close_path(cr);
        // The hub stays a hole because this glyph keeps the even-odd rule. Gear and circle run the
        // same way round, so the winding rule would fill it.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, 12, 0, 2 * M_PI);
    });
    Icon(out, "icon_close", glyph, [](cairo_t* cr) {
        // The strokes cross in the middle. ThickLine winds both alike, so their counts add up
        // there and the crossing stays filled.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        ThickLine(cr, 26, 26, 70, 70, 12);
        ThickLine(cr, 70, 26, 26, 70, 12);
    });
    Icon(out, "arrow_left", glyph, [](cairo_t* cr) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Both strokes share the end at (34, 48), where their round caps form the joint. The right
        // arrow is this one mirrored with x replaced by 96 - x, for example 58 by 38.
        ThickLine(cr, 58, 22, 34, 48, 13);
        ThickLine(cr, 34, 48, 58, 74, 13);
    });
    Icon(out, "arrow_right", glyph, [](cairo_t* cr) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        ThickLine(cr, 38, 22, 62, 48, 13);
        ThickLine(cr, 62, 48, 38, 74, 13);
    });

    {  // Coin: gold disc with a rim and a raised star.
        Surface s = NewSurface(96, 96);
        Context c = NewContext(s);
        cairo_t* cr = c.get();
        // The dark disc sits 3 pixels lower than the bright one drawn over it, so a thin crescent
        // remains as the coin's edge. Each fill empties the path, so the next arc starts without a
        // joining line.
        cairo_arc(cr, 48, 50, 42, 0, 2 * M_PI);
        SetColor(cr, gold.Mix(Rgba{0, 0, 0, 1}, 0.35));
        cairo_fill(cr);
        cairo_arc(cr, 48, 47, 42, 0, 2 * M_PI);
        // The gradient's span of 5 to 90 closely follows the face, which reaches from 5 to 89.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 5, 0, 90);
        const Rgba light = gold.Mix(Rgba{1, 1, 1, 1}, 0.45);
        cairo_pattern_add_color_stop_rgba(g, 0, light.r, light.g, light.b, 1);
        cairo_pattern_add_color_stop_rgba(g, 1, gold.r, gold.g, gold.b, 1);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_arc(cr, 48, 47, 32, 0, 2 * M_PI);
        SetColor(cr, gold.Mix(Rgba{0, 0, 0, 1}, 0.25));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // The star is centred one pixel below the face's centre and goes on after the ring, whose
        // radius of 32 leaves room for the star's 20.
        Star(cr, 48, 48, 20, 8.5, 5);
        SetColor(cr, gold.Mix(Rgba{0.6, 0.35, 0, 1}, 0.45));
        cairo_fill(cr);
        WritePng(s, out + "/icon_coin.png");
    }
    {  // Highlight: a soft glow ring, nine-sliced around a card.
        const int size = 72, border = 28;
        Surface s = NewSurface(size, size);
        Context c = NewContext(s);
        const Rgba glow = ColorOf(colors, "highlight", "#ffe066");
        // Each ring moves in by one pixel but is two wide, so neighbours overlap and blend. Alpha
        // climbs from 0.05 to 0.455 and the radius falls from 24 to 15; the middle stays unpainted
        // so that the card shows.
        for (int i = 0; i < 10; ++i) {
            RoundedRect(c.get(), i, i, size - 2 * i, size - 2 * i, 24 - i);
            SetColor(c.get(), glow.WithAlpha(0.05 + i * 0.045));
            cairo_set_line_width(c.get(), 2);
            cairo_stroke(c.get());
        }
        WritePng(s, out + "/highlight.png");
        WriteBorder(out + "/highlight.sprite.json", border, border, border, border);
    }
    {  // Empty pile: a faint rounded outline the size of a card.
        Surface s = NewSurface(165, 229);
        Context c = NewContext(s);
        // The outline is 161 by 225, starting at 2. Its stroke of 2.5 reaches 0.75 from the edge
        // and so is not cut. The radius of 11 matches the card back's default corner.
        RoundedRect(c.get(), 2, 2, 161, 225, 11);
        SetColor(c.get(), Rgba{1, 1, 1, 0.10});
        cairo_fill_preserve(c.get());
        SetColor(c.get(), Rgba{1, 1, 1, 0.35});
        cairo_set_line_width(c.get(), 2.5);
        cairo_stroke(c.get());
        WritePng(s, out + "/card_slot.png");
    }
}

namespace {

// Round glassy plate of the bottom bar's buttons (nine-sliced).
void BarButton(const std::string& out) {
    // A border of 52 contains the 40-pixel corners and leaves a 40 by 40 middle for stretching.
    const int size = 144, border = 52;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // The shadow has the plate's size but sits 4 pixels lower, ending at y = 142 against 138. The
    // plate's alpha of 0.92 lets a trace of it through.
    RoundedRect(cr, 4, 8, size - 8, size - 10, 40);
    SetColor(cr, Rgba{0, 0, 0, 0.30});
    cairo_fill(cr);
    RoundedRect(cr, 4, 4, size - 8, size - 10, 40);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, size);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.16, 0.27, 0.36, 0.92);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.06, 0.12, 0.18, 0.92);
    cairo_set_source(cr, g);
    // The outline is kept for the rim stroke, which must follow the fill because half its width
    // lies inside the plate.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetColor(cr, Rgba{1, 1, 1, 0.22});
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    RoundedRect(cr, 14, 10, size - 28, size / 2.0 - 14, 30);
    SetColor(cr, Rgba{1, 1, 1, 0.07});
    cairo_fill(cr);
    WritePng(s, out + "/button_bar.png");
    WriteBorder(out + "/button_bar.sprite.json", border, border, border, border);
}

// A count badge: a red disc with a white rim.
void Badge(const std::string& out) {
    // Layers go down from shadow to white disc to red disc. Radii 32 and 27 leave a white rim of
    // 5. No border file is written, so the badge has no slicing data.
    const int size = 72;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    cairo_arc(cr, 36, 38, 32, 0, 2 * M_PI);
    SetColor(cr, Rgba{0, 0, 0, 0.3});
    cairo_fill(cr);
    cairo_arc(cr, 36, 35, 32, 0, 2 * M_PI);
    SetColor(cr, Rgba{1, 1, 1, 1});
    cairo_fill(cr);
    cairo_arc(cr, 36, 35, 27, 0, 2 * M_PI);
    // The gradient runs from 8 to 62, exactly the red disc's extent of 35 minus and plus 27, so
    // both end colours appear in full.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 8, 0, 62);
    cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.42, 0.35, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.83, 0.13, 0.16, 1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    WritePng(s, out + "/badge_count.png");
}

// A soft rounded glow ring that frames a card (nine-sliced).
void Glow(const std::string& out, const std::string& name, const Rgba& color, int rings,
          double fill_alpha) {
    // Corners stay within the 44-pixel border: with 12 rings the inner frame starts at 19.2, has
    // radius 22 and a half stroke of 2, which ends at 43.2.
    const int size = 120, border = 44;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    for (int i = 0; i < rings; ++i) {
        // Rings step inwards by 1.6 with a width of 3, so they blend into each other. Their radius
        // is 34 - i, so the ring count has to stay below 34.
        const double inset = i * 1.6;
        RoundedRect(cr, inset, inset, size - 2 * inset, size - 2 * inset, 34 - i);
        // Alpha grows with the square of the index, which keeps the outside faint: with 12 rings
        // it goes from 0.02 to about 0.52.
        SetColor(cr, color.WithAlpha(0.02 + 0.05 * i * i / rings));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    // The frame begins where the rings stop. Its light fill tints the card beneath, and the nearly
    // white stroke marks the sharp inner line.
    const double edge = rings * 1.6;
    RoundedRect(cr, edge, edge, size - 2 * edge, size - 2 * edge, 34 - rings);
    SetColor(cr, color.WithAlpha(fill_alpha));
    cairo_fill_preserve(cr);
    SetColor(cr, color.Mix(Rgba{1, 1, 1, 1}, 0.5).WithAlpha(0.95));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    WritePng(s, out + "/" + name + ".png");
    WriteBorder(out + "/" + name + ".sprite.json", border, border, border, border);
}

// The idle hint's pointer: a golden arrow pointing up with a dark outline.
void HintArrow(const std::string& out, const Rgba& gold) {
    const int w = 112, h = 132;
    Surface s = NewSurface(w, h);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // The outline is built afresh for the shadow and for the arrow, because filling consumes it.
    // It starts with an empty path and mirrors about x = 56.
    auto shape = [cr] {
        cairo_new_path(cr);
        cairo_move_to(cr, 56, 8);
        cairo_line_to(cr, 102, 60);
        cairo_line_to(cr, 74, 60);
        cairo_line_to(cr, 74, 122);
        cairo_line_to(cr, 38, 122);
        cairo_line_to(cr, 38, 60);
        cairo_line_to(cr, 10, 60);
        cairo_close_path(cr);
    };
    // Round joins keep the dark stroke from growing long spikes at the tip and the barbs.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_save(cr);
    // The shift is in effect while the shadow's path is built, which moves it 4 pixels down. It
    // must be undone before the arrow itself is drawn.
    cairo_translate(cr, 0, 4);
    shape();
    SetColor(cr, Rgba{0, 0, 0, 0.35});
    cairo_fill(cr);
    cairo_restore(cr);
    shape();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 8, 0, 122);
    const Rgba light = gold.Mix(Rgba{1, 1, 1, 1}, 0.5);
    cairo_pattern_add_color_stop_rgba(g, 0, light.r, light.g, light.b, 1);
    // Green and especially blue are reduced more than red, so the lower end turns a warmer brown
    // instead of a plain darker gold.
    cairo_pattern_add_color_stop_rgba(g, 1, gold.r * 0.9, gold.g * 0.75, gold.b * 0.4, 1);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetColor(cr, Rgba{0.35, 0.2, 0.02, 1});
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    WritePng(s, out + "/hint_arrow.png");
}

// The magic's burst: rays and sparkles around a glowing core.
void MagicBurst(const std::string& out) {
    const int size = 420;
    const double cx = size / 2.0, cy = size / 2.0;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // The last stop is fully transparent at radius 210, half the picture. Cairo extends that stop
    // outwards, so the corners stay empty and no square edge shows.
    cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, 10, cx, cy, size / 2.0);
    cairo_pattern_add_color_stop_rgba(halo, 0, 1, 0.95, 0.75, 0.95);
    cairo_pattern_add_color_stop_rgba(halo, 0.25, 0.98, 0.72, 0.3, 0.6);
    cairo_pattern_add_color_stop_rgba(halo, 0.6, 0.62, 0.3, 0.9, 0.25);
    cairo_pattern_add_color_stop_rgba(halo, 1, 0.4, 0.2, 0.8, 0);
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    // Sixteen rays, 22.5 degrees apart, alternate between lengths of 201.6 and 142.8. Each is a
    // triangle whose base corners lie 14 from the centre.
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8;
        const double r = i % 2 == 0 ? size * 0.48 : size * 0.34;
        cairo_move_to(cr, cx + 14 * std::cos(a + 1.3), cy + 14 * std::sin(a + 1.3));
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        cairo_line_to(cr, cx + 14 * std::cos(a - 1.3), cy + 14 * std::sin(a - 1.3));
        cairo_close_path(cr);
    }
    SetColor(cr, Rgba{1, 0.93, 0.65, 0.55});
    // All rays go into one fill, so where they overlap near the core the alpha is applied once
    // instead of building up.
    cairo_fill(cr);
    // Each row gives an offset in x and y from the centre and an outer radius; the inner radius is
    // 30% of it, so a radius of 16 gets 4.8.
    const double sparkles[][3] = {{-120, -60, 16}, {110, -100, 12}, {95, 95, 18},
                                  {-90, 120, 11},  {20, -150, 10},  {-150, 20, 9}};
    for (const auto& p : sparkles) {
        Star(cr, cx + p[0], cy + p[1], p[2], p[2] * 0.3, 4);
    }
    SetColor(cr, Rgba{1, 1, 1, 0.95});
    cairo_fill(cr);
    // The big star comes last and opaque, hiding the crowded bases of the rays.
    Star(cr, cx, cy, 70, 22, 4);
    SetColor(cr, Rgba{1, 1, 1, 1});
    cairo_fill(cr);
    WritePng(s, out + "/magic_burst.png");
}

// The flying magic: the wand on a violet orb with a gold rim.
void MagicOrb(const std::string& out, const Rgba& gold) {
    const int size = 168;
    // The picture is square, so this one value, 84, serves as both centre coordinates.
    const double cx = size / 2.0;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    cairo_arc(cr, cx, cx + 4, 74, 0, 2 * M_PI);
    SetColor(cr, Rgba{0, 0, 0, 0.3});
    cairo_fill(cr);
    // The gold disc of radius 74 under the violet one of 64 appears as a rim 10 wide. No separate
    // stroke is needed.
    cairo_arc(cr, cx, cx, 74, 0, 2 * M_PI);
    SetColor(cr, gold);
    cairo_fill(cr);
    cairo_arc(cr, cx, cx, 64, 0, 2 * M_PI);
    // The inner circle of the gradient is moved up and to the left, which puts the highlight there
    // and makes the disc look round.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - 20, cx - 24, 6, cx, cx, 70);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.82, 0.62, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.36, 0.14, 0.66, 1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    // The wand is drawn in a 96 box scaled by 0.9. Moving by 84 - 43.2 = 40.8 puts the box's
    // centre, 48, on the orb's centre.
    cairo_translate(cr, cx - 48 * 0.9, cx - 48 * 0.9);
    cairo_scale(cr, 0.9, 0.9);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    ThickLine(cr, 22, 76, 56, 42, 11);
    Star(cr, 64, 32, 20, 7, 4);
    Star(cr, 30, 28, 8, 3, 4);
    Star(cr, 78, 64, 7, 2.5, 4);
    SetColor(cr, Rgba{1, 1, 1, 1});
    cairo_fill(cr);
    cairo_restore(cr);
    WritePng(s, out + "/magic_orb.png");
}

// A wide pill for notices and the goal panel's remaining box (nine-sliced).
void Pill(const std::string& out, const std::string& name, const Rgba& top, const Rgba& bottom,
          const Rgba& edge) {
    // The outline is 88 high with radius 44, so its ends are half circles. Borders of 46 leave 68
    // pixels to stretch across and just 4 down, which suits wide use better than tall.
    const int w = 160, h = 96, border = 46;
    Surface s = NewSurface(w, h);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    RoundedRect(cr, 3, 6, w - 6, h - 8, 44);
    SetColor(cr, Rgba{0, 0, 0, 0.3});
    cairo_fill(cr);
    RoundedRect(cr, 3, 3, w - 6, h - 8, 44);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    // The stops take their alpha from the colours, unlike the buttons, so a translucent recipe of
    // colours also shows the shadow through the fill.
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetColor(cr, edge);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    WritePng(s, out + "/" + name + ".png");
    WriteBorder(out + "/" + name + ".sprite.json", border, border, border, border);
}

// The goal light: a soft vertical band, bright in the middle.
void GoalLight(const std::string& out) {
    const int w = 96, h = 256;
    Surface s = NewSurface(w, h);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // The gradient runs purely sideways and is the same at every height. Both sides end at alpha
    // 0, so the band fades out without a visible edge.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 0.97, 0.8, 0.85);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    WritePng(s, out + "/goal_light.png");
}

}  // namespace

// Main runs this after MakeUi with the same recipe and directory. The file names of the two do not
// overlap, so neither replaces the other's sprites.
void MakePlayScreen(const nlohmann::json& recipe, const std::string& out) {
    const auto& colors = recipe.at("colors");
    const Rgba glyph = ColorOf(colors, "glyph", "#ffffff");
    const Rgba gold = ColorOf(colors, "gold", "#f2c443");
    BarButton(out);
    Badge(out);
    // Twelve rings make a broad halo with a light tint of 0.10. The card glow below uses eight, so
    // it is narrower but fills its middle more strongly at 0.22.
    Glow(out, "hint_frame", ColorOf(colors, "highlight", "#ffe066"), 12, 0.10);
    Glow(out, "card_glow", ColorOf(colors, "glow", "#fff4c2"), 8, 0.22);
    HintArrow(out, gold);
    MagicBurst(out);
    MagicOrb(out, gold);
    Pill(out, "toast_panel", ParseColor("#2f4f86f2"), ParseColor("#1a2d52f2"),
         ParseColor("#ffffff40"));
    Pill(out, "remain_box", ParseColor("#fff3d6ff"), ParseColor("#f2d9a0ff"),
         ParseColor("#a0733080"));
    Panel(out, "title_bar", ColorOf(colors, "title_bar", "#0d1b26b3"), ParseColor("#ffffff1f"));
    GoalLight(out);
    Icon(out, "icon_mission", glyph, [](cairo_t* cr) {
        // A clipboard with two ticked lines: the board is a frame of four bars.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // The four bars overlap at the corners of the board, and the clip on top overlaps the
        // upper bar, which is why this glyph needs the winding rule.
        RoundedRect(cr, 20, 16, 56, 8, 4);
        RoundedRect(cr, 20, 76, 56, 8, 4);
        RoundedRect(cr, 20, 16, 8, 68, 4);
        RoundedRect(cr, 68, 16, 8, 68, 4);
        RoundedRect(cr, 36, 9, 24, 13, 5);
        // Each tick is two lines sharing their lowest point, where the round caps merge. The
        // second tick repeats the first 20 pixels lower.
        ThickLine(cr, 34, 41, 39, 46, 5);
        ThickLine(cr, 39, 46, 47, 36, 5);
        ThickLine(cr, 34, 61, 39, 66, 5);
        ThickLine(cr, 39, 66, 47, 56, 5);
        RoundedRect(cr, 50, 39, 13, 5, 2.5);
        RoundedRect(cr, 50, 59, 13, 5, 2.5);
    });
    Icon(out, "icon_puzzle", glyph, [](cairo_t* cr) {
        // A puzzle piece: a square with a knob on top and on the right.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        RoundedRect(cr, 18, 30, 50, 50, 6);
        cairo_new_sub_path(cr);
        // The top knob reaches from y = 15 to 37 and the square starts at 30, so the overlap joins
        // them into one piece. The right knob overlaps the square's side in the same way.
        cairo_arc(cr, 43, 26, 11, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 72, 55, 11, 0, 2 * M_PI);
    });
    Icon(out, "icon_video", glyph, [](cairo_t* cr) {
        // A film camera: body and lens wedge.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        RoundedRect(cr, 12, 28, 52, 40, 8);
        // The wedge starts at x = 66 while the body ends at 64. That small gap keeps the lens
        // apart from the body.
        cairo_move_to(cr, 66, 48);
        cairo_line_to(cr, 86, 32);
        cairo_line_to(cr, 86, 64);
        cairo_close_path(cr);
    });
}

// Composes finished files into one picture: four rows of faces, then the back, a card column, the
// scaled table and, if asked, the sprites. The full sheet is written first and then drawn again at
// half size.
void MakeSheet(const std::string& faces_dir, const std::string& back_png,
               const std::string& table_png, const std::string& out_png,
               const std::string& out_half_png, const std::string& ui_dir) {
    std::ifstream layout_file(faces_dir + "/face_layout.json");
    const auto layout = nlohmann::json::parse(layout_file);
    const int cw = layout.at("card").at(0).get<int>(), ch = layout.at("card").at(1).get<int>();
    const int gap = 14, cols = 13;
    Surface table = ReadPng(table_png);
    // Scales the table to the height of two cards; its width follows in proportion.
    const double table_scale = 2.0 * ch / cairo_image_surface_get_height(table.get());

    const int width = gap + cols * (cw + gap);
    // Below the four rows there is room for the column of six: five steps of 58 plus one whole
    // card. With cards 229 high the sheet is 14 + 972 + 290 + 229 + 14 = 1519.
    const int height = gap + 4 * (ch + gap) + 5 * 58 + ch + gap;
    Surface sheet = NewSurface(width, height);
    Context c = NewContext(sheet);
    cairo_t* cr = c.get();
    // The sheet sits on the table itself so faces are judged against the felt.
    cairo_save(cr);
    // Width and height are scaled separately, so the table fills the sheet even if its proportions
    // differ.
    cairo_scale(cr, static_cast<double>(width) / cairo_image_surface_get_width(table.get()),
                static_cast<double>(height) / cairo_image_surface_get_height(table.get()));
    cairo_set_source_surface(cr, table.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    for (int card = 1; card <= 52; ++card) {
        // Cards count from 1, thirteen to a row: card 27 gives 26 / 13 = row 2 and column 0.
        const int row = (card - 1) / 13, col = (card - 1) % 13;
        Surface face = ComposeFace(faces_dir, layout, card);
        cairo_set_source_surface(cr, face.get(), gap + col * (cw + gap), gap + row * (ch + gap));
        cairo_paint(cr);
    }
    const int y = gap + 4 * (ch + gap);
    Surface back = ReadPng(back_png);
    cairo_set_source_surface(cr, back.get(), gap, y);
    cairo_paint(cr);
    // A column of overlapped cards, as the board shows them.
    for (int i = 0; i < 6; ++i) {
        const int card = 13 - i;
        // Ranks fall by one per step while the choice switches between the first two runs of
        // thirteen: steps 1 to 3 show cards 25, 11 and 23. Step 0 shows the back. Later cards must
        // be painted over earlier ones to give the overlap.
        Surface face = ComposeFace(faces_dir, layout, i % 2 == 0 ? card : card + 13);
        cairo_set_source_surface(cr, i == 0 ? back.get() : face.get(), 2 * gap + cw, y + i * 58);
        cairo_paint(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, 3 * gap + 2 * cw, y);
    cairo_scale(cr, table_scale, table_scale);
    cairo_set_source_surface(cr, table.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // Frame the scaled table so it reads apart from the felt behind the sheet.
    cairo_rectangle(cr, 3 * gap + 2 * cw, y,
                    table_scale * cairo_image_surface_get_width(table.get()), 2.0 * ch);
    // The frame is drawn after the restore with sizes multiplied out by hand, so the line stays 2
    // pixels wide whatever the table's scale.
    SetColor(cr, Rgba{1, 1, 1, 0.6});
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);

    if (!ui_dir.empty()) {
        // The play-screen sprites on a dark strip, so white glyphs can be judged.
        const double x0 =
            4 * gap + 2 * cw + table_scale * cairo_image_surface_get_width(table.get());
        // The strip takes whatever width remains up to the right margin. Its height of 234 holds
        // two rows of 96 with a gap above, between and below.
        RoundedRect(cr, x0, y, width - x0 - gap, 2 * 96 + 3 * gap, 12);
        SetColor(cr, Rgba{0.06, 0.1, 0.14, 0.85});
        cairo_fill(cr);
        const char* icons[] = {"icon_pause", "icon_play",     "icon_undo",  "icon_hint",
                               "icon_magic", "icon_settings", "icon_close", "icon_coin",
                               "arrow_left", "arrow_right",   "card_slot"};
        double x = x0 + gap;
        for (const char* name : icons) {
            Surface icon = ReadPng(ui_dir + "/" + name + ".png");
            cairo_set_source_surface(cr, icon.get(), x, y + gap);
            cairo_paint(cr);
            // Advancing by each picture's own width lets sprites of different sizes share a row.
            // The second row starts again from the same left edge.
            x += cairo_image_surface_get_width(icon.get()) + gap;
        }
        x = x0 + gap;
        for (const char* name : {"button_green", "button_blue", "button_gray", "panel_white",
                                 "panel_dark", "highlight"}) {
            // Nine-slice sprites are shown at their natural size, without using their border
            // files. ReadPng is called for every listed name, so the directory should hold the
            // full output of MakeUi.
            Surface sprite = ReadPng(ui_dir + "/" + name + ".png");
            cairo_set_source_surface(cr, sprite.get(), x, y + 2 * gap + 96);
            cairo_paint(cr);
            x += cairo_image_surface_get_width(sprite.get()) + gap;
        }
    }
    WritePng(sheet, out_png);

    // Integer division drops the odd pixel: a width of 2341 becomes 1170.
    Surface half = NewSurface(width / 2, height / 2);
    Context hc = NewContext(half);
    cairo_scale(hc.get(), 0.5, 0.5);
    cairo_set_source_surface(hc.get(), sheet.get(), 0, 0);
    // The filter belongs to the current source pattern, so it has to be set after the source;
    // choosing a new source would discard it.
    cairo_pattern_set_filter(cairo_get_source(hc.get()), CAIRO_FILTER_GOOD);
    cairo_paint(hc.get());
    WritePng(half, out_half_png);
}

}  // namespace velmora::artgen

namespace velmora::artgen {

// Lays out one row per face set, then a row of backs and a row of tables. The first set's layout
// fixes the cell size for the whole sheet, so the other sets and the backs should have cards of
// that size.
void MakeThemeSheet(const std::vector<std::string>& faces_dirs,
                    const std::vector<std::string>& backs, const std::vector<std::string>& tables,
                    const std::string& out_png) {
    // Has to come before front() is used, which is undefined on an empty list. Backs and tables
    // may be empty.
    if (faces_dirs.empty()) throw std::runtime_error("the theme sheet needs a face set");
    std::ifstream layout_file(faces_dirs.front() + "/face_layout.json");
    const auto first_layout = nlohmann::json::parse(layout_file);
    const int cw = first_layout.at("card").at(0).get<int>();
    const int ch = first_layout.at("card").at(1).get<int>();
    const int gap = 14;
    // Per face set: ace, ten and the three courts of one suit, then of another.
    const int cards[] = {1, 10, 11, 12, 13, 14, 23, 24, 25, 26, 27, 40, 52};
    // Must equal the number of entries in the list above, since it bounds the loop that indexes
    // them.
    const int cols = 13;
    // Assumes portrait tables of 9 by 16. For cards 229 high this gives a height of 458 and a
    // width of 257, rounded down.
    const int table_h = 2 * ch, table_w = table_h * 9 / 16;
    const int width = gap + cols * (cw + gap);
    const int rows_h = static_cast<int>(faces_dirs.size()) * (ch + gap);
    const int height = gap + rows_h + (ch + gap) + (table_h + gap);
    Surface sheet = NewSurface(width, height);
    Context c = NewContext(sheet);
    cairo_t* cr = c.get();
    SetColor(cr, Rgba{0.11, 0.13, 0.16, 1});
    cairo_paint(cr);
    int y = gap;
    for (const std::string& dir : faces_dirs) {
        std::ifstream file(dir + "/face_layout.json");
        // Each set is composed with its own layout; the first one was read separately only for the
        // dimensions.
        const auto layout = nlohmann::json::parse(file);
        for (int i = 0; i < cols; ++i) {
            Surface face = ComposeFace(dir, layout, cards[i]);
            cairo_set_source_surface(cr, face.get(), gap + i * (cw + gap), y);
            cairo_paint(cr);
        }
        y += ch + gap;
    }
    int x = gap;
    for (const std::string& back : backs) {
        Surface picture = ReadPng(back);
        cairo_set_source_surface(cr, picture.get(), x, y);
        cairo_paint(cr);
        // The step is a cell's width, not the picture's, which keeps the backs in line with the
        // face columns. The sheet's width allows 13 of them.
        x += cw + gap;
    }
    // Moves on even when there are no backs, matching the height computed above, which always
    // reserves their row.
    y += ch + gap;
    x = gap;
    for (const std::string& table : tables) {
        Surface picture = ReadPng(table);
        // Tables of any resolution are brought to the same height. The transform is saved and
        // restored around each one so that scales do not multiply from table to table.
        const double scale =
            static_cast<double>(table_h) / cairo_image_surface_get_height(picture.get());
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, picture.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        x += table_w + gap;
    }
    WritePng(sheet, out_png);
}

}  // namespace velmora::artgen
