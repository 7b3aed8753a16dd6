#pragma once
// TextCache: lays out strings and keeps their rendered runs as textures.
//
// A text is laid out once per distinct (string, style, box) and the result is
// shared; each run of one font and colour on a line is rendered once per
// (font, pixel size, outline, string) and shared by every layout that uses it.
// Nothing is re-rendered while a text is unchanged. Entries nobody holds are
// dropped by Sweep() after a few idle sweeps.
//
// Units: pixels, origin at the top-left of the text box, y down.
// Rich text understands <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name> and
// </color> (red, green, blue, white, black, yellow, orange, grey/gray, cyan,
// magenta); <b> and <i> are dropped; any other tag stays as literal text.

#include <SDL2/SDL_render.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/font_library.h"
#include "engine/render/render_types.h"

namespace engine {

// Where the block of lines sits in its box.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct TextStyle {
    std::string font;
    int size = 32;  // pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float line_spacing = 1;
    bool rich_text = true;
    bool best_fit = false;
    int min_size = 10, max_size = 40;  // pixels, best fit only
    int outline = 0;                   // outline width in pixels; 0 = none
};

// A rendered string; the texture is white (colour comes from the draw).
struct RunTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::weak_ptr<SDL_Renderer*> owner;  // expired once the renderer is gone
    ~RunTexture();
};

struct TextRun {
    std::shared_ptr<RunTexture> fill;
    std::shared_ptr<RunTexture> outline;  // null without an outline
    float x = 0, y = 0;                   // top-left of the fill texture
    float outline_offset = 0;             // outline texture starts this much up-left
    Rgba color;                           // from rich text; white without a tag
    bool has_color = false;               // true when a tag set the colour
};

struct TextLayout {
    std::vector<TextRun> runs;
    float width = 0, height = 0;  // of the laid-out block
    int used_size = 0;            // after best fit
    int line_count = 0;
};

// The rich-text spans of a string; exposed for tests.
struct TextSpan {
    std::string text;
    Rgba color;
    bool has_color = false;
};
std::vector<TextSpan> ParseRichText(const std::string& text, bool rich);

class TextCache {
public:
    TextCache(SDL_Renderer* renderer, FontLibrary& fonts);
    ~TextCache();

    std::shared_ptr<const TextLayout> Layout(const std::string& text, const TextStyle& style,
                                             float box_width, float box_height);
    // Drops entries that nobody else holds and that were idle for a few sweeps.
    void Sweep();
    // After the render device lost every texture's texels: each run is drawn
    // again into its own texture, so layouts and draw lists that hold the
    // textures stay valid.
    void Restore();
    std::size_t RunTextureCount() const { return runs_.size(); }
    std::size_t LayoutCount() const { return layouts_.size(); }
    std::uint64_t RendersDone() const { return renders_; }

private:
    struct Glyph {
        std::uint32_t cp;
        int span;
        std::string font;
        float advance;
    };
    struct Measured {
        std::vector<std::vector<Glyph>> lines;
        std::vector<float> widths;
        float line_height = 0;
        float height = 0;
        float width = 0;
    };
    Measured Measure(const std::vector<TextSpan>& spans, const TextStyle& style, int size,
                     float box_width);
    float Advance(const std::string& font, int size, std::uint32_t cp);
    std::shared_ptr<RunTexture> RunFor(const std::string& font, int size, int outline,
                                       const std::string& utf8);

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    std::shared_ptr<SDL_Renderer*> alive_;
    template <class T>
    struct Entry {
        std::shared_ptr<T> value;
        int idle = 0;
    };
    std::map<std::string, Entry<const TextLayout>> layouts_;
    std::map<std::string, Entry<RunTexture>> runs_;
    std::map<std::tuple<std::string, int, std::uint32_t>, float> advances_;
    std::uint64_t renders_ = 0;
    std::string key_;  // scratch for Layout's lookup key
};

}  // namespace engine
