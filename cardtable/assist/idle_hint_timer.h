#pragma once
// IdleHintTimer: when the idle hint of the player's first game and of the
// tutorial level points at a move, as a state machine stepped by the caller's
// frame deltas (scaled seconds), so its timing is tested with a manual clock.
//
// The loop: `Restart` (any player action) waits the idle delay, 15 s, or 3 s in
// the tutorial level. Then, when the hint is not paused and the caller's gate
// is open (board in play, play screen "Opened" or "Showed"), a hint is shown
// for kShowSeconds and the next check comes kRestSeconds after it ends;
// otherwise the check is repeated every kRecheckSeconds. So the first idle hint
// always comes a full idle delay after the last action.
//
// The timer only says when; the view runs FindIdleHint at kShowStarted and
// draws the arrow. A view with nothing to point at calls FinishShow so that the
// rest starts at once, as an empty pointing takes no time.

#include <array>
#include <cstdint>

namespace cardtable::assist {

// What the caller knows at a check (inputs, sampled once per Step).
struct IdleHintGate {
    bool board_available = false;  // the board is playing and started
    bool scene_available = false;  // the play screen is "Opened" or "Showed"
};

enum class IdleHintEvent : std::uint8_t {
    kShowStarted,  // run the idle search and start the pointer animation
    kShowEnded,    // the pointing is over: remove arrow and glows
};

// The events of one Step in the order they happened.
struct IdleHintSteps {
    static constexpr int kCapacity = 4;
    std::array<IdleHintEvent, kCapacity> events{};
    int count = 0;
    bool Has(IdleHintEvent event) const;
};

class IdleHintTimer {
public:
    static constexpr double kIdleDelay = 15.0;         // seconds without action in a first game
    static constexpr double kTutorialIdleDelay = 3.0;  // the same in the tutorial level
    // The pointer animation: 0.15 s settle, five pulses of 1 s, a 0.2 s fade.
    static constexpr double kShowSeconds = 5.35;
    static constexpr double kRestSeconds = 5.0;     // after a pointing, before the next check
    static constexpr double kRecheckSeconds = 1.0;  // a closed gate or a pause is asked again

    enum class Phase : std::uint8_t {
        kStopped,  // no loop: the record does not ask for idle hints, or stopped
        kWaiting,  // counting down to the next check
        kShowing,  // a pointing is on screen
    };

    // Once per board start. The loop runs only when the record asks for it (the
    // player's first game) or in the tutorial level; the tutorial waits 3 s.
    void Configure(bool auto_hint_system, bool tutorial_level);

    // Any action: drops a shown pointing and starts the loop from its idle
    // delay (stays stopped when the record asks for no idle hint).
    void Restart();
    // Stops the loop and drops a shown pointing (manual hint, layout change, win).
    void Stop();
    // A paused timer keeps counting but its checks fail (drag, collection, magic, failure).
    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }
    // The shown pointing ended early (nothing to point at): rest from now.
    void FinishShow();

    // Advances by `delta` seconds. A delta long enough for more than
    // IdleHintSteps::kCapacity events is a stall, not idle time: the rest of
    // it is dropped after the last event that fits.
    IdleHintSteps Step(double delta, const IdleHintGate& gate);

    Phase CurrentPhase() const { return phase_; }
    bool Enabled() const { return enabled_; }
    bool Paused() const { return paused_; }
    double IdleDelay() const { return idle_delay_; }
    double TimeLeft() const { return time_left_; }  // until the next transition

private:
    bool enabled_ = false;
    bool paused_ = false;
    double idle_delay_ = kIdleDelay;
    Phase phase_ = Phase::kStopped;
    double time_left_ = 0.0;
};

}  // namespace cardtable::assist
