#pragma once
// Pointer relays and press feedback.
//
//   UIPointerHandler  re-raises press, release, click and enter; leaving the
//                     control counts as a release (the press is over)
//   UIRepeatButton    fires on click, and every `interval` seconds while held
//   UISelectable      a squash-and-stretch on press
#include "engine/routine/behaviour.h"
#include "engine/ui/event_system.h"
#include "engine/ui/widgets.h"
#include "framework/ui/ui_types.h"

namespace Halcyra::UI::UIs {

class UIPointerHandler : public engine::Behaviour,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IPointerExitHandler,
                         public engine::IPointerClickHandler,
                         public engine::IPointerEnterHandler {
public:
    Types::PointerEvent onPointerDown, onPointerEnter, onPointerUp, onPointerClick;

    void OnPointerDown(engine::PointerEventData& data) override { onPointerDown.Invoke(data); }
    void OnPointerUp(engine::PointerEventData& data) override { onPointerUp.Invoke(data); }
    void OnPointerExit(engine::PointerEventData& data) override { onPointerUp.Invoke(data); }
    void OnPointerClick(engine::PointerEventData& data) override { onPointerClick.Invoke(data); }
    void OnPointerEnter(engine::PointerEventData& data) override { onPointerEnter.Invoke(data); }
};

class UIRepeatButton : public engine::Behaviour,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IPointerExitHandler,
                       public engine::IPointerClickHandler {
public:
    engine::Event<> onClick;
    float interval = 0.2f;  // seconds, from the template
    bool Repeat = true;

    // false also cancels a running repetition.
    void SetRepeatButton(bool repeat);

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data) override;

protected:
    void OnEnable() override { Cancel(); }

private:
    static engine::Routine RepeatRoutine(engine::Handle<UIRepeatButton> self, float interval);
    void Step();
    void Cancel();
    engine::RoutineHandle repeating_;
};

class UISelectable : public engine::Behaviour, public engine::IPointerDownHandler {
public:
    bool BreatheY = false;  // from the template
    engine::Handle<engine::Button> button;

    void OnPointerDown(engine::PointerEventData& data) override;

protected:
    void Awake() override;
};

}  // namespace Halcyra::UI::UIs
