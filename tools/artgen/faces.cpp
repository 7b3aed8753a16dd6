// The card-face set: the sprites the game's face builder combines at run time
// (a rank index, a small suit, a large suit or a court figure, over the blank
// face), named as the builder looks them up, plus the set's preview picture.
#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "art.h"

namespace velmora::artgen {
namespace {

// Draws the parts of a card deck as separate PNGs, then writes the layout and two templates that
// say where the parts go. MakeFaces reads colours, fonts and boxes from the recipe, and the sprite
// painters return surfaces sized by those boxes. ComposeFace goes the other way: it loads the
// written PNGs and stacks them into one card, so it works only once the set is on disk, and the
// preview is made last for that reason. Suits are counted from 0 in this array but from 1 in the
// drawing calls, where 0 means no suit; this array's order fixes both, and its words go into file
// names.
constexpr std::array<const char*, 4> kSuitNames{"Spade", "Heart", "Club", "Diamond"};
// File names use the index plus one, not the text: "A" becomes 1, "10" becomes 10 and "K" becomes
// 13.
constexpr std::array<const char*, 13> kRanks{"A", "2", "3",  "4", "5", "6", "7",
                                             "8", "9", "10", "J", "Q", "K"};

// A rectangle in card pixels, measured from the top-left corner with y growing downwards. Its size
// doubles as the size of the sprite drawn for it.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// Reads one named rectangle and stops the run on a bad one, since w and h become surface sizes.
// Both must be 1 to 2048, so [8, 8, 0, 30] is refused; x and y are not checked and may be
// negative. A missing name throws from at().
Box BoxOf(const nlohmann::json& layout, const char* name) {
    const auto& v = layout.at(name);
    if (!v.is_array() || v.size() != 4) {
        throw std::runtime_error(std::string("layout '") + name + "' must be [x, y, w, h]");
    }
    Box b{v[0].get<int>(), v[1].get<int>(), v[2].get<int>(), v[3].get<int>()};
    if (b.w <= 0 || b.h <= 0 || b.w > 2048 || b.h > 2048) {
        throw std::runtime_error(std::string("layout '") + name + "' has a bad size");
    }
    return b;
}

// The settings every painter shares. MakeFaces fills it by position, so the order of the fields is
// part of the contract: swapping the two fonts, or inserting a string between them, would still
// compile and put values in the wrong place.
struct Style {
    Rgba paper, paper_edge, border, red, black, gold, court_bg;
    std::string rank_font, court_font;
    double radius = 11;
    // "classic": tinted panel, gold frame; "ornate": double frame with corner
    // scrolls; "bold": a solid panel in the suit's colour with paper-coloured
    // ink; "night": the classic panel drawn for a dark face.
    std::string court_style = "classic";
    // "plain", or "linen": a fine crossed weave printed on the paper.
    std::string paper_pattern = "plain";
    // Affects the rank glyphs; the court letters do not consult it.
    bool rank_bold = true;
};

// One rank glyph, every rank at the same cap height so a column of overlapped
// cards reads evenly; a wide rank ("10") is narrowed rather than shrunk.
Surface RankSprite(const Box& box, std::string_view rank, const Style& st, const Rgba& color) {
    Surface s = NewSurface(box.w, box.h);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    cairo_select_font_face(cr, st.rank_font.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           st.rank_bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Measures "8" at size 100 to learn how tall the font's figures are, then scales to the height
    // wanted. With a 40 pixel box the target is 32; if "8" measures 74, the size becomes 100 * 32
    // / 74, about 43.2. The reference is the same for all ranks, which is what makes them equally
    // tall.
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t ref;
    cairo_text_extents(cr, "8", &ref);
    const double cap = box.h - 8.0;
    const double size = 100 * cap / ref.height;
    cairo_set_font_size(cr, size);
    const std::string text(rank);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Leaves 2 pixels free on either side. A text 50 wide in a 44 pixel box has room for 40 and is
    // squeezed to 0.8 of its width; narrower text is not widened.
    const double room = box.w - 4.0;
    const double squeeze = e.width > room ? room / e.width : 1.0;
    // The origin moves to the middle of the box before the scaling, so a squeezed rank shrinks
    // evenly from both sides.
    cairo_translate(cr, box.w / 2.0, 0);
    cairo_scale(cr, squeeze, 1.0);
    // Baseline placed so the cap height sits centred; a tail (Q) may hang below.
    cairo_text_extents(cr, "8", &ref);
    // In a 40 pixel box with a cap height of 32 the baseline lands at 35: about 3 pixels above the
    // figure and 5 below, the extra being for the tail.
    const double baseline = (box.h + ref.height) / 2.0 - 1;
    // Subtracting the bearing centres the visible ink rather than the pen position, which matters
    // for glyphs that start away from the origin. The measurements predate the squeeze, and
    // cairo_scale applies it to them here.
    cairo_move_to(cr, -e.width / 2 - e.x_bearing, baseline);
    cairo_text_path(cr, text.c_str());
    SetColor(cr, color);
    cairo_fill(cr);
    return s;
}

// Centres a square suit in the box, using the shorter side. The flat form fills that side; the
// shaded form is reduced to 94% and raised by 2% of its size. In a 100 by 100 box, shaded means
// size 94 at x = 3, y = 1.12.
Surface SuitSprite(int w, int h, int suit, const Rgba& color, bool shaded) {
    Surface s = NewSurface(w, h);
    Context c = NewContext(s);
    const double size = std::min(w, h) * (shaded ? 0.94 : 1.0);
    DrawSuit(c.get(), suit, (w - size) / 2, (h - size) / 2 - (shaded ? size * 0.02 : 0), size,
             color, shaded);
    return s;
}

// Draws the king's emblem around the centre line `cx`, starting near `top`. Its measures are fixed
// pixels, about 65 wide and reaching 37 below `top`, so it does not follow the panel's size; a
// small figure box would leave too little room.
void Crown(cairo_t* cr, double cx, double top, const Rgba& gold, const Rgba& jewel) {
    const double base = top + 30;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 27, base);
    cairo_line_to(cr, cx - 29, top + 8);
    cairo_line_to(cr, cx - 15, top + 19);
    cairo_line_to(cr, cx, top + 2);
    cairo_line_to(cr, cx + 15, top + 19);
    cairo_line_to(cr, cx + 29, top + 8);
    cairo_line_to(cr, cx + 27, base);
    cairo_close_path(cr);
    SetColor(cr, gold);
    cairo_fill_preserve(cr);
    SetColor(cr, gold.Mix(Rgba{0, 0, 0, 1}, 0.45));
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    // The three offsets repeat the spike tips of the outline above, so moving a spike means moving
    // its ball too.
    for (auto [dx, dy] : {std::pair{-29.0, 8.0}, {0.0, 2.0}, {29.0, 8.0}}) {
        cairo_arc(cr, cx + dx, top + dy, 3.3, 0, 2 * M_PI);
        SetColor(cr, gold);
        cairo_fill_preserve(cr);
        SetColor(cr, gold.Mix(Rgba{0, 0, 0, 1}, 0.45));
        cairo_stroke(cr);
    }
    // The band is drawn after the spikes and starts 1 pixel above their base, hiding the lower
    // outline.
    RoundedRect(cr, cx - 29, base - 1, 58, 8, 2);
    SetColor(cr, gold.Mix(Rgba{0, 0, 0, 1}, 0.12));
    cairo_fill_preserve(cr);
    SetColor(cr, gold.Mix(Rgba{0, 0, 0, 1}, 0.45));
    cairo_stroke(cr);
    for (double dx : {-16.0, 0.0, 16.0}) {
        // base + 3 is the middle of the band, which runs from base - 1 to base + 7.
        cairo_arc(cr, cx + dx, base + 3, 2.2, 0, 2 * M_PI);
        SetColor(cr, jewel);
        cairo_fill(cr);
    }
}

// Draws the queen's emblem in fixed pixels, like the crown but slightly smaller: it ends 33 below
// `top`. The outline is three curves meeting at cx - 9 and cx + 9, mirrored about the centre, so a
// change to one side needs the same change on the other.
void Tiara(cairo_t* cr, double cx, double top, const Rgba& gold, const Rgba& jewel) {
    const double base = top + 28;
    const Rgba line = gold.Mix(Rgba{0, 0, 0, 1}, 0.45);
    // The width stays set in the context, so the outline, the pearls and the band all use it.
    cairo_set_line_width(cr, 1.1);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 26, base);
    cairo_curve_to(cr, cx - 26, top + 14, cx - 12, top + 12, cx - 9, top + 18);
    cairo_curve_to(cr, cx - 8, top + 6, cx + 8, top + 6, cx + 9, top + 18);
    cairo_curve_to(cr, cx + 12, top + 12, cx + 26, top + 14, cx + 26, base);
    cairo_close_path(cr);
    SetColor(cr, gold);
    cairo_fill_preserve(cr);
    SetColor(cr, line);
    cairo_stroke(cr);
    // Each entry is an offset and a radius: a larger pearl over the middle arch and two smaller
    // ones lower down at the sides.
    for (auto [dx, dy, r] : {std::tuple{0.0, 4.0, 3.6}, {-20.0, 12.0, 2.6}, {20.0, 12.0, 2.6}}) {
        cairo_arc(cr, cx + dx, top + dy, r, 0, 2 * M_PI);
        SetColor(cr, Rgba{0.98, 0.97, 0.93, 1});
        cairo_fill_preserve(cr);
        SetColor(cr, line);
        cairo_stroke(cr);
    }
    cairo_arc(cr, cx, top + 19, 3.2, 0, 2 * M_PI);
    SetColor(cr, jewel);
    cairo_fill(cr);
    RoundedRect(cr, cx - 27, base - 1, 54, 6, 2);
    SetColor(cr, gold.Mix(Rgba{0, 0, 0, 1}, 0.12));
    cairo_fill_preserve(cr);
    SetColor(cr, line);
    cairo_stroke(cr);
}

// The jack's emblem: a three-petal lily on a short band.
void Lily(cairo_t* cr, double cx, double top, const Rgba& gold, const Rgba& jewel) {
    const Rgba line = gold.Mix(Rgba{0, 0, 0, 1}, 0.45);
    cairo_set_line_width(cr, 1.1);
    cairo_new_path(cr);
    cairo_move_to(cr, cx, top + 1);
    cairo_curve_to(cr, cx + 9, top + 10, cx + 8, top + 20, cx, top + 25);
    cairo_curve_to(cr, cx - 8, top + 20, cx - 9, top + 10, cx, top + 1);
    cairo_close_path(cr);
    // One petal is described once and mirrored by the sign of `side`. The petals join the central
    // one in a single path, so one fill and one stroke finish all three.
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, cx + side * 3, top + 24);
        cairo_curve_to(cr, cx + side * 10, top + 22, cx + side * 24, top + 20, cx + side * 22,
                       top + 8);
        cairo_curve_to(cr, cx + side * 19, top + 14, cx + side * 13, top + 16, cx + side * 6,
                       top + 14);
        cairo_curve_to(cr, cx + side * 9, top + 19, cx + side * 6, top + 22, cx + side * 3,
                       top + 24);
        cairo_close_path(cr);
    }
    SetColor(cr, gold);
    cairo_fill_preserve(cr);
    SetColor(cr, line);
    cairo_stroke(cr);
    // Drawn after the petals to cover their feet at top + 24; the dot that follows sits at its
    // middle, 3 pixels lower.
    RoundedRect(cr, cx - 16, top + 24, 32, 6, 2);
    SetColor(cr, gold.Mix(Rgba{0, 0, 0, 1}, 0.12));
    cairo_fill_preserve(cr);
    SetColor(cr, line);
    cairo_stroke(cr);
    cairo_arc(cr, cx, top + 27, 1.8, 0, 2 * M_PI);
    SetColor(cr, jewel);
    cairo_fill(cr);
}

// A framed court panel: emblem, monogram, a rule with the suit; `suit` 0 is
// the colour-only fallback used when a suit's own figure is missing.
// A curl in a panel corner: two quarter arcs and a dot, turned by `quarter`.
void CornerScroll(cairo_t* cr, double x, double y, int quarter, const Rgba& ink) {
    // Saving and restoring confines the move, the turn, the colour and the line width to this
    // curl, so the caller's settings survive.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Quarter 0 suits the top-left corner, and each step turns clockwise. With quarter 1 the
    // curl's ends at (0, 22) and (22, 0) go to (-22, 0) and (0, 22), running left and down from a
    // top-right corner.
    cairo_rotate(cr, quarter * M_PI / 2);
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, ink);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 22);
    cairo_curve_to(cr, 0, 8, 8, 0, 22, 0);
    cairo_stroke(cr);
    cairo_new_path(cr);
    // Three quarters of a circle, from the left side round to the bottom.
    cairo_arc(cr, 9, 9, 5, M_PI, 2.5 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, 9, 9, 1.8, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A framed court panel: emblem, monogram, a rule with the suit; `suit` 0 is
// the colour-only fallback used when a suit's own figure is missing.
Surface CourtSprite(const Box& box, int rank, int suit, const Rgba& color, const Style& st) {
    Surface s = NewSurface(box.w, box.h);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    const double w = box.w, h = box.h, cx = w / 2;
    // Two names change the drawing. Any other value, "classic" and "night" included, takes the
    // same path, so those differ through the recipe's colours alone.
    const bool bold = st.court_style == "bold";
    const bool ornate = st.court_style == "ornate";
    // In the bold style the panel is the suit's colour and the ink is paper.
    const Rgba ink = bold ? st.paper : color;
    const Rgba trim = bold ? st.paper.WithAlpha(0.85) : st.gold;
    RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, 9);
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, h);
    // The panel darkens or deepens downwards: in bold from the suit's colour with a little white
    // to the same colour with black, otherwise from 6% to 16% of the suit's colour in the panel
    // tint.
    Rgba tint = bold ? color.Mix(Rgba{1, 1, 1, 1}, 0.08) : st.court_bg.Mix(color, 0.06);
    cairo_pattern_add_color_stop_rgba(bg, 0, tint.r, tint.g, tint.b, 1);
    Rgba low = bold ? color.Mix(Rgba{0, 0, 0, 1}, 0.18) : st.court_bg.Mix(color, 0.16);
    cairo_pattern_add_color_stop_rgba(bg, 1, low.r, low.g, low.b, 1);
    cairo_set_source(cr, bg);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(bg);
    // Faint lattice inside the frame (finer in the ornate style).
    cairo_save(cr);
    cairo_clip_preserve(cr);
    SetColor(cr, ink.WithAlpha(bold ? 0.1 : 0.07));
    cairo_set_line_width(cr, 1);
    const double step = ornate ? 7 : 11;
    // The lines run at 45 degrees from the top edge to the bottom, so they must start a full
    // height to the left for the lower left part to be covered. With h = 90 the first goes from
    // (-90, 0) to the bottom-left corner. The clip removes what falls outside.
    for (double d = -h; d < w + h; d += step) {
        cairo_move_to(cr, d, 0);
        cairo_line_to(cr, d + h, h);
        cairo_move_to(cr, d + h, 0);
        cairo_line_to(cr, d, h);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    SetColor(cr, bold ? color.Mix(Rgba{0, 0, 0, 1}, 0.35) : color);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    RoundedRect(cr, 6, 6, w - 12, h - 12, 6);
    SetColor(cr, trim);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    // The additional frame lies 3 pixels inside the trim line, and the scrolls start 2 pixels
    // further in. Their quarter numbers follow the corners clockwise from the top left.
    if (ornate) {
        RoundedRect(cr, 9, 9, w - 18, h - 18, 4);
        SetColor(cr, color.WithAlpha(0.55));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        CornerScroll(cr, 11, 11, 0, st.gold);
        CornerScroll(cr, w - 11, 11, 1, st.gold);
        CornerScroll(cr, w - 11, h - 11, 2, st.gold);
        CornerScroll(cr, 11, h - 11, 3, st.gold);
    }

    const Rgba jewel = bold ? st.paper : color;
    // On the solid bold panel the emblem is paper-coloured, and the calls below pass the suit's
    // colour for its stones so that they show up against it.
    const Rgba metal = bold ? st.paper : st.gold;
    // Ranks count from 1 here, so 11 to 13 are the court cards. Any value but 13 or 12 is drawn as
    // a jack, and the letter below follows the same rule, which keeps emblem and letter matched.
    if (rank == 13) {
        Crown(cr, cx, 12, metal, bold ? color : jewel);
    } else if (rank == 12) {
        Tiara(cr, cx, 13, metal, bold ? color : jewel);
    } else {
        Lily(cr, cx, 12, metal, bold ? color : jewel);
    }
    const char* letter = rank == 13 ? "K" : rank == 12 ? "Q" : "J";
    // A gold offset shadow reads as engraving and stays crisp when the card is small.
    const Rgba shadow = bold ? color.Mix(Rgba{0, 0, 0, 1}, 0.45) : st.gold;
    // The letter's place and size are fractions of the box, while the emblem above and the rule
    // below keep fixed pixel sizes. The shadow copy goes first, 1.6 pixels right and down, so the
    // letter covers most of it.
    DrawFittedText(cr, letter, st.court_font.c_str(), true, cx + 1.6, h * 0.575 + 1.6, w * 0.62,
                   h * 0.42, shadow);
    DrawFittedText(cr, letter, st.court_font.c_str(), true, cx, h * 0.575, w * 0.62, h * 0.42, ink);
    // The rule under the monogram, broken by the suit (or a plain lozenge).
    const double rule_y = h - 24;
    SetColor(cr, trim);
    cairo_set_line_width(cr, 1.3);
    // Two strokes leave a gap of 26 pixels in the middle. The 18 pixel suit fits with 4 to spare
    // on either side, the 14 pixel lozenge with 6.
    cairo_move_to(cr, cx - 44, rule_y);
    cairo_line_to(cr, cx - 13, rule_y);
    cairo_move_to(cr, cx + 13, rule_y);
    cairo_line_to(cr, cx + 44, rule_y);
    cairo_stroke(cr);
    if (suit >= 1) {
        DrawSuit(cr, suit, cx - 9, rule_y - 9, 18, ink, false);
        // The ornate style already has scrolls in these corners. Elsewhere the small suits are 12
        // wide at x = 12 and x = w - 24, which leaves 12 pixels to the edge on both sides.
        if (!ornate) {
            for (auto [x, y] : {std::pair{12.0, 12.0}, {w - 24, 12.0}}) {
                DrawSuit(cr, suit, x, y, 12, ink, false);
            }
        }
    } else {
        // Shape 4 is the diamond, used here as a neutral ornament in the trim colour, so the
        // fallback does not claim a suit.
        DrawSuit(cr, 4, cx - 7, rule_y - 7, 14, trim, false);
    }
    return s;
}

// Draws the blank card the other sprites are laid over. The outline is inset by half its 1.5 pixel
// stroke, so the line's outer side meets the picture's edge exactly instead of being cut. Any
// pattern name but "linen" gives plain paper.
Surface BaseFace(int w, int h, const Style& st) {
    Surface s = NewSurface(w, h);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    RoundedRect(cr, 0.75, 0.75, w - 1.5, h - 1.5, st.radius);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, st.paper.r, st.paper.g, st.paper.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, st.paper_edge.r, st.paper_edge.g, st.paper_edge.b, 1);
    cairo_set_source(cr, p);
    // Keeps the outline for the border stroke, which follows once the gradient is released.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, st.border);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    if (st.paper_pattern == "linen") {
        RoundedRect(cr, 2, 2, w - 4, h - 4, st.radius - 1);
        // The path is not part of what cairo_save stores, so the shape built just before is still
        // there for the clip. The restore further down lifts the clip again.
        cairo_save(cr);
        cairo_clip(cr);
        SetColor(cr, st.border.WithAlpha(0.09));
        cairo_set_line_width(cr, 0.6);
        // One thread every 3 pixels, so 34 upright ones on a card 100 wide. Both directions are
        // stroked together as one path, so the crossings come out no darker than the threads.
        for (double x = 0; x < w; x += 3) {
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x, h);
        }
        for (double y = 0; y < h; y += 3) {
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, w, y);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
        // A thin printed border inside the edge, as old decks have.
        RoundedRect(cr, 4.5, 4.5, w - 9, h - 9, st.radius - 3);
        SetColor(cr, st.border.WithAlpha(0.55));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    // Comes last because it works on the finished pixels, weave and border included.
    AddGrain(s, 0.008, 7);
    return s;
}

// An image child placed by its top-left corner in card pixels; the template
// rect is y-up from the card's top-left anchor.
nlohmann::json ImageChild(const char* name, const Box& box, const std::string& sprite) {
    // White leaves a sprite's own colours unchanged where the colour is used as a tint. The sprite
    // key is added only for a non-empty path, so the images to be filled later carry no such key
    // at all.
    nlohmann::json image{{"type", "Image"}, {"color", "#FFFFFFFF"}};
    if (!sprite.empty()) image["sprite"] = sprite;
    // Equal minimum and maximum anchors pin the child to the corner at a fixed size. Since the
    // layout counts y downwards, its sign is flipped: a box at (8, 10) gets the position (8, -10).
    return {{"name", name},
            {"rect",
             {{"anchor_min", {0, 1}},
              {"anchor_max", {0, 1}},
              {"pivot", {0, 1}},
              {"position", {box.x, -box.y}},
              {"size", {box.w, box.h}}}},
            {"components", nlohmann::json::array({image})}};
}

// The face templates the face builder instantiates: the blank face and the
// three images it fills ("number", "suit_1", "suit_2"), all sized by the layout.
void WriteFaceTemplate(const std::string& path, const char* name, const std::string& textures,
                       int cw, int ch, const Box& number, const Box& small, const Box& centre) {
    // The background covers the card from its corner, expressed as a box so it can go through the
    // same helper as the others.
    const Box whole{0, 0, cw, ch};
    // The root is centred on its anchor, while the children hang from its top-left corner; the two
    // conventions agree because the root has the card's own size. Only the background names a
    // sprite here.
    nlohmann::json root{{"name", name},
                        {"rect",
                         {{"anchor_min", {0.5, 0.5}},
                          {"anchor_max", {0.5, 0.5}},
                          {"pivot", {0.5, 0.5}},
                          {"position", {0, 0}},
                          {"size", {cw, ch}}}},
                        {"children",
                         {ImageChild("background", whole, textures + "/poker_front.png"),
                          ImageChild("number", number, ""), ImageChild("suit_1", small, ""),
                          ImageChild("suit_2", centre, "")}}};
    std::ofstream(path) << nlohmann::json{{"root", root}}.dump(2) << "\n";
}

// Places a sprite with its top-left corner at (x, y), unscaled and blended over what is there.
// Sprites must therefore already have the size of their boxes.
void Blit(cairo_t* cr, const Surface& sprite, double x, double y) {
    cairo_set_source_surface(cr, sprite.get(), x, y);
    cairo_paint(cr);
}

}  // namespace

// Builds one card from the PNGs in `dir`. `card` must be 1 to 52, thirteen to a suit: 26 gives
// suit 1 and rank index 12, the king of hearts, and so loads red_poker_13.png, Heart_s.png and
// Heart_k.png. The file names must match those MakeFaces writes.
Surface ComposeFace(const std::string& dir, const nlohmann::json& layout, int card) {
    const int s = (card - 1) / 13;
    const int r = (card - 1) % 13;
    const bool red = s == 1 || s == 3;
    const Box number = BoxOf(layout, "number");
    const Box small = BoxOf(layout, "suit_1");
    const Box large = BoxOf(layout, "suit_2");
    const Box figure = BoxOf(layout, "figure");
    Surface base = ReadPng(dir + "/poker_front.png");
    // The result takes its size from the blank face on disk, not from the layout's card entry.
    const int w = cairo_image_surface_get_width(base.get());
    const int h = cairo_image_surface_get_height(base.get());
    Surface out = NewSurface(w, h);
    Context c = NewContext(out);
    Blit(c.get(), base, 0, 0);
    Blit(c.get(),
         ReadPng(dir + "/" + (red ? "red" : "black") + "_poker_" + std::to_string(r + 1) + ".png"),
         number.x, number.y);
    Blit(c.get(), ReadPng(dir + "/" + kSuitNames[s] + "_s.png"), small.x, small.y);
    // Rank indexes 10 to 12 are jack, queen and king, which use the figure and its own box; the
    // rest get the large suit.
    if (r >= 10) {
        const char* col = r == 10 ? "j" : r == 11 ? "q" : "k";
        Blit(c.get(), ReadPng(dir + "/" + kSuitNames[s] + "_" + col + ".png"), figure.x, figure.y);
    } else {
        Blit(c.get(), ReadPng(dir + "/" + kSuitNames[s] + ".png"), large.x, large.y);
    }
    return out;
}

// Writes the whole set into `out`. "colors", "layout" and "textures_path" are required and throw
// when missing; fonts, radius and styles fall back to the values given here. The sprites come
// first, then the layout and templates, and the preview last, because it reads the sprites back.
void MakeFaces(const nlohmann::json& recipe, const std::string& out) {
    const auto& colors = recipe.at("colors");
    // The values go in by position and must follow the order of the fields in Style.
    Style st{ColorOf(colors, "paper", "#fbf8f1"),
             ColorOf(colors, "paper_edge", "#efe9dc"),
             ColorOf(colors, "border", "#b8b0a2"),
             ColorOf(colors, "red", "#c8102e"),
             ColorOf(colors, "black", "#1b1d22"),
             ColorOf(colors, "gold", "#c9a227"),
             ColorOf(colors, "court_bg", "#f6efdf"),
             recipe.value("rank_font", "DejaVu Sans"),
             recipe.value("court_font", "DejaVu Serif"),
             recipe.value("corner_radius", 11.0),
             recipe.value("court_style", "classic"),
             recipe.value("paper_pattern", "plain"),
             recipe.value("rank_bold", true)};
    const auto& layout = recipe.at("layout");
    const auto& card = layout.at("card");
    const int cw = card.at(0).get<int>(), ch = card.at(1).get<int>();
    // All four boxes are read before the first file is written, so a bad one stops the run with
    // nothing half done.
    const Box number = BoxOf(layout, "number");
    const Box small = BoxOf(layout, "suit_1");
    const Box large = BoxOf(layout, "suit_2");
    const Box figure = BoxOf(layout, "figure");

    WritePng(BaseFace(cw, ch, st), out + "/poker_front.png");
    // A rank glyph depends on the colour but not on the suit, so 26 pictures serve all 52 cards.
    for (int r = 0; r < 13; ++r) {
        const std::string n = std::to_string(r + 1);
        WritePng(RankSprite(number, kRanks[r], st, st.black), out + "/black_poker_" + n + ".png");
        WritePng(RankSprite(number, kRanks[r], st, st.red), out + "/red_poker_" + n + ".png");
    }
    for (int s = 0; s < 4; ++s) {
        const Rgba color = (s == 1 || s == 3) ? st.red : st.black;
        const std::string name = kSuitNames[s];
        // The corner suit is flat and carries "_s" in its name; the large one is shaded and has
        // the bare suit name.
        WritePng(SuitSprite(small.w, small.h, s + 1, color, false), out + "/" + name + "_s.png");
        WritePng(SuitSprite(large.w, large.h, s + 1, color, true), out + "/" + name + ".png");
        for (int rank = 11; rank <= 13; ++rank) {
            const char* col = rank == 11 ? "j" : rank == 12 ? "q" : "k";
            WritePng(CourtSprite(figure, rank, s + 1, color, st),
                     out + "/" + name + "_" + col + ".png");
        }
    }
    // Suit 0 selects the version without a suit, one for each rank and colour: six pictures named
    // by colour instead of by suit.
    for (int rank = 11; rank <= 13; ++rank) {
        const char* col = rank == 11 ? "j" : rank == 12 ? "q" : "k";
        WritePng(CourtSprite(figure, rank, 0, st.black, st),
                 out + "/black_" + std::string(col) + ".png");
        WritePng(CourtSprite(figure, rank, 0, st.red, st),
                 out + "/red_" + std::string(col) + ".png");
    }
    // Where each image of the face templates goes (pixels of the card, origin
    // top-left), and the two templates built from it.
    std::ofstream(out + "/face_layout.json") << layout.dump(2) << "\n";
    const std::string textures = recipe.at("textures_path").get<std::string>();
    // The two templates differ in the third image's box alone: the large suit's for number cards,
    // the figure's for court cards.
    WriteFaceTemplate(out + "/poker_normal.prefab", "poker_normal", textures, cw, ch, number, small,
                      large);
    WriteFaceTemplate(out + "/poker_special.prefab", "poker_special", textures, cw, ch, number,
                      small, figure);

    // Preview for the theme screen: three cards fanned out, all of each card
    // inside the picture.
    const int tw = 300, th = 260;
    Surface thumb = NewSurface(tw, th);
    Context tc = NewContext(thumb);
    // The ace of spades, the king of hearts and the queen of diamonds: 51 gives suit 3 and rank
    // index 11.
    const int cards[3] = {1, 26, 51};
    const double angles[3] = {-12, 0, 12};
    for (int i = 0; i < 3; ++i) {
        Surface face = ComposeFace(out, layout, cards[i]);
        cairo_save(tc.get());
        // Each card turns about the middle of its bottom edge, because the face is later placed at
        // (-cw / 2, -ch). Those pivots lie at x = 106, 150 and 194, all at y = 226, and later
        // cards overlap earlier ones.
        cairo_translate(tc.get(), tw / 2.0 + (i - 1) * 44, th - 34);
        cairo_rotate(tc.get(), angles[i] * M_PI / 180);
        // A fixed scale, not derived from the card's size, so a larger card in the layout may no
        // longer fit the picture.
        cairo_scale(tc.get(), 0.78, 0.78);
        // The shadow has the card's own shape, moved 2 right and 4 down in unscaled card pixels,
        // and is filled before the face so that only its edge shows.
        RoundedRect(tc.get(), -cw / 2.0 + 2, -ch + 4.0, cw, ch, st.radius);
        SetColor(tc.get(), Rgba{0, 0, 0, 0.25});
        cairo_fill(tc.get());
        cairo_set_source_surface(tc.get(), face.get(), -cw / 2.0, -ch);
        cairo_paint(tc.get());
        cairo_restore(tc.get());
    }
    WritePng(thumb, out + "/poker_front_thumbnail.png");
}

}  // namespace velmora::artgen
