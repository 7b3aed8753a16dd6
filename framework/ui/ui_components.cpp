/*
 * Binds the widget classes to the names and property keys that templates use, so a template can
 * attach and configure them. Each property pairs a key with a setter built from a pointer to
 * member: Field covers plain values, while Ref and RefList take object paths and finish the job
 * later through ResolveLater. Because of that delay, their setters hold the component by handle
 * and look it up again once the path has been resolved.
 */
#include "framework/ui/ui_components.h"

#include <nlohmann/json.hpp>

#include "engine/templates/component_registry.h"
#include "framework/ui/ui_canvas.h"
#include "framework/ui/ui_complex.h"
#include "framework/ui/ui_labels.h"
#include "framework/ui/ui_misc.h"
#include "framework/ui/ui_pointer_handler.h"

namespace Halcyra::UI {

namespace {

using engine::Property;
using engine::props::Field;
using namespace UIs;

// A reference to another object (or a component on it) of the same
// template, by path from the template's root.
template <class T, class H>
Property Ref(engine::Handle<H> T::*member) {
    return {[member](engine::Component& c, const nlohmann::json& v, engine::TemplateContext& ctx) {
                if (!v.is_string()) return false;
                engine::Handle<engine::Component> self(&c);
                // The path is only queued here, as the target may not be built yet. The callback
                // keeps `self` rather than `c`, so a component that is gone by then is skipped
                // instead of written to.
                ctx.ResolveLater(v.get<std::string>(), [self, member](engine::Object* target) {
                    auto* owner = dynamic_cast<T*>(self.Get());
                    if (!owner) return;
                    // An Object member takes the target's own handle; for other types the
                    // component is fetched from the target. `UIComplex::DefaultObject` goes the
                    // first way, `UICanvas3D::RawImage` the second.
                    if constexpr (std::is_same_v<H, engine::Object>) {
                        owner->*member = target->GetHandle();
                    } else {
                        owner->*member = engine::Handle<H>(target->GetComponent<H>());
                    }
                });
                // True says that the value had the right type; the path itself has not been
                // followed yet.
                return true;
            },
            {}};
}

template <class T>
Property RefList(std::vector<engine::Handle<engine::Object>> T::*member) {
    return {[member](engine::Component& c, const nlohmann::json& v, engine::TemplateContext& ctx) {
                if (!v.is_array()) return false;
                engine::Handle<engine::Component> self(&c);
                // Each path gets its own callback that appends one handle, so two paths give two
                // entries and an empty array leaves the list as it was.
                for (const auto& item : v) {
                    if (!item.is_string()) return false;
                    ctx.ResolveLater(item.get<std::string>(),
                                     [self, member](engine::Object* target) {
                                         if (auto* owner = dynamic_cast<T*>(self.Get())) {
                                             (owner->*member).push_back(target->GetHandle());
                                         }
                                     });
                }
                return true;
            },
            {}};
}

}  // namespace

void RegisterUiComponents() {
    engine::ComponentRegistry& r = engine::ComponentRegistry::Global();
    // This one name stands for the whole list. A widget added below needs no check of its own, but
    // "UIComplex" must not be registered elsewhere before this call.
    if (r.Has("UIComplex")) return;
    r.Register<BackgroundCanvas>("BackgroundCanvas", {});
    r.Register<UICanvas>("UICanvas", {});
    // Keys are matched as text: a member can be renamed freely, while a changed key no longer fits
    // the templates that use it.
    r.Register<UIComplex>("UIComplex", {{"DefaultObject", Ref(&UIComplex::DefaultObject)},
                                        {"LightObject", Ref(&UIComplex::LightObject)},
                                        {"IsDefault", Field(&UIComplex::IsDefault)}});
    r.Register<UIToggle>("UIToggle", {});
    r.Register<UIRateStar>("UIRateStar", {});
    r.Register<UIRateStarItem>("UIRateStarItem", {});
    r.Register<UIPointerHandler>("UIPointerHandler", {});
    r.Register<UIRepeatButton>("UIRepeatButton", {{"interval", Field(&UIRepeatButton::interval)},
                                                  {"Repeat", Field(&UIRepeatButton::Repeat)}});
    r.Register<UISelectable>("UISelectable", {{"BreatheY", Field(&UISelectable::BreatheY)}});
    r.Register<UIGrayLabel>("UIGrayLabel",
                            {{"gray_color", Field(&UIGrayLabel::gray_color)},
                             {"GrayShadows", RefList(&UIGrayLabel::GrayShadows)},
                             {"NormalShadows", RefList(&UIGrayLabel::NormalShadows)}});
    r.Register<UILabel>("UILabel", {{"gray_color", Field(&UILabel::gray_color)}});
    r.Register<UIRemainLabel>("UIRemainLabel", {});
    r.Register<UIRemainEmpty>("UIRemainEmpty", {});
    r.Register<UIRenderImage>("UIRenderImage", {{"_Camera", Ref(&UIRenderImage::_Camera)}});
    r.Register<UICanvas3D>("UICanvas3D", {{"RawImage", Ref(&UICanvas3D::RawImage)}});
    r.Register<UIEmpty>("UIEmpty", {{"raycast_target", Field(&UIEmpty::raycast_target)}});
    r.Register<UIForceRenderRate>("UIForceRenderRate", {});
    r.Register<Effects::Rotate>("Rotate", {{"speed", Field(&Effects::Rotate::speed)}});
}

}  // namespace Halcyra::UI
