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
    const std::string& text = text_;
    void SetText(std::string value) { SceneChanges::Assign(text_, std::move(value)); }
    const std::string& font = font_;
    void SetFont(std::string value) { SceneChanges::Assign(font_, std::move(value)); }
    const int& font_size = font_size_;
    void SetFontSize(int value) { SceneChanges::Assign(font_size_, std::move(value)); }
    const TextAnchor& alignment = alignment_;
    void SetAlignment(TextAnchor value) { SceneChanges::Assign(alignment_, std::move(value)); }
    const bool& wrap = wrap_;
    void SetWrap(bool value) { SceneChanges::Assign(wrap_, std::move(value)); }
    const float& line_spacing = line_spacing_;
    void SetLineSpacing(float value) { SceneChanges::Assign(line_spacing_, std::move(value)); }
    const bool& rich_text = rich_text_;
    void SetRichText(bool value) { SceneChanges::Assign(rich_text_, std::move(value)); }
    const bool& best_fit = best_fit_;
    void SetBestFit(bool value) { SceneChanges::Assign(best_fit_, std::move(value)); }
    const int& min_size = min_size_;
    void SetMinSize(int value) { SceneChanges::Assign(min_size_, std::move(value)); }
    const int& max_size = max_size_;
    void SetMaxSize(int value) { SceneChanges::Assign(max_size_, std::move(value)); }
    // Effects drawn behind the text; a label's gray look switches them.
    const bool& outline_enabled = outline_enabled_;
    void SetOutlineEnabled(bool value) { SceneChanges::Assign(outline_enabled_, std::move(value)); }
    const Color& outline_color = outline_color_;
    void SetOutlineColor(Color value) { SceneChanges::Assign(outline_color_, std::move(value)); }
    const float& outline_width = outline_width_;  // canvas units
    void SetOutlineWidth(float value) { SceneChanges::Assign(outline_width_, std::move(value)); }
    const bool& shadow_enabled = shadow_enabled_;
    void SetShadowEnabled(bool value) { SceneChanges::Assign(shadow_enabled_, std::move(value)); }
    const Color& shadow_color = shadow_color_;
    void SetShadowColor(Color value) { SceneChanges::Assign(shadow_color_, std::move(value)); }
    const Vec2& shadow_offset = shadow_offset_;  // canvas units
    void SetShadowOffset(Vec2 value) { SceneChanges::Assign(shadow_offset_, std::move(value)); }
    // A key for the localization layer (kept from templates; the engine does
    // not translate).
    std::string localization_key;

    Text() { raycast_target = false; }
    void Paint(PaintContext& context) override;
    // The last layout (null before the first paint); tests and fitters read it.
    const TextLayout* LastLayout() const { return layout_.get(); }
    // The size the text wants at the given width (canvas units), for layout.
    Vec2 PreferredSize(Renderer& renderer, float width, float pixel_scale);

private:
    std::shared_ptr<const TextLayout> layout_;
    std::string text_;
    std::string font_ = "DejaVuSans";
    int font_size_ = 32;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
    float line_spacing_ = 1;
    bool rich_text_ = true;
    bool best_fit_ = false;
    int min_size_ = 10;
    int max_size_ = 40;
    bool outline_enabled_ = false;
    Color outline_color_{0, 0, 0, 0.5f};
    float outline_width_ = 1;
    bool shadow_enabled_ = false;
    Color shadow_color_{0, 0, 0, 0.5f};
    Vec2 shadow_offset_{1, -1};
};

}  // namespace engine
