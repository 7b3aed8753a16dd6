#pragma once
// Labels: the two gray-out looks that TransformExtension::SetGrayTransform
// drives, and the countdown labels.
//
// Both gray labels capture the text's own colour once (on wake or first
// use), so setting gray twice and back always returns the original colour.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/datetime.h"
#include "engine/core/handle.h"
#include "engine/routine/behaviour.h"
#include "engine/ui/text.h"

namespace Halcyra::UI::UIs {

class UIGrayLabel : public engine::Behaviour {
public:
    engine::Handle<engine::Text> Label;
    engine::Color FontColor;
    engine::Color gray_color{1, 1, 1, 1};
    // Texts whose shadow and outline belong to the gray or to the normal look
    // (from the template).
    std::vector<engine::Handle<engine::Object>> GrayShadows, NormalShadows;

    void SetGray(bool gray);

protected:
    void Awake() override { Initialize(); }

private:
    void Initialize();
    bool initialized_ = false;
};

class UILabel : public engine::Behaviour {
public:
    engine::Handle<engine::Text> Label;
    engine::Color font_default_color;
    engine::Color gray_color{0.5f, 0.5f, 0.5f, 1};

    // Gray: gray colour, outline and shadow off.
    void SetGray(bool gray);

protected:
    void Awake() override { Initialize(); }

private:
    void Initialize();
    bool initialized_ = false;
    bool had_outline_ = false, had_shadow_ = false;
};

// A once-a-second ticker (scaled time, tween id = the component's instance
// id): each tick refreshes, and the first tick after the end time runs the
// end action once and stops.
class UIRemainEmpty : public engine::Behaviour {
public:
    void StartRemain(engine::DateTime endTime, std::function<void()> overAction,
                     std::function<void()> updateAction);
    void StopRemain();

protected:
    void OnDestroy() override { StopRemain(); }
    virtual void Refresh() {}
    engine::DateTime end_time_;

private:
    void Tick();
    std::function<void()> over_action_, update_action_;
};

class UIRemainLabel : public UIRemainEmpty {
public:
    void SetString(engine::DateTime endTime, std::function<void()> overAction,
                   std::function<void()> updateAction) {
        SetString("{0}", endTime, std::move(overAction), std::move(updateAction));
    }
    // The text is `format_string` with the time left as "{0}".
    void SetString(std::string format_string, engine::DateTime endTime,
                   std::function<void()> overAction, std::function<void()> updateAction);
    // A fixed text; the ticker stops.
    void SetString(const std::string& content);

protected:
    void Refresh() override;

private:
    std::string format_ = "{0}";
};

}  // namespace Halcyra::UI::UIs
