// Card back and table background.
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "art.h"

namespace velmora::artgen {

// Paints from the outside in: card edge, gradient field, clipped pattern, gold rule, medallion,
// suits, star. Each layer covers the one before, so the order matters. The recipe must hold
// "colors" and a two-number "size", while the corner radius and the pattern fall back to defaults.
void MakeBack(const nlohmann::json& recipe, const std::string& out_png) {
    const auto& colors = recipe.at("colors");
    const Rgba base = ColorOf(colors, "base", "#1e3f7d");
    const Rgba deep = ColorOf(colors, "deep", "#0e2350");
    const Rgba frame = ColorOf(colors, "frame", "#f5f1e6");
    const Rgba pattern = ColorOf(colors, "pattern", "#3561ad");
    const Rgba gold = ColorOf(colors, "gold", "#d6b24a");
    const int w = recipe.at("size").at(0).get<int>();
    const int h = recipe.at("size").at(1).get<int>();
    // The inner outlines derive their corners from this one: at the default 11 the field gets 7
    // and the gold rule 5, so the nested corners stay roughly parallel.
    const double radius = recipe.value("corner_radius", 11.0);

    Surface s = NewSurface(w, h);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // White card edge, then the printed field inside it.
    RoundedRect(cr, 0.75, 0.75, w - 1.5, h - 1.5, radius);
    SetColor(cr, frame);
    cairo_fill_preserve(cr);
    SetColor(cr, frame.Mix(Rgba{0, 0, 0, 1}, 0.3));
    // The path lies 0.75 inside the picture, half of this width, so the stroke's outer side just
    // meets the picture's edge and is not cut off.
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    const double inset = 7;
    RoundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius - 4);
    cairo_pattern_t* g =
        cairo_pattern_create_radial(w / 2.0, h / 2.0, 10, w / 2.0, h / 2.0, h * 0.62);
    cairo_pattern_add_color_stop_rgba(g, 0, base.r, base.g, base.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, deep.r, deep.g, deep.b, 1);
    cairo_set_source(cr, g);
    // The fill keeps the path because the clip below uses the same outline. The gradient can be
    // released right after, since the context holds its own reference.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    // The matching restore lifts the clip again; without the pair, the rule and medallion would
    // also be confined to the field.
    cairo_save(cr);
    cairo_clip(cr);
    // The printed field: lozenges, stripes, dots, waves, checks or rings.
    const std::string kind = recipe.value("pattern", "lozenge");
    // This colour serves every pattern kind, and a branch that wants gold lines sets that colour
    // after filling or stroking its own shapes.
    SetColor(cr, pattern.WithAlpha(0.55));
    if (kind == "stripes") {
        cairo_set_line_width(cr, 4);
        // Each line runs at 45 degrees from (d, 0) to (d + h, h). Starting at -h is needed to
        // cover the lower left: that first line ends at the bottom left corner.
        for (double d = -h; d < w + h; d += 11) {
            cairo_move_to(cr, d, 0);
            cairo_line_to(cr, d + h, h);
        }
        cairo_stroke(cr);
        SetColor(cr, gold.WithAlpha(0.25));
        cairo_set_line_width(cr, 1);
        // The offset of 5.5 is half the spacing of 11, which puts a thin gold line midway between
        // two broad stripes.
        for (double d = -h + 5.5; d < w + h; d += 11) {
            cairo_move_to(cr, d, 0);
            cairo_line_to(cr, d + h, h);
        }
        cairo_stroke(cr);
    } else if (kind == "dots") {
        const double step = 12;
        for (double y = inset; y < h; y += step) {
            // Odd rows move half a step sideways: row 0 has shift 0, row 1 has 1 * 12 / 2 = 6, and
            // row 2 is back at 0.
            const double shift = (static_cast<int>((y - inset) / step) % 2) * step / 2;
            for (double x = inset + shift; x < w; x += step) {
                // Without a new sub-path, cairo_arc would draw a joining line from the end of the
                // previous dot.
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, 2.6, 0, 2 * M_PI);
            }
        }
        cairo_fill(cr);
    } else if (kind == "waves") {
        cairo_set_line_width(cr, 2.2);
        // Rows continue 10 below the picture so that the crests of a wave centred under the bottom
        // edge still show. Each wave is a polyline sampled every 2 pixels.
        for (double y = inset; y < h + 10; y += 9) {
            cairo_move_to(cr, 0, y);
            for (double x = 0; x <= w; x += 2) cairo_line_to(cr, x, y + 3.2 * std::sin(x / 7.0));
        }
        cairo_stroke(cr);
    } else if (kind == "checker") {
        const double step = 10;
        for (double y = inset; y < h; y += step) {
            for (double x = inset; x < w; x += step) {
                // A square is drawn when column plus row is even: column 1 in row 0 gives 1 and
                // stays empty, column 1 in row 1 gives 2 and is filled.
                if ((static_cast<int>((x - inset) / step) + static_cast<int>((y - inset) / step)) %
                        2 ==
                    0) {
                    cairo_rectangle(cr, x, y, step, step);
                }
            }
        }
        cairo_fill(cr);
        // Art-deco fans from the corners.
        SetColor(cr, gold.WithAlpha(0.5));
        cairo_set_line_width(cr, 1.2);
        for (auto [x, y] :
             {std::pair{0.0, 0.0}, {double(w), 0.0}, {0.0, double(h)}, {double(w), double(h)}}) {
            // Full circles of radius 16, 25, 34, 43, 52 and 61 are added around each corner; the
            // clip leaves just the part inside the field.
            for (double r = 16; r < 70; r += 9) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            }
        }
        cairo_stroke(cr);
    } else if (kind == "rings") {
        cairo_set_line_width(cr, 1.6);
        for (double r = 6; r < h; r += 7) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * M_PI);
        }
        cairo_stroke(cr);
    } else {
        // Every kind not named above ends up here, including a misspelt one. Odd rows shift by
        // 6.5, half a step, so the lozenges interlock.
        const double step = 13;
        for (double y = inset; y < h; y += step) {
            for (double x = inset + (static_cast<int>((y - inset) / step) % 2) * step / 2; x < w;
                 x += step) {
                cairo_move_to(cr, x, y - 3.6);
                cairo_line_to(cr, x + 3.6, y);
                cairo_line_to(cr, x, y + 3.6);
                cairo_line_to(cr, x - 3.6, y);
                cairo_close_path(cr);
            }
        }
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // Thin gold rule inside the field.
    RoundedRect(cr, inset + 4, inset + 4, w - 2 * inset - 8, h - 2 * inset - 8, radius - 6);
    SetColor(cr, gold);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Medallion: an oval with the four suits around a star.
    const double cx = w / 2.0, cy = h / 2.0;
    // The scale applies only while the arc is added. Cairo's path survives the restore, so the
    // oval stays 40 wide and 51.2 high in radius while its outline is stroked with an even pen.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1.0, 1.28);
    cairo_arc(cr, 0, 0, 40, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, deep);
    cairo_fill_preserve(cr);
    SetColor(cr, gold);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1.0, 1.28);
    cairo_arc(cr, 0, 0, 35, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, gold.WithAlpha(0.7));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // The four 17-unit boxes mirror each other about the centre: the upper spans 34 to 17 above
    // it, the lower 17 to 34 below, and the side ones 12 to 29 away.
    const double sz = 17;
    DrawSuit(cr, 1, cx - sz / 2, cy - 34, sz, gold, false);
    DrawSuit(cr, 2, cx + 12, cy - sz / 2, sz, gold, false);
    DrawSuit(cr, 3, cx - sz / 2, cy + 34 - sz, sz, gold, false);
    DrawSuit(cr, 4, cx - 12 - sz, cy - sz / 2, sz, gold, false);
    // Starts from an empty path, so nothing left over from the suits joins the star's fill.
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) {
        // Eight corners, 45 degrees apart, begin straight up. Radii alternate between 9 and 3.5,
        // which makes a star of four points.
        const double a = i * M_PI / 4 - M_PI / 2;
        const double r = i % 2 == 0 ? 9 : 3.5;
        if (i == 0) {
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        } else {
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    cairo_close_path(cr);
    SetColor(cr, frame);
    cairo_fill(cr);
    WritePng(s, out_png);
}

namespace {

// Returns a new picture that the caller owns: a radial gradient, faint diagonals, then grain over
// both. The grain goes last so that it affects the weave too.
Surface Felt(int w, int h, const Rgba& centre, const Rgba& edge, double grain, unsigned seed) {
    Surface s = NewSurface(w, h);
    Context c = NewContext(s);
    cairo_t* cr = c.get();
    // The light sits slightly above the middle. The farthest corner is at most 0.55 of the
    // diagonal away, less than this 0.62, so the corners come near the edge colour without quite
    // reaching it.
    const double reach = std::hypot(w, h) * 0.62;
    cairo_pattern_t* g =
        cairo_pattern_create_radial(w / 2.0, h * 0.45, 0, w / 2.0, h * 0.45, reach);
    const Rgba mid = centre.Mix(edge, 0.45);
    cairo_pattern_add_color_stop_rgba(g, 0, centre.r, centre.g, centre.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.55, mid.r, mid.g, mid.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, edge.r, edge.g, edge.b, 1);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // A faint woven pattern gives the cloth a direction without drawing the eye.
    cairo_set_line_width(cr, 1);
    SetColor(cr, Rgba{1, 1, 1, 0.018});
    for (double d = -h; d < w; d += 6) {
        cairo_move_to(cr, d, 0);
        cairo_line_to(cr, d + h, h);
    }
    cairo_stroke(cr);
    AddGrain(s, grain, seed);
    return s;
}

}  // namespace

// All three size entries are looked up before the first picture is written, so a recipe lacking
// one of them throws without leaving partial output. Each picture is drawn at its own size instead
// of being scaled from another.
void MakeTable(const nlohmann::json& recipe, const std::string& portrait,
               const std::string& landscape, const std::string& thumbnail) {
    const auto& colors = recipe.at("colors");
    const Rgba centre = ColorOf(colors, "centre", "#2a7f5a");
    const Rgba edge = ColorOf(colors, "edge", "#0d3a27");
    const double grain = recipe.value("grain", 0.03);
    const auto& p = recipe.at("portrait");
    const auto& l = recipe.at("landscape");
    const auto& t = recipe.at("thumbnail");
    WritePng(Felt(p.at(0).get<int>(), p.at(1).get<int>(), centre, edge, grain, 11), portrait);
    WritePng(Felt(l.at(0).get<int>(), l.at(1).get<int>(), centre, edge, grain, 13), landscape);
    // The theme screen's tile: the felt with rounded corners.
    const int tw = t.at(0).get<int>(), th = t.at(1).get<int>();
    // The tile gets weaker grain, 0.018 at the default 0.03. It is painted through a rounded clip
    // onto a second surface, as Felt itself fills the whole rectangle.
    Surface felt = Felt(tw, th, centre, edge, grain * 0.6, 17);
    Surface thumb = NewSurface(tw, th);
    Context c = NewContext(thumb);
    RoundedRect(c.get(), 0, 0, tw, th, 14);
    cairo_clip(c.get());
    cairo_set_source_surface(c.get(), felt.get(), 0, 0);
    cairo_paint(c.get());
    WritePng(thumb, thumbnail);
}

// Needs the layout file and pictures that the faces, back and table modes produce, so those must
// have run first. The table tile sets the output size.
void MakeSkinThumbnail(const std::string& faces_dir, const std::string& back_png,
                       const std::string& table_thumbnail_png, const std::string& out_png) {
    std::ifstream layout_file(faces_dir + "/face_layout.json");
    if (!layout_file) throw std::runtime_error("cannot read " + faces_dir + "/face_layout.json");
    const auto layout = nlohmann::json::parse(layout_file);
    Surface table = ReadPng(table_thumbnail_png);
    const int w = cairo_image_surface_get_width(table.get());
    const int h = cairo_image_surface_get_height(table.get());
    Surface out = NewSurface(w, h);
    Context c = NewContext(out);
    cairo_t* cr = c.get();
    cairo_set_source_surface(cr, table.get(), 0, 0);
    cairo_paint(cr);
    // A back and an ace leaning on each other: the three parts of the skin at a glance.
    Surface back = ReadPng(back_png);
    Surface face = ComposeFace(faces_dir, layout, 1);
    // Makes the card 62% of the tile's width: a 165-wide back on a 300-wide tile is scaled by 186
    // / 165, about 1.13. The face reuses this scale and the back's dimensions, so both pictures
    // should be equally large.
    const double scale = 0.62 * w / cairo_image_surface_get_width(back.get());
    const double cw = cairo_image_surface_get_width(back.get());
    const double ch = cairo_image_surface_get_height(back.get());
    for (int i = 0; i < 2; ++i) {
        cairo_save(cr);
        // The origin moves to the card's centre before turning and scaling, so the card rotates
        // about its own middle. The back comes first and the face overlaps it.
        cairo_translate(cr, w * (i == 0 ? 0.40 : 0.60), h * 0.56);
        cairo_rotate(cr, (i == 0 ? -10 : 8) * M_PI / 180);
        cairo_scale(cr, scale, scale);
        // The shadow's offset of 3 and 5 is in card units, so it turns and scales with the card.
        // It must be filled before the card covers it.
        RoundedRect(cr, -cw / 2 + 3, -ch / 2 + 5, cw, ch, 11);
        SetColor(cr, Rgba{0, 0, 0, 0.3});
        cairo_fill(cr);
        cairo_set_source_surface(cr, i == 0 ? back.get() : face.get(), -cw / 2, -ch / 2);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    WritePng(out, out_png);
}

}  // namespace velmora::artgen
