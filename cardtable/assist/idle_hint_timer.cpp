/*
 * Runs a countdown whose expiry either starts a pointing, ends one or schedules another check.
 * Configure sets the delay but leaves the timer stopped, so Restart must follow before Step can
 * produce events. Step reports changes in order and leaves the drawing to its caller.
 */
#include "cardtable/assist/idle_hint_timer.h"

namespace cardtable::assist {

bool IdleHintSteps::Has(IdleHintEvent event) const {
    for (int i = 0; i < count; ++i) {
        if (events[i] == event) return true;
    }
    return false;
}

void IdleHintTimer::Configure(bool auto_hint_system, bool tutorial_level) {
    enabled_ = auto_hint_system || tutorial_level;
    idle_delay_ = tutorial_level ? kTutorialIdleDelay : kIdleDelay;
    phase_ = Phase::kStopped;
    time_left_ = 0.0;
}

void IdleHintTimer::Restart() {
    if (!enabled_) {
        Stop();
        return;
    }
    phase_ = Phase::kWaiting;
    time_left_ = idle_delay_;
}

void IdleHintTimer::Stop() {
    phase_ = Phase::kStopped;
    time_left_ = 0.0;
}

void IdleHintTimer::FinishShow() {
    // A late call must not replace a full idle delay with the shorter rest.
    if (phase_ != Phase::kShowing) return;
    phase_ = Phase::kWaiting;
    time_left_ = kRestSeconds;
}

IdleHintSteps IdleHintTimer::Step(double delta, const IdleHintGate& gate) {
    IdleHintSteps steps;
    if (delta < 0.0) delta = 0.0;
    // One long delta can cross several transitions. Waiting with 0.5 s left, a delta of 1.0 and an
    // open gate starts a pointing and leaves 4.85 s of it.
    while (phase_ != Phase::kStopped && delta >= time_left_) {
        // Checked before the transition, so the phase never changes without its event being
        // reported.
        if (steps.count == IdleHintSteps::kCapacity) {
            delta = 0.0;
            break;
        }
        delta -= time_left_;
        if (phase_ == Phase::kShowing) {
            steps.events[steps.count++] = IdleHintEvent::kShowEnded;
            phase_ = Phase::kWaiting;
            time_left_ = kRestSeconds;
        } else if (!paused_ && gate.board_available && gate.scene_available) {
            steps.events[steps.count++] = IdleHintEvent::kShowStarted;
            phase_ = Phase::kShowing;
            time_left_ = kShowSeconds;
        } else {
            time_left_ = kRecheckSeconds;
        }
    }
    // What remains of delta is smaller than the countdown, so the time left stays above zero.
    if (phase_ != Phase::kStopped) time_left_ -= delta;
    return steps;
}

}  // namespace cardtable::assist
