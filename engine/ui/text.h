#pragma once
// Text: a string laid out in its rectangle through the renderer's text cache.
//
// Sizes are in canvas units; the text is rendered at the output's pixel size
// (size x canvas scale) so it stays crisp on any window. The layout is asked
// for again only when the string, the style or the box changes.

#include <memory>
#include <string>

#include "engine/render/text_cache.h"
#include "engine/ui/graphic.h"

namespace engine {

class Text : public Graphic {
public:
    std::string text;
    std::string font = "DejaVuSans";
    int font_size = 32;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float line_spacing = 1;
    bool rich_text = true;
    bool best_fit = false;
    int min_size = 10, max_size = 40;
    // Effects drawn behind the text; a label's gray look switches them.
    bool outline_enabled = false;
    Color outline_color{0, 0, 0, 0.5f};
    float outline_width = 1;  // canvas units
    bool shadow_enabled = false;
    Color shadow_color{0, 0, 0, 0.5f};
    Vec2 shadow_offset{1, -1};  // canvas units
    // A key for the localization layer (kept from templates; the engine does
    // not translate).
    std::string localization_key;

    Text() { raycast_target = false; }
    void SetText(std::string value) { text = std::move(value); }
    void Paint(PaintContext& context) override;
    // The last layout (null before the first paint); tests and fitters read it.
    const TextLayout* LastLayout() const { return layout_.get(); }
    // The size the text wants at the given width (canvas units), for layout.
    Vec2 PreferredSize(Renderer& renderer, float width, float pixel_scale);

private:
    std::shared_ptr<const TextLayout> layout_;
};

}  // namespace engine
