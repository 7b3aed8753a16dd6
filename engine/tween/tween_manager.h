#pragma once
// The tween manager: owns every tween and sequence and advances them once per
// frame. The App calls Update in its Tweens phase with this frame's scaled
// and unscaled deltas; tests call it with deltas of their choosing.
//
// Storage is one contiguous table of records reused through a free list.
// A killed record keeps its slot until the end of the current update (so a
// callback that kills a tween never pulls the record from under the update
// loop), but its generation is bumped at once, so every handle to it is dead
// immediately. Updating allocates nothing.
//
// Kill and Complete by id look at top-level tweens and sequences only; a
// tween inside a sequence is controlled through its sequence.

#include <cstddef>

#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace engine {

class TweenManager {
public:
    // Advances every playing top-level tween by its delta: `unscaled_delta`
    // for tweens with SetUpdate(true), `scaled_delta` for the rest. Negative
    // deltas count as 0.
    static void Update(float scaled_delta, float unscaled_delta);

    // Kills every tween with this id; with `complete` each jumps to its end
    // first (OnComplete fires). Returns how many were killed.
    static int Kill(const TweenId& id, bool complete = false);
    // Completes every tween with this id (they are then killed unless
    // auto-kill is off). Returns how many were completed.
    static int Complete(const TweenId& id);
    // Kills every tween whose target is this object.
    static int KillTarget(Handle<Tracked> target, bool complete = false);
    static int KillAll(bool complete = false);
    // True when a live tween with this id is playing.
    static bool IsTweening(const TweenId& id);

    // The ease of every tween that sets none, read when the tween starts.
    static void SetDefaultEase(Ease ease);
    static Ease DefaultEase();
    // Auto-kill of tweens created from now on.
    static void SetDefaultAutoKill(bool auto_kill);

    // Live top-level tweens and sequences (children inside sequences excluded).
    static std::size_t ActiveCount();
    // Slots in the table, live or free; the developer panel's pool report.
    static std::size_t Capacity();

    // Kills everything silently (no callbacks) and restores the defaults;
    // for tests and the short restart.
    static void Reset();
};

}  // namespace engine
