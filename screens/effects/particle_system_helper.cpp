/*
 * Creates particle effects from templates and lifts objects onto a sorting layer of their own.
 * Both Instantiate forms go through Make, which sets the order and arranges the effect's removal.
 * The timed UpdateLayer builds on the plain one and leaves DestroyLayer to a delayed call, tied to
 * the object by its instance id.
 */
#include "screens/effects/particle_system_helper.h"

#include <string>

#include "engine/base/log.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "framework/extensions/particle_system_extension.h"
#include "framework/ui/template_instancer.h"

namespace {

namespace pse = Halcyra::Extensions::ParticleSystemExtension;

// Shared by both Instantiate forms. An empty name is not looked up but is logged and answered like
// a missing template.
engine::Object* Make(std::string_view name, engine::Object* parent, std::int16_t order) {
    engine::Object* effect =
        name.empty() ? nullptr : Halcyra::UI::TemplateInstancer::Instantiate(name, parent);
    if (!effect) {
        engine::Log::Error("asset " + std::string(name) + " no find!");
        return nullptr;
    }
    pse::UpdateSortingOrderLayer(effect, order);
    pse::DestoryParticleSystem(effect);
    return effect;
}

}  // namespace

engine::Object* ParticleSystemHelper::Instantiate(std::string_view name, engine::Object* parent,
                                                  std::int16_t sortingOrder) {
    // This form gives null for an empty name without a log line; the form with a position passes
    // it on to Make, which logs an error.
    if (name.empty()) return nullptr;
    return Make(name, parent, sortingOrder);
}

engine::Object* ParticleSystemHelper::Instantiate(std::string_view name, engine::Object* parent,
                                                  engine::Vec3 position,
                                                  std::int16_t sortingOrder) {
    engine::Object* effect = Make(name, nullptr, sortingOrder);
    if (!effect) return nullptr;
    if (parent) effect->SetParent(parent, true);
    // Set after the parenting, so the parent's own placement does not shift the effect. Only x and
    // y are used; position.z has no effect here.
    effect->Rect().SetWorldPosition({position.x, position.y});
    return effect;
}

void ParticleSystemHelper::UpdateLayer(engine::Object* object, std::int16_t sortingOrder) {
    if (!object) return;
    // An existing canvas or raycaster is reused, so lifting the same object again only changes its
    // order.
    auto* canvas = object->GetComponent<engine::Canvas>();
    if (!canvas) canvas = object->AddComponent<engine::Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(sortingOrder);
    if (!object->GetComponent<engine::GraphicRaycaster>()) {
        object->AddComponent<engine::GraphicRaycaster>();
    }
}

void ParticleSystemHelper::UpdateLayer(engine::Object* object, float duation,
                                       std::int16_t sortingOrder) {
    if (!object) return;
    const int id = object->InstanceId();
    // Must come before the new call is given the same id, or it would be killed too. A lift of 1 s
    // repeated after 0.6 s thus ends at 1.6 s, not at 1 s.
    engine::TweenManager::Kill(id);
    UpdateLayer(object, sortingOrder);
    // The object may be destroyed before the time is up; the handle then gives null and
    // DestroyLayer returns at once.
    engine::Handle<engine::Object> target = object->GetHandle();
    engine::Tween::DelayedCall(duation, [target] { DestroyLayer(target.Get()); }).SetId(id);
}

// Removes the canvas and raycaster found on the object, whether or not UpdateLayer added them;
// either may be absent.
void ParticleSystemHelper::DestroyLayer(engine::Object* object) {
    if (!object) return;
    if (auto* raycaster = object->GetComponent<engine::GraphicRaycaster>()) {
        engine::Object::Destroy(raycaster);
    }
    if (auto* canvas = object->GetComponent<engine::Canvas>()) engine::Object::Destroy(canvas);
}
