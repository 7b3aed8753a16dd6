/*
 * Makes the widget behaviours available to templates by name and teaches the registry the JSON
 * keys of PanelComplexButton. The key setters run while the template's tree is still being built,
 * so they check the JSON form at once but leave object paths to ResolveLater. Those callbacks find
 * the panel through a handle and do nothing if it has gone. ScrollCenterRect gets its keys from
 * ScrollRect's registration.
 */
#include "screens/widgets/widget_components.h"

#include <nlohmann/json.hpp>

#include "engine/templates/component_registry.h"
#include "framework/core/behaviour_script.h"
#include "screens/widgets/booster_coins_ui.h"
#include "screens/widgets/button_sound.h"
#include "screens/widgets/line_light_script.h"
#include "screens/widgets/panel_complex_button.h"
#include "screens/widgets/scroll_center_rect.h"

namespace {

// Resolves one path of the template into a handle of the entry at `index`
// once the tree exists. The entry is found again by index because the list
// may have grown (and moved) meanwhile.
template <class H>
void ResolveEntry(engine::TemplateContext& ctx, engine::Handle<engine::Component> self,
                  std::size_t index, const nlohmann::json& value,
                  engine::Handle<H> ComplexButtonData::*member) {
    // An absent key arrives here as null and leaves the handle empty without a word; another
    // non-string value, such as a number, is warned about.
    if (!value.is_string()) {
        if (!value.is_null()) ctx.Warn("a \"complexs\" reference is not a path");
        return;
    }
    ctx.ResolveLater(value.get<std::string>(), [self, index, member](engine::Object* target) {
        auto* panel = dynamic_cast<PanelComplexButton*>(self.Get());
        if (!panel || index >= panel->complexs.size()) return;
        // An Object member takes the target itself; the other types take the component of that
        // type found on the target.
        if constexpr (std::is_same_v<H, engine::Object>) {
            panel->complexs[index].*member = target->GetHandle();
        } else {
            panel->complexs[index].*member = engine::Handle<H>(target->GetComponent<H>());
        }
    });
}

engine::Property HighlightProperty() {
    return {[](engine::Component& c, const nlohmann::json& v, engine::TemplateContext& ctx) {
                // Returning false rejects the value and leaves the highlight handle as it was.
                if (!v.is_string()) return false;
                engine::Handle<engine::Component> self(&c);
                ctx.ResolveLater(v.get<std::string>(), [self](engine::Object* target) {
                    if (auto* panel = dynamic_cast<PanelComplexButton*>(self.Get())) {
                        panel->rectTransform = target->GetHandle();
                    }
                });
                return true;
            },
            {}};
}

engine::Property EntriesProperty() {
    return {[](engine::Component& c, const nlohmann::json& v, engine::TemplateContext& ctx) {
                if (!v.is_array()) return false;
                auto& panel = dynamic_cast<PanelComplexButton&>(c);
                engine::Handle<engine::Component> self(&c);
                for (const auto& item : v) {
                    // Skipped items take no slot: an object, a number and another object give two
                    // entries, with indices 0 and 1. A panel's indices therefore count accepted
                    // entries, not positions in the JSON array.
                    if (!item.is_object()) {
                        ctx.Warn("a \"complexs\" entry is not an object; skipped");
                        continue;
                    }
                    // The slot is added before its paths are queued, so the index already names a
                    // real entry when they resolve. Entries are appended to whatever the panel
                    // holds.
                    const std::size_t index = panel.complexs.size();
                    panel.complexs.emplace_back();
                    auto field = [&item](const char* key) {
                        // The contains check is required: on a const JSON object, operator[] with
                        // a missing key is undefined behaviour.
                        return item.contains(key) ? item[key] : nlohmann::json();
                    };
                    ResolveEntry(ctx, self, index, field("complex"), &ComplexButtonData::complex);
                    ResolveEntry(ctx, self, index, field("button"), &ComplexButtonData::button);
                    ResolveEntry(ctx, self, index, field("rectTransform"),
                                 &ComplexButtonData::rectTransform);
                    ResolveEntry(ctx, self, index, field("banding_panel"),
                                 &ComplexButtonData::banding_panel);
                }
                return true;
            },
            {}};
}

}  // namespace

void RegisterWidgetComponents() {
    engine::ComponentRegistry& r = engine::ComponentRegistry::Global();
    // One name stands for the whole set, so a repeated call registers nothing twice.
    if (r.Has("BoosterCoinsUI")) return;
    r.Register<BehaviourScript>("BehaviourScript", {});
    r.Register<BoosterCoinsUI>("BoosterCoinsUI", {});
    r.Register<ButtonSound>("ButtonSound", {});
    r.Register<LineLightScript>("LineLightScript", {});
    r.Register<PanelComplexButton>("PanelComplexButton", {{"rectTransform", HighlightProperty()},
                                                          {"complexs", EntriesProperty()}});
    // The scroll keys act through ScrollRect&, which the subclass is.
    std::map<std::string, engine::Property> scroll_keys;
    // ScrollRect has to be registered before this point; otherwise the map stays empty and
    // ScrollCenterRect is registered without any scroll keys. The map is a copy, so ScrollRect's
    // own entry is untouched by the move below.
    if (const auto* keys = r.PropertiesOf("ScrollRect")) scroll_keys = *keys;
    r.Register<ScrollCenterRect>("ScrollCenterRect", std::move(scroll_keys));
}
