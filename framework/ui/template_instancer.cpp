/*
 * Finds a template's text by name and has a TemplateLibrary build the object tree from it. One
 * resolver serves both the outer lookup here and the library's own requests, so a replaced source
 * applies to nested templates as well, while sprites still come from SpriteHelper.
 */
#include "framework/ui/template_instancer.h"

#include "engine/assets/asset.h"
#include "engine/base/log.h"
#include "engine/render/image_pixels.h"
#include "engine/templates/template_library.h"
#include "framework/assets/loader_helper.h"
#include "framework/assets/sprite_helper.h"

namespace Halcyra::UI {

namespace {

TemplateInstancer::Source& CustomSource() {
    static TemplateInstancer::Source source;
    return source;
}

bool BundleTemplate(std::string_view name, std::string& json_text) {
    auto asset = Helpers::LoaderHelper::GetAssetByBroad<engine::TemplateAsset>(name);
    if (!asset) return false;
    // Copied into the caller's string because the hold on the asset ends when this function
    // returns.
    json_text = std::string(asset->Text());
    return true;
}

class LoaderResolver : public engine::AssetResolver {
public:
    std::shared_ptr<const engine::Sprite> FindSprite(std::string_view name) override {
        return Helpers::SpriteHelper::GetSprite(name);
    }
    bool FindTemplate(std::string_view name, std::string& json_text) override {
        const auto& custom = CustomSource();
        // A custom source replaces the bundles entirely: when it returns false, the bundles are
        // not tried as a fallback.
        return custom ? custom(name, json_text) : BundleTemplate(name, json_text);
    }
};

}  // namespace

engine::Object* TemplateInstancer::Instantiate(std::string_view name, engine::Object* parent) {
    LoaderResolver resolver;
    std::string json_text;
    if (!resolver.FindTemplate(name, json_text)) {
        engine::Log::Error("Template \"" + std::string(name) +
                           "\" not found in the loaded bundles");
        return nullptr;
    }
    // The library works through a pointer to the local resolver, which is declared first and so
    // outlives it.
    engine::TemplateLibrary library(&resolver);
    return library.InstantiateText(json_text, name, parent);
}

void TemplateInstancer::SetSource(Source source) {
    CustomSource() = std::move(source);
}

}  // namespace Halcyra::UI
