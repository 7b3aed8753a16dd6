// The engine's UI components as template types. Keys are the field names.
#include "engine/base/log.h"
#include "engine/templates/template_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/particles.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

using props::Enum;
using props::Field;
using props::SpriteRef;
using Json = nlohmann::json;

// One table serves both directions: a template's string is looked up to get the enumerator, and
// the enumerator to get the string back. Text and the layout groups share it, so renaming an entry
// changes what all of their templates accept. It is filled during static initialization, so
// registration must not run from another file's static initializer, which could come first.
const std::vector<std::pair<std::string, TextAnchor>> kAnchors = {
    {"upper_left", TextAnchor::UpperLeft},       {"upper_center", TextAnchor::UpperCenter},
    {"upper_right", TextAnchor::UpperRight},     {"middle_left", TextAnchor::MiddleLeft},
    {"middle_center", TextAnchor::MiddleCenter}, {"middle_right", TextAnchor::MiddleRight},
    {"lower_left", TextAnchor::LowerLeft},       {"lower_center", TextAnchor::LowerCenter},
    {"lower_right", TextAnchor::LowerRight},
};

// A reference to another object of the template, by path from its root.
template <class T, class H>
Property ObjectRef(Handle<H> T::*member) {
    // Reading only queues the lookup, because the target may not have been built yet when this
    // component's keys are applied. A true result therefore means that the value was a string, not
    // that the path exists; a path that leads nowhere is warned about when the queue runs.
    return {[member](Component& c, const Json& v, TemplateContext& ctx) {
                if (!v.is_string()) return false;
                // A handle is captured instead of the reference, since the component may be gone
                // by the time the queue runs.
                Handle<Component> self(&c);
                ctx.ResolveLater(v.get<std::string>(), [self, member](Object* target) {
                    // Null when the handle no longer leads to a T; the reference is then dropped
                    // without a warning.
                    auto* owner = dynamic_cast<T*>(self.Get());
                    if (!owner) return;
                    // RunDeferred calls this with a found object only, so target needs no check. A
                    // handle to an Object takes the target itself; for any other H, the component
                    // of that type on the target is looked up. A path therefore names an object
                    // even where the field refers to one of its components.
                    if constexpr (std::is_same_v<H, Object>) {
                        owner->*member = target->GetHandle();
                    } else {
                        owner->*member = Handle<H>(target->GetComponent<H>());
                    }
                });
                // The empty write handler that follows means the reference is not saved.
                return true;
            },
            {}};
}

// Builds the "fill" property, whose value is an object with up to four optional members. Unlike a
// plain field it can succeed in part: good members are applied even when another one is wrong, and
// the result is then false. For example, {"method": "radial90", "amount": "half"} changes the
// method, keeps the old amount and returns false.
Property FillProperty() {
    return {[](Component& c, const Json& v, TemplateContext&) {
                if (!v.is_object()) return false;
                auto& image = dynamic_cast<Image&>(c);
                // Each name is paired with its enumerator, so the order of this table does not
                // matter, unlike that of kNames in the write handler.
                static const std::pair<const char*, FillMethod> kMethods[] = {
                    {"horizontal", FillMethod::Horizontal},
                    {"vertical", FillMethod::Vertical},
                    {"radial90", FillMethod::Radial90},
                    {"radial180", FillMethod::Radial180},
                    {"radial360", FillMethod::Radial360}};
                bool ok = true;
                // Starting from the current settings is what lets absent members keep their
                // values.
                FillSettings fill = image.fill;
                if (v.contains("method")) {
                    // An unknown name, or a value that is not a string, matches nothing in the
                    // loop and leaves ok false with the old method in place.
                    ok = false;
                    for (const auto& [name, m] : kMethods) {
                        if (v["method"] == name) {
                            fill.method = m;
                            ok = true;
                        }
                    }
                }
                // The read stands to the left of && so that it still runs after an earlier
                // failure; the other way round, a bad method would stop origin from being applied.
                if (v.contains("origin")) ok = props::ReadValue(v["origin"], fill.origin) && ok;
                if (v.contains("amount")) ok = props::ReadValue(v["amount"], fill.amount) && ok;
                if (v.contains("clockwise")) {
                    ok = props::ReadValue(v["clockwise"], fill.clockwise) && ok;
                }
                // The setter is called once with the complete settings, so the image does not pass
                // through half-applied states.
                image.SetFill(fill);
                return ok;
            },
            [](const Component& c) {
                const auto& f = dynamic_cast<const Image&>(c).fill;
                // Indexed by the enumerator's integer value, so the names must follow the
                // declaration order of FillMethod. A new method needs an entry both here and in
                // kMethods.
                static const char* kNames[] = {"horizontal", "vertical", "radial90", "radial180",
                                               "radial360"};
                return Json{{"method", kNames[static_cast<int>(f.method)]},
                            {"origin", f.origin},
                            {"amount", f.amount},
                            {"clockwise", f.clockwise}};
            }};
}

// Builds the "padding" property, an array of exactly four numbers. The cast goes to LayoutGroup,
// the common base, so one property serves the horizontal, vertical and grid groups alike.
Property PaddingProperty() {
    return {[](Component& c, const Json& v, TemplateContext&) {
                if (!v.is_array() || v.size() != 4) return false;
                // All four elements are checked before the assignment, so one wrong element leaves
                // the old padding whole.
                for (const auto& e : v) {
                    if (!e.is_number()) return false;
                }
                auto& g = dynamic_cast<LayoutGroup&>(c);
                // Filled by position, while the write handler lists left, right, top, bottom by
                // name. A saved value reads back unchanged only while the struct declares its
                // members in that order: [10, 20, 5, 0] then means left 10, right 20, top 5 and
                // bottom 0.
                g.padding = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                             v[3].get<float>()};
                return true;
            },
            [](const Component& c) {
                const auto& p = dynamic_cast<const LayoutGroup&>(c).padding;
                return Json::array({p.left, p.right, p.top, p.bottom});
            }};
}

// Adds the keys common to all graphics to a component's own table and returns the result. They are
// assigned last, so an entry in `more` that used one of these names would be overwritten.
template <class T>
std::map<std::string, Property> GraphicProps(std::map<std::string, Property> more) {
    // T is deduced as Graphic here, so the handlers cast to the base and work for whichever
    // graphic registers them.
    more["color"] = Field(&Graphic::SetColor, [](const Graphic& g) { return g.color; });
    // The address of an inherited member has the type of the class that declares it, which does
    // not match Field<T>; the cast turns it into a member pointer of T.
    more["raycast_target"] = Field<T>(static_cast<bool T::*>(&T::raycast_target));
    return more;
}

// Does for Button, Toggle and Slider what GraphicProps does for graphics: the shared keys are
// added to the component's own table, replacing entries of the same name.
template <class T>
std::map<std::string, Property> SelectableProps(std::map<std::string, Property> more) {
    more["interactable"] = {
        [](Component& c, const Json& v, TemplateContext&) {
            if (!v.is_boolean()) return false;
            dynamic_cast<T&>(c).SetInteractable(v.get<bool>());
            return true;
        },
        [](const Component& c) { return Json(dynamic_cast<const T&>(c).InteractableSelf()); }};
    more["transition"] = Enum<T>(static_cast<Transition T::*>(&T::transition),
                                 {{"none", Transition::None},
                                  {"color_tint", Transition::ColorTint},
                                  {"sprite_swap", Transition::SpriteSwap}});
    // Resolved after the tree is built, so the target graphic may come later in the template than
    // the control that uses it.
    more["target_graphic"] = ObjectRef<T>(static_cast<Handle<Graphic> T::*>(&T::target_graphic));
    // A member pointer cannot name a field inside colors, so the handlers are written out. Reading
    // straight into the live colour keeps the old one on failure, because the Color overload
    // assigns only once its checks have passed.
    more["pressed_color"] = {[](Component& c, const Json& v, TemplateContext&) {
                                 return props::ReadValue(v, dynamic_cast<T&>(c).colors.pressed);
                             },
                             [](const Component& c) {
                                 return props::WriteValue(dynamic_cast<const T&>(c).colors.pressed);
                             }};
    // A missing sprite is reported as an error, yet the field is cleared and the result is true,
    // since the value had the right type. Without a resolver every name counts as missing. Unlike
    // SpriteRef, null is refused, and with no write handler the key is not saved.
    more["pressed_sprite"] = {
        [](Component& c, const Json& v, TemplateContext& ctx) {
            if (!v.is_string()) return false;
            auto s = ctx.Resolver() ? ctx.Resolver()->FindSprite(v.get<std::string>()) : nullptr;
            if (!s) ctx.Error("missing sprite \"" + v.get<std::string>() + "\"");
            dynamic_cast<T&>(c).sprites.pressed = s;
            return true;
        },
        {}};
    return more;
}

}  // namespace

// Fills the registry with the engine's UI types and must run before a template that names one of
// them is loaded. Running it again on the same registry replaces the entries with equal ones. Keys
// bound to a setter take effect through the component's own code, while keys bound to a member
// pointer are plain assignments; a field that gains a setter with side effects should move to the
// first form.
void RegisterEngineComponents(ComponentRegistry& r) {
    r.Register<Canvas>(
        "Canvas",
        {{"render_mode", Enum(&Canvas::SetRenderMode, [](const Canvas& c) { return c.render_mode; },
                              {{"overlay", RenderMode::ScreenSpaceOverlay},
                               {"camera", RenderMode::ScreenSpaceCamera},
                               {"world", RenderMode::WorldSpace}})},
         {"sorting_order",
          Field(&Canvas::SetSortingOrder, [](const Canvas& c) { return c.sorting_order; })},
         {"override_sorting",
          Field(&Canvas::SetOverrideSorting, [](const Canvas& c) { return c.override_sorting; })}});
    // Each handler touches its own setting and none checks another, so keys that matter only in
    // one scale mode are accepted in the other as well.
    r.Register<CanvasScaler>(
        "CanvasScaler",
        {{"scale_mode",
          Enum(&CanvasScaler::SetScaleMode, [](const CanvasScaler& c) { return c.scale_mode; },
               {{"constant_pixel_size", ScaleMode::ConstantPixelSize},
                {"scale_with_screen_size", ScaleMode::ScaleWithScreenSize}})},
         {"reference_resolution",
          Field(&CanvasScaler::SetReferenceResolution,
                [](const CanvasScaler& c) { return c.reference_resolution; })},
         {"match_mode",
          Enum(&CanvasScaler::SetMatchMode, [](const CanvasScaler& c) { return c.match_mode; },
               {{"match_width_or_height", ScreenMatchMode::MatchWidthOrHeight},
                {"expand", ScreenMatchMode::Expand},
                {"shrink", ScreenMatchMode::Shrink}})},
         {"match", Field(&CanvasScaler::SetMatch, [](const CanvasScaler& c) { return c.match; })},
         {"scale_factor", Field(&CanvasScaler::SetScaleFactor,
                                [](const CanvasScaler& c) { return c.scale_factor; })}});
    // interactable is assigned directly, while the other three keys go through setters.
    r.Register<CanvasGroup>(
        "CanvasGroup",
        {{"alpha", Field(&CanvasGroup::SetAlpha, [](const CanvasGroup& c) { return c.alpha; })},
         {"interactable", Field(&CanvasGroup::interactable)},
         {"blocks_raycasts", Field(&CanvasGroup::SetBlocksRaycasts,
                                   [](const CanvasGroup& c) { return c.blocks_raycasts; })},
         {"ignore_parent_groups",
          Field(&CanvasGroup::SetIgnoreParentGroups,
                [](const CanvasGroup& c) { return c.ignore_parent_groups; })}});
    // An empty table still makes the type known: it can be created by name, and PropertiesOf
    // returns a table without entries instead of the null that marks an unknown type. The same
    // holds for GraphicRaycaster.
    r.Register<RectMask2D>("RectMask2D", {});
    r.Register<GraphicRaycaster>("GraphicRaycaster", {});
    // The key image_type stands for the field called type, an exception to keys being field names.
    // The sprite may be null to clear it, and fill may be given in part. The colour and raycast
    // keys are added by GraphicProps.
    r.Register<Image>(
        "Image",
        GraphicProps<Image>(
            {{"sprite", SpriteRef(&Image::SetSprite, [](const Image& c) { return c.sprite; })},
             {"image_type", Enum(&Image::SetType, [](const Image& c) { return c.type; },
                                 {{"simple", ImageType::Simple},
                                  {"sliced", ImageType::Sliced},
                                  {"tiled", ImageType::Tiled},
                                  {"filled", ImageType::Filled}})},
             {"preserve_aspect",
              Field(&Image::SetPreserveAspect, [](const Image& c) { return c.preserve_aspect; })},
             {"fill_center",
              Field(&Image::SetFillCenter, [](const Image& c) { return c.fill_center; })},
             {"fill", FillProperty()},
             {"gray_mode", Enum(&Image::SetGrayMode, [](const Image& c) { return c.gray_mode; },
                                {{"none", GrayMode::None},
                                 {"desaturate", GrayMode::Desaturate},
                                 {"tint", GrayMode::Tint}})},
             {"gray_tint", Field(&Image::SetGrayTint, [](const Image& c) { return c.gray_tint; })},
             {"pixels_per_unit_multiplier",
              Field(&Image::SetPixelsPerUnitMultiplier,
                    [](const Image& c) { return c.pixels_per_unit_multiplier; })}}));
    // With nothing of its own to add, this type and EmptyGraphic offer just the shared graphic
    // keys.
    r.Register<RawImage>("RawImage", GraphicProps<RawImage>({}));
    r.Register<EmptyGraphic>("EmptyGraphic", GraphicProps<EmptyGraphic>({}));
    // The keys outline and shadow are the on/off switches, held in outline_enabled and
    // shadow_enabled; their colours and measures are separate keys and can be set while the effect
    // is off. localization_key is a bare assignment, so reading it does not itself change the
    // text.
    r.Register<Text>(
        "Text",
        GraphicProps<Text>(
            {{"text", Field(&Text::SetText, [](const Text& c) { return c.text; })},
             {"font",
              {[](Component& c, const Json& v, TemplateContext& ctx) {
                   if (!v.is_string()) return false;
                   const std::string name = v.get<std::string>();
                   // Without a resolver there is nothing to ask, so the name is taken as it is.
                   if (ctx.Resolver() && !ctx.Resolver()->HasFont(name)) {
                       ctx.Warn("no font \"" + name + "\"; the default font is used");
                   }
                   // The name is set even when the font is missing, so saving the template writes
                   // back the requested font and not the fallback.
                   dynamic_cast<Text&>(c).SetFont(name);
                   return true;
               },
               [](const Component& c) { return Json(dynamic_cast<const Text&>(c).font); }}},
             {"font_size", Field(&Text::SetFontSize, [](const Text& c) { return c.font_size; })},
             {"alignment",
              Enum(
                  &Text::SetAlignment, [](const Text& c) { return c.alignment; }, kAnchors)},
             {"wrap", Field(&Text::SetWrap, [](const Text& c) { return c.wrap; })},
             {"line_spacing",
              Field(&Text::SetLineSpacing, [](const Text& c) { return c.line_spacing; })},
             {"rich_text", Field(&Text::SetRichText, [](const Text& c) { return c.rich_text; })},
             {"best_fit", Field(&Text::SetBestFit, [](const Text& c) { return c.best_fit; })},
             {"min_size", Field(&Text::SetMinSize, [](const Text& c) { return c.min_size; })},
             {"max_size", Field(&Text::SetMaxSize, [](const Text& c) { return c.max_size; })},
             {"outline",
              Field(&Text::SetOutlineEnabled, [](const Text& c) { return c.outline_enabled; })},
             {"outline_color",
              Field(&Text::SetOutlineColor, [](const Text& c) { return c.outline_color; })},
             {"outline_width",
              Field(&Text::SetOutlineWidth, [](const Text& c) { return c.outline_width; })},
             {"shadow",
              Field(&Text::SetShadowEnabled, [](const Text& c) { return c.shadow_enabled; })},
             {"shadow_color",
              Field(&Text::SetShadowColor, [](const Text& c) { return c.shadow_color; })},
             {"shadow_offset",
              Field(&Text::SetShadowOffset, [](const Text& c) { return c.shadow_offset; })},
             {"localization_key", Field(&Text::localization_key)}}));
    r.Register<Button>("Button", SelectableProps<Button>({}));
    // The toggle's own keys join the selectable ones. The checkmark and the group both refer to
    // other objects and are therefore resolved late, and neither is written back.
    r.Register<Toggle>(
        "Toggle",
        SelectableProps<Toggle>(
            {{"is_on",
              {[](Component& c, const Json& v, TemplateContext&) {
                   if (!v.is_boolean()) return false;
                   // Loading restores a state and is not a user's change, hence the setter variant
                   // without notification.
                   dynamic_cast<Toggle&>(c).SetIsOnWithoutNotify(v.get<bool>());
                   return true;
               },
               [](const Component& c) { return Json(dynamic_cast<const Toggle&>(c).IsOn()); }}},
             {"checkmark", ObjectRef(&Toggle::checkmark)},
             {"group",
              {[](Component& c, const Json& v, TemplateContext& ctx) {
                   if (!v.is_string()) return false;
                   Handle<Component> self(&c);
                   // ObjectRef does not fit here, because joining a group goes through SetGroup
                   // instead of assigning a handle.
                   ctx.ResolveLater(v.get<std::string>(), [self](Object* target) {
                       auto* toggle = dynamic_cast<Toggle*>(self.Get());
                       auto* group = target->GetComponent<ToggleGroup>();
                       // A target that exists but has no ToggleGroup leaves the toggle as it was,
                       // without a warning; only a missing object is reported by the queue.
                       if (toggle && group) toggle->SetGroup(group);
                   });
                   return true;
               },
               {}}}}));
    // Membership is declared from the other side, by each toggle's "group" key, so the group has
    // no list of members here.
    r.Register<ToggleGroup>("ToggleGroup",
                            {{"allow_switch_off", Field(&ToggleGroup::allow_switch_off)}});
    // The two rects are resolved once the tree exists, whereas the numbers and the direction are
    // applied at once. The value has its own handlers because it is kept behind methods and not in
    // a public field.
    r.Register<Slider>(
        "Slider",
        SelectableProps<Slider>(
            {{"min_value", Field(&Slider::min_value)},
             {"max_value", Field(&Slider::max_value)},
             {"whole_numbers", Field(&Slider::whole_numbers)},
             {"direction",
              Enum(&Slider::direction, {{"left_to_right", Slider::Direction::LeftToRight},
                                        {"right_to_left", Slider::Direction::RightToLeft},
                                        {"bottom_to_top", Slider::Direction::BottomToTop},
                                        {"top_to_bottom", Slider::Direction::TopToBottom}})},
             {"fill_rect", ObjectRef(&Slider::fill_rect)},
             {"handle_rect", ObjectRef(&Slider::handle_rect)},
             {"value",
              {[](Component& c, const Json& v, TemplateContext&) {
                   // A temporary is needed, as ReadValue stores a float before testing that it is
                   // finite; a refused number thus never reaches the slider.
                   float value;
                   if (!props::ReadValue(v, value)) return false;
                   dynamic_cast<Slider&>(c).SetValueWithoutNotify(value);
                   return true;
               },
               [](const Component& c) { return Json(dynamic_cast<const Slider&>(c).Value()); }}}}));
    // content and viewport are paths from the template's root, not from this object, and are not
    // saved. The remaining keys are plain fields that can be read and written back.
    r.Register<ScrollRect>(
        "ScrollRect",
        {{"content", ObjectRef(&ScrollRect::content)},
         {"viewport", ObjectRef(&ScrollRect::viewport)},
         {"horizontal", Field(&ScrollRect::horizontal)},
         {"vertical", Field(&ScrollRect::vertical)},
         {"movement_type", Enum(&ScrollRect::movement_type,
                                {{"unrestricted", ScrollRect::MovementType::Unrestricted},
                                 {"elastic", ScrollRect::MovementType::Elastic},
                                 {"clamped", ScrollRect::MovementType::Clamped}})},
         {"elasticity", Field(&ScrollRect::elasticity)},
         {"inertia", Field(&ScrollRect::inertia)},
         {"deceleration_rate", Field(&ScrollRect::deceleration_rate)},
         {"scroll_sensitivity", Field(&ScrollRect::scroll_sensitivity)}});
    // These handlers check the kind of value but not its range, so a negative size is stored like
    // any other number.
    r.Register<LayoutElement>("LayoutElement",
                              {{"ignore_layout", Field(&LayoutElement::ignore_layout)},
                               {"min_width", Field(&LayoutElement::min_width)},
                               {"min_height", Field(&LayoutElement::min_height)},
                               {"preferred_width", Field(&LayoutElement::preferred_width)},
                               {"preferred_height", Field(&LayoutElement::preferred_height)},
                               {"flexible_width", Field(&LayoutElement::flexible_width)},
                               {"flexible_height", Field(&LayoutElement::flexible_height)}});
    // Builds the table shared by the horizontal and vertical groups. The argument carries nothing
    // but a type: callers pass a null pointer of the wanted class, T is taken from its declared
    // type, and the pointer is never dereferenced.
    const auto line_props = [](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        using B = HorizontalOrVerticalLayoutGroup;
        // The settings are inherited, so each member pointer is cast to one of T, as Field<T> and
        // Enum<T> require. Every call builds a fresh map, which leaves each registered type with
        // its own table.
        return std::map<std::string, Property>{
            {"padding", PaddingProperty()},
            {"spacing", Field<T>(static_cast<float T::*>(&B::spacing))},
            {"child_alignment",
             Enum<T>(static_cast<TextAnchor T::*>(&B::child_alignment), kAnchors)},
            {"control_child_width", Field<T>(static_cast<bool T::*>(&B::control_child_width))},
            {"control_child_height", Field<T>(static_cast<bool T::*>(&B::control_child_height))},
            {"child_force_expand_width",
             Field<T>(static_cast<bool T::*>(&B::child_force_expand_width))},
            {"child_force_expand_height",
             Field<T>(static_cast<bool T::*>(&B::child_force_expand_height))},
            {"reverse_arrangement", Field<T>(static_cast<bool T::*>(&B::reverse_arrangement))}};
    };
    // A key added to line_props appears on this type and on VerticalLayoutGroup together.
    r.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup",
                                      line_props(static_cast<HorizontalLayoutGroup*>(nullptr)));
    r.Register<VerticalLayoutGroup>("VerticalLayoutGroup",
                                    line_props(static_cast<VerticalLayoutGroup*>(nullptr)));
    // The grid does not use line_props: it shares padding and alignment with the line groups, but
    // its spacing is a member of its own and the cell and constraint keys exist only here.
    // constraint_count is accepted whatever the constraint is, "flexible" included.
    r.Register<GridLayoutGroup>(
        "GridLayoutGroup",
        {{"padding", PaddingProperty()},
         {"child_alignment", Enum<GridLayoutGroup>(static_cast<TextAnchor GridLayoutGroup::*>(
                                                       &GridLayoutGroup::child_alignment),
                                                   kAnchors)},
         {"cell_size", Field(&GridLayoutGroup::cell_size)},
         {"spacing", Field(&GridLayoutGroup::spacing)},
         {"constraint", Enum(&GridLayoutGroup::constraint,
                             {{"flexible", GridLayoutGroup::Constraint::Flexible},
                              {"fixed_column_count", GridLayoutGroup::Constraint::FixedColumnCount},
                              {"fixed_row_count", GridLayoutGroup::Constraint::FixedRowCount}})},
         {"constraint_count", Field(&GridLayoutGroup::constraint_count)},
         {"start_axis_vertical", Field(&GridLayoutGroup::start_axis_vertical)}});
    // Both axes use this list. Enum copies it into its handlers, so it may go out of scope when
    // registration ends.
    const std::vector<std::pair<std::string, ContentSizeFitter::FitMode>> fits = {
        {"unconstrained", ContentSizeFitter::FitMode::Unconstrained},
        {"min_size", ContentSizeFitter::FitMode::MinSize},
        {"preferred_size", ContentSizeFitter::FitMode::PreferredSize}};
    r.Register<ContentSizeFitter>(
        "ContentSizeFitter", {{"horizontal_fit", Enum(&ContentSizeFitter::horizontal_fit, fits)},
                              {"vertical_fit", Enum(&ContentSizeFitter::vertical_fit, fits)}});
    // Every key is a direct member here, sprite included, so reading one calls no setter. What a
    // key accepts follows from the member's C++ type, which selects the ReadValue overload: an int
    // member refuses 12.0, while a float member takes 12 as well. Changing a member's type
    // therefore also changes which templates load without a warning.
    r.Register<ParticleEmitter>(
        "ParticleEmitter",
        {{"sprite", SpriteRef(&ParticleEmitter::sprite)},
         {"sorting_order", Field(&ParticleEmitter::sorting_order)},
         {"play_on_awake", Field(&ParticleEmitter::play_on_awake)},
         {"looping", Field(&ParticleEmitter::looping)},
         {"duration", Field(&ParticleEmitter::duration)},
         {"rate", Field(&ParticleEmitter::rate)},
         {"burst_count", Field(&ParticleEmitter::burst_count)},
         {"max_particles", Field(&ParticleEmitter::max_particles)},
         {"start_lifetime", Field(&ParticleEmitter::start_lifetime)},
         {"start_speed", Field(&ParticleEmitter::start_speed)},
         {"start_size", Field(&ParticleEmitter::start_size)},
         {"start_color", Field(&ParticleEmitter::start_color)},
         {"end_color", Field(&ParticleEmitter::end_color)},
         {"end_size_scale", Field(&ParticleEmitter::end_size_scale)},
         {"spread_degrees", Field(&ParticleEmitter::spread_degrees)},
         {"gravity", Field(&ParticleEmitter::gravity)},
         {"world_space", Field(&ParticleEmitter::world_space)},
         {"additive", Field(&ParticleEmitter::additive)},
         {"destroy_when_finished", Field(&ParticleEmitter::destroy_when_finished)}});
}

}  // namespace engine
