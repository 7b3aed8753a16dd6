/*
 * Switches between a default and a lit object, and builds a toggle button and a star rating on
 * that switch. UIComplex holds the state and reports changes; UIToggle flips it on a click, and
 * each UIRateStarItem passes clicks to UIRateStar, which resets the whole row. Toggles and items
 * find their components only when initialized, and state calls do nothing while those handles are
 * empty.
 */
#include "framework//ui/ui_complex.h"

#include "engine/core/object.h"
#include "framework/ui/ui_pointer_handler.h"

namespace Halcyra::UI::UIs {

void UIComplex::Awake() {
    // Shows the starting state without going through SetState, so listeners hear nothing.
    ShowObjects(IsDefault);
}

void UIComplex::ShowObjects(bool isDefault) {
    if (engine::Object* o = DefaultObject.Get()) o->SetActive(isDefault);
    if (engine::Object* o = LightObject.Get()) o->SetActive(!isDefault);
}

void UIComplex::SetState(bool isDefault) {
    // Done even when the state is unchanged, to bring the objects back in line with it.
    ShowObjects(isDefault);
    if (isDefault == IsDefault) return;
    // Stored before the event, so a listener reads the new state, and one that sets the same value
    // again does not set off another round.
    IsDefault = isDefault;
    onChanged.Invoke(isDefault);
}

void UIToggle::Initialize() {
    // A second click listener would flip the state back within the same click.
    if (initialized_) return;
    initialized_ = true;
    uIComplex = engine::Handle<UIComplex>(GetObject()->GetComponent<UIComplex>());
    button = engine::Handle<engine::Button>(GetObject()->GetComponent<engine::Button>());
    if (engine::Button* b = button.Get()) {
        engine::Handle<UIComplex> complex = uIComplex;
        b->on_click.AddListener([complex] {
            if (UIComplex* c = complex.Get()) c->SetState(!c->IsDefault);
        });
    }
}

void UIToggle::SetState(bool isDefault, std::function<void(bool)> action) {
    Initialize();
    UpdateState(isDefault);
    if (action) {
        // Added after the update, so the action hears later changes but not this one. Each call
        // adds its action beside the earlier ones.
        if (UIComplex* c = uIComplex.Get()) c->onChanged.AddListener(std::move(action));
    }
}

void UIToggle::UpdateState(bool isDefault) {
    if (UIComplex* c = uIComplex.Get()) c->SetState(isDefault);
}

void UIToggle::Disable() {
    Initialize();
    if (engine::Button* b = button.Get()) b->SetInteractable(false);
    UpdateState(true);
}

void UIRateStarItem::Initialized(std::function<void()> action) {
    // Only the first call's action is kept; later ones are ignored.
    if (initialized_) return;
    initialized_ = true;
    uIComplex = engine::Handle<UIComplex>(GetObject()->GetComponent<UIComplex>());
    button = engine::Handle<UIPointerHandler>(GetObject()->GetComponent<UIPointerHandler>());
    if (UIPointerHandler* b = button.Get()) {
        b->onPointerClick.AddListener(
            [action = std::move(action)](const engine::PointerEventData&) {
                if (action) action();
            });
    }
}

void UIRateStarItem::SetState(bool isDefault) {
    if (UIComplex* c = uIComplex.Get()) c->SetState(isDefault);
}

std::vector<UIRateStarItem*> UIRateStar::Items() const {
    std::vector<UIRateStarItem*> items;
    for (int i = 0; i < GetObject()->ChildCount(); ++i) {
        // Children without the component are skipped, so stars are numbered by item and not by
        // child index.
        if (auto* item = GetObject()->Child(i)->GetComponent<UIRateStarItem>())
            items.push_back(item);
    }
    return items;
}

void UIRateStar::OnStart(std::function<void(int)> action) {
    // The click action can outlast the row, so it reaches it by handle.
    engine::Handle<UIRateStar> self = GetHandle<UIRateStar>();
    const std::vector<UIRateStarItem*> items = Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int stars = static_cast<int>(i) + 1;
        items[i]->Initialized([self, stars, action] {
            // The row is redrawn before the caller's action runs, so the action finds the new
            // rating already shown.
            if (UIRateStar* star = self.Get()) star->UpdateNumber(stars);
            if (action) action(stars);
        });
        items[i]->SetState(true);
    }
}

void UIRateStar::UpdateNumber(int star) {
    const std::vector<UIRateStarItem*> items = Items();
    for (std::size_t j = 0; j < items.size(); ++j) {
        // True means the default look. With star = 3 and five items, indexes 0 to 2 light up and 3
        // and 4 go back to default; 0 clears the row.
        items[j]->SetState(static_cast<int>(j) >= star);
    }
}

}  // namespace Halcyra::UI::UIs
