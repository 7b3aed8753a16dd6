// The level-completed screen's sprites: the result panels (two colourways),
// row and reward plates, the row icons, the new-best tag, the level-beat
// trophy, the title pieces (ribbon, rays, stars, laurels) and the soft
// sparks the fireworks are made of.
#include <cmath>
#include <fstream>
#include <functional>

#include "art.h"

namespace velmora::artgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Sets a top-to-bottom gradient as the source, to be used by the next fill. y0 and y1 are read in
// the transform active now, and outside them the end colours continue.
void Vertical(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, g);
    // The context holds its own reference once the source is set, so the local one can go before
    // the fill.
    cairo_pattern_destroy(g);
}

// Like Vertical, sets the source only. `inner` is at the centre, `outer` at distance r and beyond.
void Radial(cairo_t* cr, double cx, double cy, double r, const Rgba& inner, const Rgba& outer) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(g, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
}

// Appends a closed star by alternating between the two radii every pi / points. Five points make
// ten corners 36 degrees apart, and the default turn puts the first tip straight up, at (cx, cy -
// outer).
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double turn = -kPi / 2) {
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = turn + i * kPi / points;
        if (i == 0) {
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        } else {
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    cairo_close_path(cr);
}

// A nine-slice panel: drop shadow, gold rim, gradient body, top sheen.
void Panel(const std::string& out, const std::string& name, const Rgba& top, const Rgba& bottom,
           const Rgba& rim) {
    // The border has to contain the whole of each rounded corner. The rim's corners end 8 + 46 =
    // 54 pixels in, so 72 leaves room and a plain 56 pixel middle to stretch.
    const int size = 200, border = 72;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // Six faint layers, each slightly larger than the last, build a soft edge. Where all overlap
    // the shadow reaches 1 - 0.95^6, about 0.26. The largest spans x 3.5 to 196.5, still inside
    // the image.
    for (int i = 0; i < 6; ++i) {
        RoundedRect(cr, 6 - i * 0.5, 12 - i * 0.3, size - 12 + i, size - 16 + i * 0.6, 50);
        SetColor(cr, Rgba{0, 0, 0, 0.05});
        cairo_fill(cr);
    }
    RoundedRect(cr, 8, 6, size - 16, size - 18, 46);
    Vertical(cr, 6, size - 12, rim.Mix(Rgba{1, 1, 1, 1}, 0.35), rim.Mix(Rgba{0, 0, 0, 1}, 0.25));
    cairo_fill(cr);
    // The body is inset 8 pixels from the rim on every side, and its radius drops by the same 8
    // (46 to 38), which keeps the gold band equally wide around the corners.
    RoundedRect(cr, 16, 14, size - 32, size - 34, 38);
    Vertical(cr, 14, size - 20, top, bottom);
    cairo_fill(cr);
    // The sheen stays inside the top slice, so stretching never smears it.
    RoundedRect(cr, 28, 22, size - 56, 38, 19);
    SetColor(cr, Rgba{1, 1, 1, 0.09});
    cairo_fill(cr);
    // The fill consumed the path, so the body's outline is built again for a thin dark line
    // between body and rim.
    RoundedRect(cr, 16, 14, size - 32, size - 34, 38);
    SetColor(cr, Rgba{0, 0, 0, 0.25});
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    WritePng(s, out + "/" + name + ".png");
    WriteBorder(out + "/" + name + ".sprite.json", border, border, border, border);
}

// A pill plate for a row or the reward: darker inset with a fine light edge.
void Plate(const std::string& out, const std::string& name, const Rgba& fill, const Rgba& edge) {
    const int w = 120, h = 96, border = 46;
    Surface s = NewSurface(w, h);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // The same shape two pixels lower than the plate. The plate covers all but a sliver at the
    // bottom, which reads as a light lower lip.
    RoundedRect(cr, 2, 4, w - 4, h - 6, 44);
    SetColor(cr, Rgba{1, 1, 1, 0.10});
    cairo_fill(cr);
    RoundedRect(cr, 2, 2, w - 4, h - 6, 44);
    // Darker at the top than at the bottom, the reverse of a raised surface, so the plate looks
    // sunk in.
    Vertical(cr, 2, h - 4, fill.Mix(Rgba{0, 0, 0, 1}, 0.25), fill);
    cairo_fill_preserve(cr);
    SetColor(cr, edge);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    WritePng(s, out + "/" + name + ".png");
    // The sides need 46 to hold the rounded ends (2 + 44), leaving 28 pixels to stretch across.
    // Bottom and top get 46 / 2 + 1 = 24, leaving 48 in height.
    WriteBorder(out + "/" + name + ".sprite.json", border, border / 2 + 1, border, border / 2 + 1);
}

// A round gold medallion with a glyph drawn by `glyph` on a 96 box.
void RowIcon(const std::string& out, const std::string& name, const Rgba& gold,
             const std::function<void(cairo_t*)>& glyph) {
    const int size = 96;
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    cairo_arc(cr, 48, 51, 42, 0, 2 * kPi);
    SetColor(cr, Rgba{0, 0, 0, 0.30});
    cairo_fill(cr);
    cairo_arc(cr, 48, 48, 42, 0, 2 * kPi);
    Vertical(cr, 6, 90, gold.Mix(Rgba{1, 1, 1, 1}, 0.45), gold.Mix(Rgba{0.5, 0.25, 0, 1}, 0.45));
    cairo_fill(cr);
    // The inner disc runs dark to light, opposite to the outer one, so the face looks recessed
    // behind an 8 pixel rim.
    cairo_arc(cr, 48, 48, 34, 0, 2 * kPi);
    Vertical(cr, 14, 82, gold.Mix(Rgba{0.55, 0.3, 0, 1}, 0.35), gold.Mix(Rgba{1, 1, 1, 1}, 0.2));
    cairo_fill(cr);
    // The glyph paints last, straight onto the icon's context with an empty path. It need not
    // restore colours or line styles, because the context is used for this icon alone.
    glyph(cr);
    WritePng(s, out + "/" + name + ".png");
}

}  // namespace

void MakeCompleted(const nlohmann::json& recipe, const std::string& out) {
    // "colors" must exist, as at() throws without it, but its members are optional: each ColorOf
    // call brings a default.
    const auto& colors = recipe.at("colors");
    // Shared by the panel rims, reward plate edge, icons, trophy, ribbon trim, rays and stars, so
    // changing this one colour restyles them together. The laurel has its own.
    const Rgba gold = ColorOf(colors, "gold", "#f5c542");
    const Rgba white{1, 1, 1, 1};
    const Rgba brown{0.35, 0.18, 0.02, 1};

    Panel(out, "panel_completed", ColorOf(colors, "panel_top", "#3552b8"),
          ColorOf(colors, "panel_bottom", "#1b2a6e"), gold);
    Panel(out, "panel_completed_monthly", ColorOf(colors, "monthly_top", "#8a3bb8"),
          ColorOf(colors, "monthly_bottom", "#4a1670"), gold);
    Plate(out, "row_plate", ColorOf(colors, "plate", "#101a4a"), white.WithAlpha(0.18));
    Plate(out, "reward_plate", ColorOf(colors, "reward_plate", "#3a2406"), gold.WithAlpha(0.9));

    RowIcon(out, "icon_time", gold, [&](cairo_t* cr) {
        cairo_arc(cr, 48, 50, 22, 0, 2 * kPi);
        SetColor(cr, white);
        cairo_fill(cr);
        // The crown's lower edge at y 29 overlaps the dial's top at y 28, so no gap shows between
        // them.
        RoundedRect(cr, 42, 20, 12, 9, 3);
        cairo_fill(cr);
        SetColor(cr, brown);
        cairo_set_line_width(cr, 4.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Both hands start at the dial's centre as separate sub-paths, so a single stroke draws
        // them with the same width and round ends.
        cairo_move_to(cr, 48, 50);
        cairo_line_to(cr, 48, 36);
        cairo_move_to(cr, 48, 50);
        cairo_line_to(cr, 59, 56);
        cairo_stroke(cr);
    });
    RowIcon(out, "icon_moves", gold, [&](cairo_t* cr) {
        // Two fanned cards.
        for (int i = 0; i < 2; ++i) {
            // Each card turns around (48, 50). Without the save and restore the second card's
            // rotation would add to the first's.
            cairo_save(cr);
            cairo_translate(cr, 48, 50);
            cairo_rotate(cr, (i == 0 ? -14 : 12) * kPi / 180);
            RoundedRect(cr, -14 + i * 6, -20, 26, 36, 4);
            // The rear card is tinted with 30% gold so it stands apart from the white one in
            // front.
            SetColor(cr, i == 0 ? white.Mix(gold, 0.3) : white);
            cairo_fill_preserve(cr);
            SetColor(cr, brown.WithAlpha(0.6));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        // Drawn after the transforms are undone, so the spade stays upright. Its box covers x 44
        // to 62 and y 40 to 58, near the middle of the front card.
        DrawSuit(cr, 1, 44, 40, 18, brown, false);
    });
    RowIcon(out, "icon_score", gold, [&](cairo_t* cr) {
        StarPath(cr, 48, 50, 25, 11, 5);
        SetColor(cr, white);
        cairo_fill(cr);
    });

    {  // The new-best tag: a red pill with a small white star at its left.
        const int w = 200, h = 64;
        Surface s = NewSurface(w, h);
        Context c = NewContext(s);
        cairo_t* cr = c.get();
        // The shadow is the pill itself moved down four pixels, so it shows along the lower edge.
        RoundedRect(cr, 2, 6, w - 4, h - 8, 26);
        SetColor(cr, Rgba{0.3, 0, 0.02, 0.45});
        cairo_fill(cr);
        RoundedRect(cr, 2, 2, w - 4, h - 8, 26);
        Vertical(cr, 2, h - 6, ColorOf(colors, "tag_top", "#ff5a4e"),
                 ColorOf(colors, "tag_bottom", "#c8141f"));
        cairo_fill_preserve(cr);
        SetColor(cr, white.WithAlpha(0.85));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        StarPath(cr, 30, 29, 15, 6.5, 5);
        SetColor(cr, Rgba{1, 0.92, 0.45, 1});
        cairo_fill(cr);
        WritePng(s, out + "/record_mark.png");
    }
    {  // The level-beat trophy.
        const int size = 128;
        Surface s = NewSurface(size, size);
        Context c = NewContext(s);
        cairo_t* cr = c.get();
        // Builds the bowl's outline only; the source and the fill are left to the caller.
        auto cup = [cr] {
            cairo_move_to(cr, 32, 22);
            cairo_line_to(cr, 96, 22);
            cairo_curve_to(cr, 96, 62, 82, 78, 64, 80);
            cairo_curve_to(cr, 46, 78, 32, 62, 32, 22);
            cairo_close_path(cr);
        };
        cairo_set_line_width(cr, 8);
        SetColor(cr, gold.Mix(brown, 0.25));
        // Angles grow clockwise on screen because y points down. This arc passes through 180
        // degrees and bulges left to x 16; the right handle needs arc_negative to pass through 0
        // and bulge right to x 112.
        cairo_arc(cr, 30, 40, 14, kPi * 0.5, kPi * 1.5);
        cairo_stroke(cr);
        cairo_arc_negative(cr, 98, 40, 14, kPi * 0.5, -kPi * 0.5);
        cairo_stroke(cr);
        cup();
        Vertical(cr, 22, 80, gold.Mix(white, 0.45), gold.Mix(brown, 0.35));
        cairo_fill(cr);
        // The stem starts at y 78, above the bowl's lowest point at 80, and ends at 96, below the
        // base's top at 94. These overlaps hide the joins.
        RoundedRect(cr, 56, 78, 16, 18, 3);
        SetColor(cr, gold.Mix(brown, 0.3));
        cairo_fill(cr);
        RoundedRect(cr, 38, 94, 52, 18, 5);
        Vertical(cr, 94, 112, gold.Mix(white, 0.2), gold.Mix(brown, 0.45));
        cairo_fill(cr);
        StarPath(cr, 64, 46, 15, 6.5, 5);
        SetColor(cr, white.WithAlpha(0.95));
        cairo_fill(cr);
        // An open curve following the bowl's left wall, stroked rather than filled, gives a thin
        // reflection.
        cairo_move_to(cr, 40, 28);
        cairo_curve_to(cr, 40, 50, 46, 62, 54, 70);
        SetColor(cr, white.WithAlpha(0.35));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        WritePng(s, out + "/beat_icon.png");
    }
    {  // Title ribbon: a red band with folded tails and a gold trim.
        const int w = 820, h = 220;
        Surface s = NewSurface(w, h);
        Context c = NewContext(s);
        cairo_t* cr = c.get();
        const Rgba red = ColorOf(colors, "ribbon", "#e2324a");
        const Rgba dark = red.Mix(Rgba{0.2, 0, 0.05, 1}, 0.55);
        for (int side = 0; side < 2; ++side) {  // tails behind the band
            // One set of offsets serves both tails: x is ox + sx * offset, so 150 lands at 150 on
            // the left and at 820 - 150 = 670 on the right.
            const double sx = side == 0 ? 1 : -1, ox = side == 0 ? 0 : w;
            cairo_move_to(cr, ox + sx * 10, 84);
            cairo_line_to(cr, ox + sx * 150, 84);
            cairo_line_to(cr, ox + sx * 150, 196);
            cairo_line_to(cr, ox + sx * 10, 196);
            // This point lies inside the outer edge at half height, cutting the swallowtail notch.
            cairo_line_to(cr, ox + sx * 56, 140);
            cairo_close_path(cr);
            Vertical(cr, 84, 196, red.Mix(Rgba{0, 0, 0, 1}, 0.2), dark);
            cairo_fill(cr);
            // The dark triangle is the fold joining the tail to the band's lower corner at (110,
            // 170). The band is painted later and hides whatever lies beneath it.
            cairo_move_to(cr, ox + sx * 110, 170);
            cairo_line_to(cr, ox + sx * 150, 196);
            cairo_line_to(cr, ox + sx * 150, 160);
            cairo_close_path(cr);
            SetColor(cr, dark.Mix(Rgba{0, 0, 0, 1}, 0.4));
            cairo_fill(cr);
        }
        // The band bends up in the middle.
        auto band = [cr, w](double inset) {
            cairo_move_to(cr, 110 + inset, 40 + inset);
            // The ends stay at y 40 while the control points at 10 lift the middle to (2 * 40 + 6
            // * 10) / 8 = 17.5. The lower edge rises equally, from 170 to 147.5, so the band keeps
            // its height of 130.
            cairo_curve_to(cr, 300, 10 + inset, w - 300, 10 + inset, w - 110 - inset, 40 + inset);
            cairo_line_to(cr, w - 110 - inset, 170 - inset);
            cairo_curve_to(cr, w - 300, 140 - inset, 300, 140 - inset, 110 + inset, 170 - inset);
            cairo_close_path(cr);
        };
        band(0);
        Vertical(cr, 10, 170, gold.Mix(white, 0.3), gold.Mix(brown, 0.4));
        cairo_fill(cr);
        // Insetting the red by 7 pixels leaves the gold below visible as the trim.
        band(7);
        Vertical(cr, 16, 164, red.Mix(white, 0.2), red.Mix(Rgba{0.3, 0, 0.05, 1}, 0.35));
        cairo_fill(cr);
        // The fill used up the path, so it is rebuilt as a clip. The plain rectangle below then
        // lightens the upper part without spilling over the curved edges.
        band(7);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, 0, w, 70);
        SetColor(cr, white.WithAlpha(0.12));
        cairo_fill(cr);
        cairo_reset_clip(cr);
        WritePng(s, out + "/title_ribbon.png");
    }
    {  // Rays: a soft gold sunburst fading out to the edges.
        const int size = 900;
        Surface s = NewSurface(size, size);
        Context c = NewContext(s);
        cairo_t* cr = c.get();
        const double cx = size / 2.0, r = size / 2.0;
        // Eighteen wedges, 20 degrees apart and 0.15 radians (about 8.6 degrees) wide, are
        // collected in one path, so a single gradient fill lights them all.
        for (int i = 0; i < 18; ++i) {
            const double a = i * 2 * kPi / 18;
            cairo_move_to(cr, cx, cx);
            cairo_arc(cr, cx, cx, r, a - 0.075, a + 0.075);
            cairo_close_path(cr);
        }
        // The outer colour is fully transparent at r, so the rays fade away before the image edge
        // instead of ending in a hard arc.
        Radial(cr, cx, cx, r, gold.Mix(white, 0.5).WithAlpha(0.55), gold.WithAlpha(0));
        cairo_fill(cr);
        cairo_arc(cr, cx, cx, r * 0.55, 0, 2 * kPi);
        Radial(cr, cx, cx, r * 0.55, white.WithAlpha(0.35), gold.WithAlpha(0));
        cairo_fill(cr);
        WritePng(s, out + "/title_rays.png");
    }
    for (const auto& [name, size] :
         {std::pair{"title_star", 180}, std::pair{"title_star_small", 110}}) {
        Surface s = NewSurface(size, size);
        Context c = NewContext(s);
        cairo_t* cr = c.get();
        const double cx = size / 2.0;
        // All measures are fractions of size, so both stars share one design. At 180 the shadow's
        // centre is 5.4 pixels below the star's, with a tip radius of 84.6 against 82.8.
        StarPath(cr, cx, cx + size * 0.03, size * 0.47, size * 0.21, 5);
        SetColor(cr, brown.WithAlpha(0.45));
        cairo_fill(cr);
        StarPath(cr, cx, cx, size * 0.46, size * 0.2, 5);
        Vertical(cr, 0, size, gold.Mix(white, 0.55), gold.Mix(Rgba{0.8, 0.4, 0, 1}, 0.5));
        cairo_fill_preserve(cr);
        SetColor(cr, brown.Mix(gold, 0.3));
        cairo_set_line_width(cr, size * 0.025);
        cairo_stroke(cr);
        // A smaller translucent star on top brightens the centre and leaves the gradient plain
        // towards the tips.
        StarPath(cr, cx, cx, size * 0.3, size * 0.13, 5);
        SetColor(cr, white.WithAlpha(0.35));
        cairo_fill(cr);
        WritePng(s, out + "/" + name + ".png");
    }
    {  // A laurel branch curving up on the left; the right one is its mirror.
        const int w = 170, h = 300;
        Surface s = NewSurface(w, h);
        Context c = NewContext(s);
        cairo_t* cr = c.get();
        const Rgba leaf = ColorOf(colors, "laurel", "#f0c23a");
        cairo_move_to(cr, 120, 290);
        cairo_curve_to(cr, 40, 240, 30, 110, 110, 10);
        SetColor(cr, leaf.Mix(brown, 0.4));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        for (int i = 0; i < 7; ++i) {
            const double t = i / 7.0;
            // Approximates the stem's bow with a sine, starting at (118, 280) and swinging left.
            // The last pair, at t = 6/7, sits near (74, 66), below the stem's end at y 10.
            const double x = 118 - 80 * std::sin(t * kPi * 0.9) + 10 * t, y = 280 - 250 * t;
            for (int side = 0; side < 2; ++side) {
                cairo_save(cr);
                cairo_translate(cr, x, y);
                // Side 0 points up and to the right, side 1 down and to the right at the foot.
                // Both turn by up to 0.51 radians more as the branch climbs.
                cairo_rotate(cr, (side == 0 ? -1.15 : 0.55) + t * 0.6);
                cairo_scale(cr, 1, 0.45);
                // The circle touches the local origin, so the leaf grows from (x, y) and turns
                // about its base. Squashed to 0.45 it becomes an ellipse 44 long and 19.8 wide.
                cairo_arc(cr, 22, 0, 22, 0, 2 * kPi);
                cairo_restore(cr);
                // Set after the restore, so the gradient runs straight down the image and every
                // leaf is lit from above whatever its angle.
                Vertical(cr, y - 20, y + 20, leaf.Mix(white, 0.35), leaf.Mix(brown, 0.3));
                cairo_fill(cr);
            }
        }
        WritePng(s, out + "/title_laurel.png");
    }
    {  // Sparks: a soft round glow and a four-point twinkle, white to be tinted.
        const int size = 64;
        Surface s = NewSurface(size, size);
        Context c = NewContext(s);
        cairo_arc(c.get(), 32, 32, 32, 0, 2 * kPi);
        // Built by hand because Radial has just two stops. The middle stop keeps the core bright
        // out to 8 pixels, then alpha falls to zero at the image edge. Colour stays pure white, so
        // tinting affects the whole glow evenly.
        cairo_pattern_t* g = cairo_pattern_create_radial(32, 32, 0, 32, 32, 32);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(g, 0.25, 1, 1, 1, 0.85);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
        cairo_set_source(c.get(), g);
        cairo_pattern_destroy(g);
        cairo_fill(c.get());
        WritePng(s, out + "/spark.png");

        Surface t = NewSurface(size, size);
        Context tc = NewContext(t);
        // Four tips of radius 31 with a waist of only 5 give thin spikes, which end one pixel
        // short of the image edge.
        StarPath(tc.get(), 32, 32, 31, 5, 4);
        Radial(tc.get(), 32, 32, 31, white, white.WithAlpha(0.2));
        cairo_fill(tc.get());
        WritePng(t, out + "/spark_star.png");
    }
}

}  // namespace velmora::artgen
