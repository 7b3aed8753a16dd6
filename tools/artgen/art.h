#pragma once
// Shared drawing helpers of the art generator (cairo). Everything is drawn
// from code and recipe numbers; no picture is copied in.

#include <cairo.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::artgen {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    Rgba Mix(const Rgba& o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
    Rgba WithAlpha(double alpha) const { return {r, g, b, alpha}; }
};

// "#rrggbb" or "#rrggbbaa"; throws std::runtime_error on anything else.
Rgba ParseColor(std::string_view text);
// A colour member of a recipe object, or the fallback when absent.
Rgba ColorOf(const nlohmann::json& object, const char* name, const char* fallback);

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

Surface NewSurface(int width, int height);
Context NewContext(const Surface& surface);
// Throws std::runtime_error when the file cannot be written.
void WritePng(const Surface& surface, const std::string& path);
Surface ReadPng(const std::string& path);

// A nine-slice sidecar ("<name>.sprite.json") with the border in pixels.
void WriteBorder(const std::string& path, int l, int b, int r, int t);

void SetColor(cairo_t* cr, const Rgba& c);
// A nine-slice sidecar "<name>.sprite.json": {"border": [left, bottom, right, top]}.
void WriteBorder(const std::string& path, int l, int b, int r, int t);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// Suits are drawn in a unit box (0..1 both ways, y down); suit 1 spade,
// 2 heart, 3 club, 4 diamond.
void SuitPath(cairo_t* cr, int suit, double x, double y, double size);
// A filled suit with a soft top light and a faint shadow below it.
void DrawSuit(cairo_t* cr, int suit, double x, double y, double size, const Rgba& color,
              bool shaded);

// Text centred on (cx, cy) by its ink extents, scaled to fit max_w x max_h.
void DrawFittedText(cairo_t* cr, std::string_view text, const char* family, bool bold, double cx,
                    double cy, double max_w, double max_h, const Rgba& fill,
                    const Rgba* outline = nullptr, double outline_width = 0);

// Deterministic fine grain (felt, paper): adds +-amount to every pixel's RGB.
void AddGrain(const Surface& surface, double amount, unsigned seed);

// Sub-commands; each reads its recipe and writes PNGs (and sidecars) to `out`.
void MakeFaces(const nlohmann::json& recipe, const std::string& out_dir);
void MakeBack(const nlohmann::json& recipe, const std::string& out_png);
void MakeTable(const nlohmann::json& recipe, const std::string& portrait,
               const std::string& landscape, const std::string& thumbnail);
void MakeUi(const nlohmann::json& recipe, const std::string& out_dir);
// The play screen's own pieces: bar plates, badge, hint glows and arrow, the
// magic's burst and orb, notice and goal pieces, mission/puzzle/video icons.
void MakePlayScreen(const nlohmann::json& recipe, const std::string& out_dir);
void MakeDialogs(const nlohmann::json& recipe, const std::string& out_dir);
// The level-completed screen: panels, plates, row icons, tag, trophy, title
// pieces and sparks.
void MakeCompleted(const nlohmann::json& recipe, const std::string& out_dir);
// The ads stand-in's creatives and widgets and the waiting popup's spinner.
void MakeAds(const nlohmann::json& recipe, const std::string& out_dir);
// A skin's preview: its table thumbnail with its back and an ace of its faces.
void MakeSkinThumbnail(const std::string& faces_dir, const std::string& back_png,
                       const std::string& table_thumbnail_png, const std::string& out_png);
void MakeSheet(const std::string& faces_dir, const std::string& back_png,
               const std::string& table_png, const std::string& out_png,
               const std::string& out_half_png, const std::string& ui_dir);

// A win-flight path file from a parametric shape.
void MakePath(const nlohmann::json& recipe, const std::string& out_txt);
// Every face set (a row of cards each), card back and table on one sheet.
void MakeThemeSheet(const std::vector<std::string>& faces_dirs,
                    const std::vector<std::string>& backs, const std::vector<std::string>& tables,
                    const std::string& out_png);

// One composed face as the game's face builder lays it out (base, rank,
// small suit, centre), for previews. `faces_dir` holds the face sprites.
Surface ComposeFace(const std::string& faces_dir, const nlohmann::json& layout, int card);

}  // namespace velmora::artgen
