#pragma once
// MyDelayHelper: runs one action once the game clock passes its due time,
// then destroys its object. Nothing in the game uses it yet; it is kept for
// screens that want a delay which survives their own routines ending.
#include <functional>
#include <string_view>

#include "engine/base/datetime.h"
#include "engine/core/component.h"

class MyDelayHelper : public engine::Component {
public:
    engine::DateTime system_time = engine::DateTime::MaxValue();
    std::function<void()> action;

    // On the object "delays/<delay_style>" (made when missing).
    static void DelayRunning(std::string_view delay_style, float duration,
                             std::function<void()> action);
    void StartDelayRunning(float duration, std::function<void()> pending);

protected:
    void Update() override;
};
