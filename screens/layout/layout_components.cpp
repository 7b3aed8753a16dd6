/*
 * Makes the layout components known to the global component registry, so that templates can create
 * them by name. Ref builds the property setters for the handle fields: a setter takes a path
 * string from the template and queues a callback that fills the field once the target is found.
 * The fields are therefore not yet set when the setter returns.
 */
#include "screens/layout/layout_components.h"

#include <nlohmann/json.hpp>

#include "engine/templates/component_registry.h"
#include "screens/layout/banding_layout.h"
#include "screens/layout/inset_panels.h"

namespace {

// T is the component that owns the field and H is what the handle points at: either an
// engine::Object or a component type looked up on the target object.
template <class T, class H>
engine::Property Ref(engine::Handle<H> T::*member) {
    return {[member](engine::Component& c, const nlohmann::json& v, engine::TemplateContext& ctx) {
                // A value that is not a string is refused with false, and nothing is queued.
                if (!v.is_string()) return false;
                // The callback runs later, so it keeps a handle to the component and checks it
                // again instead of holding the reference c. The context is captured by reference
                // and must outlive the queued callbacks.
                engine::Handle<engine::Component> self(&c);
                ctx.ResolveLater(
                    v.get<std::string>(), [self, member, &ctx](engine::Object* target) {
                        auto* owner = dynamic_cast<T*>(self.Get());
                        if (!owner) return;
                        if constexpr (std::is_same_v<H, engine::Object>) {
                            (void)ctx;  // only a component reference can be missing
                            owner->*member = target->GetHandle();
                        } else {
                            H* component = target->GetComponent<H>();
                            if (!component)
                                ctx.Warn("\"" + target->Name() + "\" lacks the component");
                            // A missing component is stored as null after the warning. For a
                            // bigger canvas preset, BandingCanvas then uses the normal one.
                            owner->*member = engine::Handle<H>(component);
                        }
                    });
                return true;
            },
            {}};
}

}  // namespace

void RegisterLayoutComponents() {
    engine::ComponentRegistry& r = engine::ComponentRegistry::Global();
    // This one name stands for the whole set: once it is registered, a further call adds nothing.
    if (r.Has("BandingCanvas")) return;
    r.Register<BannerPositionPanenl>("BannerPositionPanenl", {});
    r.Register<BannerHalfPositionPanenl>("BannerHalfPositionPanenl", {});
    r.Register<BannerSizePannel>("BannerSizePannel", {});
    r.Register<BannerOffsetSizePannel>("BannerOffsetSizePannel", {});
    r.Register<BottomPositionPannel>("BottomPositionPannel", {});
    r.Register<BottomSizePannel>("BottomSizePannel", {});
    r.Register<SafeAreaPositionPannel>("SafeAreaPositionPannel", {});
    r.Register<SafeAreaSizePannel>("SafeAreaSizePannel", {});
    r.Register<SafeAreaOffsetSizePannel>("SafeAreaOffsetSizePannel", {});
    r.Register<ModePannel>("ModePannel", {});
    r.Register<LayoutFixPannel>("LayoutFixPannel", {});
    r.Register<BandingCanvas>(
        "BandingCanvas", {{"normal_banding_canvas", Ref(&BandingCanvas::normal_banding_canvas)},
                          {"bigger_banding_canvas", Ref(&BandingCanvas::bigger_banding_canvas)}});
    // The markers are plain object handles, so Ref takes the object branch and asks for no
    // component on them.
    r.Register<BandingTransform>(
        "BandingTransform",
        {{"normal_left_banding_transform", Ref(&BandingTransform::normal_left_banding_transform)},
         {"normal_right_banding_transform", Ref(&BandingTransform::normal_right_banding_transform)},
         {"bigger_left_banding_transform", Ref(&BandingTransform::bigger_left_banding_transform)},
         {"bigger_right_banding_transform",
          Ref(&BandingTransform::bigger_right_banding_transform)}});
}
