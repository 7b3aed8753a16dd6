// The dialogs' pictures: the game icon and the loading screen's backdrop and
// bar, the message-box panel with its header ribbon and round close button,
// the language rows with their check marks, and the tutorial badge. Nine-slice
// pictures get ".sprite.json" sidecars.
#include <cmath>
#include <fstream>
#include <functional>

#include "art.h"

namespace velmora::artgen {
namespace {

// Paints each picture with cairo on a transparent-size canvas of its own and writes it as a PNG
// into the output folder. MakeDialogs hands the recipe's colour table to one painter after
// another; each looks up its colours with a built-in default, builds a path, fills or strokes it,
// and shares no state with the others. Layers go on from back to front, so the order of calls
// inside a painter is the stacking order. The gradient helper fills whatever path is current and,
// as cairo_fill does, leaves the path empty for the next shape. Pictures meant to stretch also get
// a border file, whose margins must enclose the rounded corners.
void FillVertical(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A soft shadow: stacked translucent outlines growing outwards.
void SoftShadow(cairo_t* cr, double x, double y, double w, double h, double radius, int spread,
                double alpha) {
    // Runs from the widest outline inwards, so the layers pile up towards the middle and the edge
    // fades out. Each layer has alpha / spread, but overlapping layers compound: alpha 0.5 over 12
    // layers gives about 0.40 in the core, not 0.5. A spread of 0 draws nothing.
    for (int i = spread; i > 0; --i) {
        // The 0.35 * spread term drops the whole shadow, 4.2 pixels for a spread of 12. Callers
        // must leave spread pixels free at the sides and spread * 1.35 below, or the canvas edge
        // cuts the blur.
        RoundedRect(cr, x - i, y - i + spread * 0.35, w + 2 * i, h + 2 * i, radius + i);
        SetColor(cr, Rgba{0, 0, 0, alpha / spread});
        cairo_fill(cr);
    }
}

// Icon: a squircle of deep felt with a gold rim, two fanned cards (the ace
// of spades in front) and a fine web drawn in the corner.
void GameIcon(const nlohmann::json& colors, const std::string& out) {
    // The coordinates further down are fixed for a 320 pixel canvas, such as the web's origin and
    // the card size, so changing this number alone does not rescale the icon.
    const int size = 320;
    const Rgba felt_top = ColorOf(colors, "icon_top", "#1f8a6a");
    const Rgba felt_bottom = ColorOf(colors, "icon_bottom", "#0b3b35");
    const Rgba gold = ColorOf(colors, "gold", "#f2c443");
    const Rgba ivory = ColorOf(colors, "ivory", "#fbf7ec");
    const Rgba ink = ColorOf(colors, "ink", "#1b2230");
    const Rgba red = ColorOf(colors, "red", "#d23a3a");
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    SoftShadow(cr, 18, 16, size - 36, size - 36, 70, 12, 0.5);
    RoundedRect(cr, 14, 12, size - 28, size - 28, 72);
    FillVertical(cr, 12, size - 16, gold.Mix(Rgba{1, 1, 1, 1}, 0.3),
                 gold.Mix(Rgba{0, 0, 0, 1}, 0.3));
    // Inset by 10 pixels on all sides from the gold shape, with the radius also 10 smaller (72 to
    // 62), which keeps the rim equally wide round the corners.
    RoundedRect(cr, 24, 22, size - 48, size - 48, 62);
    cairo_pattern_t* g = cairo_pattern_create_radial(size * 0.45, size * 0.35, 10, size / 2.0,
                                                     size / 2.0, size * 0.62);
    cairo_pattern_add_color_stop_rgba(g, 0, felt_top.r, felt_top.g, felt_top.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, felt_bottom.r, felt_bottom.g, felt_bottom.b, 1);
    cairo_set_source(cr, g);
    // The path is preserved because the clip below reuses it to hold the web inside the felt.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    cairo_clip(cr);
    // The web: rings and spokes from the top-left corner.
    SetColor(cr, Rgba{1, 1, 1, 0.16});
    cairo_set_line_width(cr, 2);
    for (int ring = 1; ring <= 4; ++ring) {
        const double r = ring * 46.0;
        for (int k = 0; k <= 6; ++k) {
            // Seven points 15 degrees apart cover the quarter turn from pointing right to pointing
            // down, the part of each ring that lies on the felt.
            const double a = k * M_PI / 12;
            const double x = 24 + r * std::cos(a), y = 22 + r * std::sin(a);
            if (k == 0) {
                cairo_move_to(cr, x, y);
            } else {
                const double mid = (k - 0.5) * M_PI / 12;
                // Both control points sit at 0.88 of the radius on the middle angle, so each
                // thread sags towards the corner like a real web. On the outer ring, r = 184, the
                // middle of a thread comes to about 167.
                cairo_curve_to(cr, 24 + r * 0.88 * std::cos(mid), 22 + r * 0.88 * std::sin(mid),
                               24 + r * 0.88 * std::cos(mid), 22 + r * 0.88 * std::sin(mid), x, y);
            }
        }
        cairo_stroke(cr);
    }
    // Spokes are 200 long, 16 past the outermost ring. They are gathered into one path and stroked
    // once, so the translucent white does not build up where they meet.
    for (int k = 0; k <= 6; ++k) {
        const double a = k * M_PI / 12;
        cairo_move_to(cr, 24, 22);
        cairo_line_to(cr, 24 + 200 * std::cos(a), 22 + 200 * std::sin(a));
    }
    cairo_stroke(cr);
    // Drops the felt clip, so the cards and their shadows are drawn without it.
    cairo_restore(cr);
    // Two cards, fanned.
    auto card = [&](double angle, double dx, int suit, const Rgba& suit_color) {
        cairo_save(cr);
        // Moving before rotating turns the card about its own centre, and dx stays a plain
        // sideways shift. From here on the coordinates are relative to the card's middle.
        cairo_translate(cr, size / 2.0 + dx, size / 2.0 + 18);
        cairo_rotate(cr, angle);
        const double w = 128, h = 178;
        SoftShadow(cr, -w / 2, -h / 2, w, h, 14, 6, 0.35);
        RoundedRect(cr, -w / 2, -h / 2, w, h, 14);
        SetColor(cr, ivory);
        cairo_fill_preserve(cr);
        SetColor(cr, ink.WithAlpha(0.25));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        DrawSuit(cr, suit, -34, -30, 68, suit_color, true);
        DrawFittedText(cr, "A", "DejaVu Sans", true, -w / 2 + 20, -h / 2 + 24, 26, 30, suit_color);
        DrawSuit(cr, suit, -w / 2 + 9, -h / 2 + 44, 22, suit_color, false);
        cairo_restore(cr);
    };
    // Angles are in radians, negative leaning left: about -15 degrees, then 8 degrees. The second
    // call lands on top, so swapping the two puts the red card in front.
    card(-0.26, -34, 2, red);
    card(0.14, 26, 1, ink);
    WritePng(s, out + "/game_icon.png");
}

// Backdrop of the loading screen: deep felt with a vignette and a faint
// scatter of suits, in both shapes.
void LoadingBackground(const nlohmann::json& colors, const std::string& path, int w, int h) {
    const Rgba centre = ColorOf(colors, "backdrop_centre", "#17705a");
    const Rgba edge = ColorOf(colors, "backdrop_edge", "#06241f");
    Surface s = NewSurface(w, h);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    cairo_rectangle(cr, 0, 0, w, h);
    // The outer radius comes from the longer side, so both orientations get 1382 pixels. The
    // farthest corner of the 1080 x 1920 picture is about 1186 from the outer centre, so even
    // there the colour has not fully reached the edge shade.
    cairo_pattern_t* g = cairo_pattern_create_radial(w / 2.0, h * 0.42, 40, w / 2.0, h * 0.45,
                                                     std::max(w, h) * 0.72);
    cairo_pattern_add_color_stop_rgba(g, 0, centre.r, centre.g, centre.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, edge.r, edge.g, edge.b, 1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A fixed seed makes the scatter identical on every run. Each suit takes six numbers in a set
    // order (x, y, size, suit, turn, opacity), so adding or moving a call to next() changes the
    // whole pattern after it.
    unsigned seed = 7;
    auto next = [&seed] {
        // Unsigned arithmetic wraps on overflow, which the generator relies on; a signed seed
        // would be undefined behaviour.
        seed = seed * 1103515245u + 12345u;
        // Takes 16 bits from the middle of the seed and maps them to 0..1, with both ends
        // possible.
        return ((seed >> 8) & 0xffff) / 65535.0;
    };
    // One suit for each 42000 square pixels, rounded down: 1080 x 1920 gives 49, and so does the
    // landscape shape. With the same seed, the suits keep the same relative positions in both.
    const int count = w * h / 42000;
    for (int i = 0; i < count; ++i) {
        const double x = next() * w, y = next() * h, size = 40 + next() * 70;
        // Because next() can return exactly 1, the product can reach 4; the remainder folds that
        // back to 0, keeping the suit within 1..4. For example 0.6 gives 2.4, then 2, then suit 3.
        const int suit = 1 + static_cast<int>(next() * 4) % 4;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, (next() - 0.5) * 0.9);
        SuitPath(cr, suit, -size / 2, -size / 2, size);
        SetColor(cr, Rgba{1, 1, 1, 0.035 + next() * 0.03});
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // Works on the surface itself, after the last shape, so the grain covers the suits as well as
    // the gradient.
    AddGrain(s, 0.012, 11);
    WritePng(s, path);
}

// Draws the bar as two separate pictures: a track that stretches by its borders and a fill that
// stretches as a whole. The colours are looked up per part, and each block's braces release its
// surface and context before the next begins.
void LoadingBar(const nlohmann::json& colors, const std::string& out) {
    {  // Track: a dark inset groove with a light lower lip.
        // Borders of 30 leave a stretchable middle of 36 columns by 3 rows, so the height has
        // almost nothing to spare: 60 of the 63 rows belong to the borders.
        const int w = 96, h = 63, border = 30;
        Surface s = NewSurface(w, h);
        Context c = NewContext(s);
        cairo_t* cr = c.get();
        // The light shape ends at y = 62 and the dark one over it at y = 60, which leaves a 2
        // pixel lip showing underneath.
        RoundedRect(cr, 1, 2, w - 2, h - 3, 30);
        SetColor(cr, Rgba{1, 1, 1, 0.18});
        cairo_fill(cr);
        RoundedRect(cr, 1, 1, w - 2, h - 4, 30);
        SetColor(cr, ColorOf(colors, "track", "#04161399"));
        cairo_fill(cr);
        RoundedRect(cr, 3, 3, w - 6, h - 10, 27);
        // Darker at the top than at the bottom, as if the upper edge cast a shadow into the
        // groove.
        FillVertical(cr, 3, h - 7, Rgba{0, 0, 0, 0.35}, Rgba{0, 0, 0, 0.05});
        WritePng(s, out + "/loading_track.png");
        WriteBorder(out + "/loading_track.sprite.json", border, border, border, border);
    }
    {  // Fill: a glossy gold strip, 39 high and the same in every column, so
       // stretched to any width it stays seamless; its ends are square and
       // the track's rounded groove frames them.
        const int w = 8, h = 39;
        const Rgba top = ColorOf(colors, "bar_top", "#ffe07a");
        const Rgba bottom = ColorOf(colors, "bar_bottom", "#f08a1c");
        Surface s = NewSurface(w, h);
        Context c = NewContext(s);
        cairo_t* cr = c.get();
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, top, bottom);
        // The gloss covers y = 3 to 18.5, and like the other shapes here it spans the full width;
        // a rounded or inset highlight would make the columns differ.
        cairo_rectangle(cr, 0, 3, w, h / 2.0 - 4);
        SetColor(cr, Rgba{1, 1, 1, 0.38});
        cairo_fill(cr);
        cairo_rectangle(cr, 0, h - 3, w, 3);
        SetColor(cr, bottom.Mix(Rgba{0, 0, 0, 1}, 0.25));
        cairo_fill(cr);
        WritePng(s, out + "/loading_fill.png");
    }
}

void DialogPanel(const nlohmann::json& colors, const std::string& out) {
    // The margins of 64 leave a 32 pixel middle to stretch. Paper and shadow corners end within
    // about 57 pixels of the picture's edges, so they stay in the unstretched parts; a larger
    // radius or spread needs a larger border.
    const int size = 160, border = 64;
    const Rgba paper = ColorOf(colors, "paper", "#fffaf0");
    const Rgba paper_low = ColorOf(colors, "paper_low", "#f1e6cf");
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // The blur reaches x = 2 at the left and about y = 158 at the bottom, just inside the 160
    // pixel canvas.
    SoftShadow(cr, 14, 12, size - 28, size - 30, 40, 12, 0.45);
    RoundedRect(cr, 14, 12, size - 28, size - 30, 40);
    FillVertical(cr, 12, size - 18, paper, paper_low);
    // Set in 6 pixels from the paper's edge with the radius 6 smaller, so the printed line runs
    // parallel to it round the corners.
    RoundedRect(cr, 20, 18, size - 40, size - 42, 34);
    SetColor(cr, ColorOf(colors, "paper_rule", "#d9c39a"));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    WritePng(s, out + "/dialog_panel.png");
    WriteBorder(out + "/dialog_panel.sprite.json", border, border, border, border);
}

void DialogHeader(const nlohmann::json& colors, const std::string& out) {
    // Borders of 60 leave a middle of 40 by 20 pixels.
    const int w = 160, h = 140, border = 60;
    const Rgba top = ColorOf(colors, "header_top", "#2fa27f");
    const Rgba bottom = ColorOf(colors, "header_bottom", "#126350");
    Surface s = NewSurface(w, h);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // The dark body reaches y = 136 and the face over it stops at y = 130, so 6 pixels show below
    // as the ribbon's thickness.
    RoundedRect(cr, 4, 8, w - 8, h - 12, 36);
    SetColor(cr, bottom.Mix(Rgba{0, 0, 0, 1}, 0.45));
    cairo_fill(cr);
    RoundedRect(cr, 4, 4, w - 8, h - 14, 36);
    FillVertical(cr, 4, h - 10, top, bottom);
    RoundedRect(cr, 14, 10, w - 28, (h - 14) / 2.0 - 8, 24);
    SetColor(cr, Rgba{1, 1, 1, 0.14});
    cairo_fill(cr);
    WritePng(s, out + "/dialog_header.png");
    WriteBorder(out + "/dialog_header.sprite.json", border, border, border, border);
}

void CloseButton(const nlohmann::json& colors, const std::string& out) {
    const int size = 104;
    const Rgba top = ColorOf(colors, "close_top", "#ff7b6b");
    const Rgba bottom = ColorOf(colors, "close_bottom", "#c8322a");
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // Three discs stacked by radius: a dark one 3 pixels lower as the button's thickness, a white
    // one of 46, and a coloured one of 40, leaving a white ring 6 wide. Each cairo_fill empties
    // the path; otherwise the next arc would be joined to the previous one by a line.
    cairo_arc(cr, size / 2.0, size / 2.0 + 3, 46, 0, 2 * M_PI);
    SetColor(cr, bottom.Mix(Rgba{0, 0, 0, 1}, 0.45));
    cairo_fill(cr);
    cairo_arc(cr, size / 2.0, size / 2.0, 46, 0, 2 * M_PI);
    SetColor(cr, Rgba{1, 1, 1, 1});
    cairo_fill(cr);
    cairo_arc(cr, size / 2.0, size / 2.0, 40, 0, 2 * M_PI);
    FillVertical(cr, 10, size - 10, top, bottom);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 11);
    SetColor(cr, Rgba{1, 1, 1, 1});
    // The cross runs from 36 to 68 on both axes, centred on 52 like the discs.
    cairo_move_to(cr, 36, 36);
    cairo_line_to(cr, 68, 68);
    cairo_move_to(cr, 68, 36);
    cairo_line_to(cr, 36, 68);
    cairo_stroke(cr);
    WritePng(s, out + "/dialog_close.png");
}

void LanguageRows(const nlohmann::json& colors, const std::string& out) {
    const int w = 120, h = 100, border = 40;
    // Draws one row background and its border file under the same base name, which keeps the two
    // paired. The corner ends 31 pixels in (3 inset plus radius 28), inside the border of 40.
    const auto row = [&](const std::string& name, const Rgba& fill, const Rgba& edge, double line) {
        Surface s = NewSurface(w, h);
        Context c = NewContext(s);
        RoundedRect(c.get(), 3, 3, w - 6, h - 6, 28);
        SetColor(c.get(), fill);
        cairo_fill_preserve(c.get());
        SetColor(c.get(), edge);
        // A stroke straddles its path, so half the width falls outside it. The 5 pixel line of the
        // chosen row reaches 2.5 into the 3 pixel inset; a line wider than 6 would be cut at the
        // canvas edge.
        cairo_set_line_width(c.get(), line);
        cairo_stroke(c.get());
        WritePng(s, out + "/" + name + ".png");
        WriteBorder(out + "/" + name + ".sprite.json", border, border, border, border);
    };
    row("language_row_a", ColorOf(colors, "row_a", "#f4ead6"),
        ColorOf(colors, "row_edge", "#e2d2b0"), 2);
    row("language_row_b", ColorOf(colors, "row_b", "#fbf4e6"),
        ColorOf(colors, "row_edge", "#e2d2b0"), 2);
    row("language_row_chosen", ColorOf(colors, "row_chosen", "#e2f6ec"),
        ColorOf(colors, "row_chosen_edge", "#27a27b"), 5);

    const int size = 72;
    {  // Chosen: a filled green disc with a white tick.
        Surface s = NewSurface(size, size);
        Context c = NewContext(s);
        cairo_t* cr = c.get();
        cairo_arc(cr, 36, 37, 31, 0, 2 * M_PI);
        SetColor(cr, Rgba{0, 0, 0, 0.18});
        cairo_fill(cr);
        // The disc spans y = 4 to 66, the same range as its gradient; the faint disc drawn before
        // it sits 2 pixels lower and shows as a thin shadow.
        cairo_arc(cr, 36, 35, 31, 0, 2 * M_PI);
        FillVertical(cr, 4, 66, ColorOf(colors, "tick_top", "#4fd08f"),
                     ColorOf(colors, "tick_bottom", "#1f9163"));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 8);
        SetColor(cr, Rgba{1, 1, 1, 1});
        cairo_move_to(cr, 21, 36);
        cairo_line_to(cr, 32, 47);
        cairo_line_to(cr, 52, 25);
        cairo_stroke(cr);
        WritePng(s, out + "/language_tick_on.png");
    }
    {  // Not chosen: an empty ring.
        Surface s = NewSurface(size, size);
        Context c = NewContext(s);
        // Centred at (36, 35) like the filled disc, so switching between the two pictures does not
        // make the mark jump. Its outer edge is at 29.5, slightly inside the disc's 31.
        cairo_arc(c.get(), 36, 35, 27, 0, 2 * M_PI);
        SetColor(c.get(), ColorOf(colors, "ring", "#b9a98a"));
        cairo_set_line_width(c.get(), 5);
        cairo_stroke(c.get());
        WritePng(s, out + "/language_tick_off.png");
    }
}

// A gold star badge with ribbon tails, for the tutorial's completion box.
void Badge(const nlohmann::json& colors, const std::string& out) {
    const int size = 240;
    const Rgba gold = ColorOf(colors, "gold", "#f2c443");
    const Rgba ribbon = ColorOf(colors, "ribbon", "#d84a4a");
    Surface s = NewSurface(size, size);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // The sign mirrors one tail about the centre line. The tails come first because the disc drawn
    // later covers their upper ends, leaving the notched tips below y = 190.
    for (int side : {-1, 1}) {
        cairo_move_to(cr, size / 2.0 + side * 20, 150);
        cairo_line_to(cr, size / 2.0 + side * 62, 228);
        cairo_line_to(cr, size / 2.0 + side * 40, 216);
        cairo_line_to(cr, size / 2.0 + side * 30, 236);
        cairo_line_to(cr, size / 2.0 + side * 2, 160);
        cairo_close_path(cr);
        SetColor(cr, ribbon);
        cairo_fill(cr);
    }
    cairo_arc(cr, size / 2.0, 104, 86, 0, 2 * M_PI);
    SetColor(cr, gold.Mix(Rgba{0, 0, 0, 1}, 0.35));
    cairo_fill(cr);
    cairo_arc(cr, size / 2.0, 100, 86, 0, 2 * M_PI);
    FillVertical(cr, 14, 186, gold.Mix(Rgba{1, 1, 1, 1}, 0.45), gold);
    cairo_arc(cr, size / 2.0, 100, 68, 0, 2 * M_PI);
    SetColor(cr, gold.Mix(Rgba{0.6, 0.35, 0, 1}, 0.35));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting straight up, alternate between radius 50 and 21
        // to form five points. Corner 0 is at (120, 52), corner 1 at about (132, 85).
        const double a = i * M_PI / 5 - M_PI / 2;
        const double r = i % 2 == 0 ? 50 : 21;
        const double x = size / 2.0 + r * std::cos(a), y = 102 + r * std::sin(a);
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
    SetColor(cr, Rgba{1, 1, 1, 0.95});
    cairo_fill(cr);
    WritePng(s, out + "/tutorial_badge.png");
}

}  // namespace

// The recipe must have a "colors" entry, or at() throws before anything is drawn. The painters can
// run in any order, since none reads what another wrote.
void MakeDialogs(const nlohmann::json& recipe, const std::string& out) {
    const auto& colors = recipe.at("colors");
    GameIcon(colors, out);
    // The same painter runs twice with the sides swapped, so a change to it affects both
    // orientations.
    LoadingBackground(colors, out + "/loading_background.png", 1080, 1920);
    LoadingBackground(colors, out + "/loading_background_landscape.png", 1920, 1080);
    LoadingBar(colors, out);
    DialogPanel(colors, out);
    DialogHeader(colors, out);
    CloseButton(colors, out);
    LanguageRows(colors, out);
    Badge(colors, out);
}

}  // namespace velmora::artgen
