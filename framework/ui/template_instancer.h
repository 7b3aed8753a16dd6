#pragma once
// TemplateInstancer: builds an object tree from a screen template found by
// name among the loaded bundles (LoaderHelper::GetAssetByBroad, so
// "vertical/play_scene" finds ".../vertical/play_scene.prefab"), with sprites
// and nested templates resolved the same way.
//
// The source can be replaced (tests hand in template texts directly); the
// default reads the bundles.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/object.h"

namespace Halcyra::UI {

class TemplateInstancer {
public:
    // Fills `json_text` with the template's text; false when there is none.
    using Source = std::function<bool(std::string_view name, std::string& json_text)>;

    // Null (logged) when the template is missing or unreadable.
    static engine::Object* Instantiate(std::string_view name, engine::Object* parent = nullptr);
    // Null restores the bundle lookup.
    static void SetSource(Source source);
};

}  // namespace Halcyra::UI
