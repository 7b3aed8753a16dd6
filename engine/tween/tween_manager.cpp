/*
 * Keeps all tweens and sequences as records in one static table and moves them through time.
 * Handles resolve to a record by index and generation; Update walks the top-level records and
 * hands each its new time through Advance, which starts it, applies the value, fires callbacks and
 * handles completion. Sequences pass their playhead on to their children by calling Advance again.
 * Any callback may kill records, so killing just marks them, and the slots are freed once the
 * outermost BusyScope ends. The table has no locking, so one thread must do all of this.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/tween/path_curve.h"

namespace engine {
namespace {

enum class Kind : std::uint8_t { Tween, Sequence };

// Decides what Begin prepares and what ApplyValue computes. Sequence records carry Empty, since
// their children produce the values.
enum class Mode : std::uint8_t {
    To,         // start -> end
    Keyframes,  // offsets from the start, evenly timed (punch, shake)
    Path,       // through control points by arc length
    Float,      // a value with no object: start -> end reported to on_float
    Empty,      // time only (delayed calls)
};

// One entry on a sequence's timeline. `at` counts from the start of a loop, and `span` is measured
// once when the child is added, which is why the child's delay and loops are frozen from then on.
struct Item {
    float at = 0.0f;
    float span = 0.0f;  // the child's own time: delay plus all its loops
    std::uint32_t child = 0;
    std::uint32_t child_generation = 0;  // 0: a callback item
    Tween::Callback callback;
};

struct Record {
    // Starts at 1 because 0 marks the null handle, which Live rejects.
    std::uint32_t generation = 1;
    bool alive = false;
    // Dead to its handles, but the storage stays until FlushPending, so code further up the stack
    // can still read the record.
    bool killed = false;
    bool fresh = false;      // created during an update: begins on the next one
    // Set once and not cleared by Restart, so a replay uses the start value read the first time
    // and does not fire OnStart again.
    bool started = false;    // the delay is over and the start value was read
    bool completed = false;  // at the end of its last loop
    bool paused = false;
    bool auto_kill = true;
    bool unscaled = false;
    bool relative = false;
    bool locked = false;       // a sequence that started: no more building
    bool loop_fresh = true;    // a sequence whose current loop was not entered yet
    bool completing = false;   // CompleteRecord is running its callbacks
    std::int32_t parent = -1;  // owning sequence, -1 at top level
    Kind kind = Kind::Tween;
    Mode mode = Mode::Empty;
    std::uint8_t components = 1;

    float delay = 0.0f;
    float duration = 0.0f;  // one loop
    float time = 0.0f;      // own time, delay included
    int loops = 1;          // -1: forever
    LoopType loop_type = LoopType::Restart;
    // For sequences this doubles as the index of the loop being played.
    int completed_loops = 0;
    float loop_position = 0.0f;  // sequences: position inside the current loop

    Ease ease = Ease::Unset;
    float overshoot = kDefaultOvershoot;
    float amplitude = kDefaultElasticAmplitude;
    float period = kDefaultElasticPeriod;
    std::function<float(float)> custom_ease;

    TweenId id;
    bool has_target = false;
    Handle<Tracked> target;

    std::function<TweenValue()> getter;
    std::function<void(const TweenValue&)> setter;
    std::function<void(float)> on_float;
    TweenValue start;
    // With `relative` set this is an offset until Begin turns it into an absolute value.
    TweenValue end;
    // What one whole loop adds to the start; incremental loops add it once more per loop.
    TweenValue change;
    std::vector<TweenValue> points;  // keyframe offsets or path control points
    PathCurve curve;                 // path: the curve through the control points
    PathType path_type = PathType::CatmullRom;
    bool path_closed = false;
    int path_resolution = 10;

    std::vector<Item> items;      // sequences: `duration` is where Append puts the next item
    float last_append_at = 0.0f;  // where Join puts the next item

    Tween::Callback on_start;
    Tween::Callback on_update;
    Tween::Callback on_step_complete;
    Tween::Callback on_complete;
    Tween::Callback on_kill;
};

// Records live in fixed blocks so their addresses never move: a callback may
// create tweens (growing the table) while the record that called it is still
// being worked on further up the stack.
constexpr std::uint32_t kBlockShift = 8;
// Must stay a power of two, because At splits an index by shift and mask: index 300 is block 1,
// slot 44.
constexpr std::uint32_t kBlockSize = 1u << kBlockShift;
// Limits the OnStepComplete calls a single Advance makes after a large time jump. The loop
// counters still move the full distance.
constexpr int kMaxStepCallbacksPerUpdate = 1000;

struct State {
    std::vector<std::unique_ptr<Record[]>> blocks;
    // Grows but does not shrink; freed slots are reused through free_slots first.
    std::uint32_t count = 0;  // slots handed out so far
    std::vector<std::uint32_t> free_slots;
    std::vector<std::uint32_t> pending_free;  // killed, freed when no update or call is running
    std::vector<std::uint32_t> fresh_slots;
    // Depth of nested BusyScopes. Slots are freed when it is back at 0.
    int busy = 0;
    bool updating = false;
    Ease default_ease = Ease::OutQuad;
    bool default_auto_kill = true;
    std::uint32_t shake_seed = 0x2545F491u;
};

State& S() {
    static State state;
    return state;
}

Record& At(std::uint32_t index) {
    return S().blocks[index >> kBlockShift][index & (kBlockSize - 1)];
}

// The one test of whether a handle still means this record. A reused slot fails on its generation,
// a killed one already on its flag.
Record* Live(std::uint32_t index, std::uint32_t generation) {
    State& s = S();
    if (generation == 0 || index >= s.count) return nullptr;
    Record& r = At(index);
    if (!r.alive || r.killed || r.generation != generation) return nullptr;
    return &r;
}

void FreeRecord(std::uint32_t index) {
    Record& r = At(index);
    // The generation outlives the reset, so handles from the slot's earlier use keep failing in
    // Live.
    const std::uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    S().free_slots.push_back(index);
}

void FlushPending() {
    State& s = S();
    if (s.busy > 0) return;
    // Freeing releases captured state; keep the list stable while doing so.
    std::vector<std::uint32_t> pending;
    // Destroying captured state can run code that kills more tweens and appends to pending_free.
    // Working on a swapped-out list keeps this loop's iterators valid.
    pending.swap(s.pending_free);
    for (std::uint32_t index : pending) FreeRecord(index);
    pending.clear();
    // Hands the emptied vector back so that its capacity is reused.
    if (s.pending_free.empty()) s.pending_free.swap(pending);
}

// Holds the table steady across a public call that may fire callbacks.
struct BusyScope {
    BusyScope() { ++S().busy; }
    ~BusyScope() {
        --S().busy;
        // Does nothing while an outer scope is open, so a Kill inside a callback cannot free the
        // record whose callback is running.
        FlushPending();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

std::uint32_t Allocate() {
    State& s = S();
    std::uint32_t index;
    if (!s.free_slots.empty()) {
        index = s.free_slots.back();
        s.free_slots.pop_back();
    } else {
        if ((s.count >> kBlockShift) >= s.blocks.size()) {
            s.blocks.push_back(std::make_unique<Record[]>(kBlockSize));
        }
        index = s.count++;
    }
    Record& r = At(index);
    r.alive = true;
    r.auto_kill = s.default_auto_kill;
    // A reused slot may lie ahead of Update's running index and would be advanced in the same
    // pass; the flag holds it back until that pass is over.
    if (s.updating) {
        r.fresh = true;
        s.fresh_slots.push_back(index);
    }
    return index;
}

void BumpGeneration(Record& r) {
    ++r.generation;
    // Skips 0 when the counter wraps, since a record with generation 0 could not be reached by any
    // handle.
    if (r.generation == 0) r.generation = 1;
}

// Marks a record and its children dead without any callback.
void KillSilently(std::uint32_t index) {
    Record& r = At(index);
    if (!r.alive || r.killed) return;
    // The flag and the new generation come before the children, so every handle to this record is
    // dead at once and a second kill returns early instead of queueing the slot twice.
    r.killed = true;
    BumpGeneration(r);
    S().pending_free.push_back(index);
    // Children die with their sequence and do not get an OnKill call.
    for (const Item& item : r.items) {
        if (item.child_generation != 0 && Live(item.child, item.child_generation)) {
            KillSilently(item.child);
        }
    }
}

// has_target keeps a tween that never had a target apart from one whose target has died.
bool TargetGone(const Record& r) {
    return r.has_target && r.target.Get() == nullptr;
}

// Calls one of the record's callbacks; false when the record died meanwhile.
bool Fire(std::uint32_t index, std::uint32_t generation, Tween::Callback Record::*member) {
    // The callback may kill this very record. Reading it afterwards works because callers hold a
    // BusyScope, which delays the freeing; they must stop as soon as this returns false.
    Record& r = At(index);
    if ((r.*member)) (r.*member)();
    return Live(index, generation) != nullptr;
}

// OnKill runs after the record is marked dead, so inside it the tween's own handle is inactive and
// killing it again does nothing. Callers need an open BusyScope, or a nested Kill in the callback
// could free the record while on_kill is running.
void KillWithCallback(std::uint32_t index) {
    Record& r = At(index);
    if (!r.alive || r.killed) return;
    // Checked before the kill so that a callback that may use the dead target is skipped.
    const bool gone = TargetGone(r);
    KillSilently(index);
    if (!gone && r.on_kill) r.on_kill();
}

float TotalTime(const Record& r) {
    // Infinity removes the upper limit from the clamp in Advance. A finite case: delay 0.5,
    // duration 2 and three loops give 6.5.
    if (r.loops < 0) return std::numeric_limits<float>::infinity();
    return r.delay + r.duration * static_cast<float>(r.loops);
}

float ApplyEase(const Record& r, float t) {
    // A custom curve wins over the enum. Its input is clamped but its result is not, so it may
    // overshoot.
    if (r.custom_ease) return r.custom_ease(std::clamp(t, 0.0f, 1.0f));
    return EaseValue(r.ease, t, r.overshoot, r.amplitude, r.period);
}

TweenValue Lerp(const TweenValue& a, const TweenValue& b, float t) {
    TweenValue out;
    for (int c = 0; c < 4; ++c) out.v[c] = a.v[c] + (b.v[c] - a.v[c]) * t;
    return out;
}

void BuildPath(Record& r) {
    // Control points: the start, then the given points (the first skipped when
    // it is the start itself); the curve closes itself back to the start.
    std::vector<TweenValue> controls;
    controls.reserve(r.points.size() + 2);
    controls.push_back(r.start);
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        if (i == 0 && PathCurve::Distance(r.points[0], r.start, r.components) < 1e-4f) continue;
        controls.push_back(r.points[i]);
    }
    r.curve =
        PathCurve(std::move(controls), r.components, r.path_type, r.path_closed, r.path_resolution);
    // Now holds the start, the visited points and, for a closed path, the start again. Begin takes
    // the last entry as the end of a loop, so a closed path has zero change and incremental loops
    // stay in place.
    r.points = r.curve.Points();
}

TweenValue EvaluatePath(const Record& r, float share) {
    // Happens when no point was given, or the one given equals the start on an open path.
    if (r.curve.Points().size() < 2) return r.start;
    return r.curve.AtFraction(share);
}

// N keyframes split the loop into N equal segments, the first one rising from a zero offset. With
// 4 keyframes a share of 0.6 scales to 2.4: segment 2, 0.4 of the way from points[1] to points[2].
// The ease shapes each segment, not the loop as a whole.
TweenValue EvaluateKeyframes(const Record& r, float share) {
    const std::size_t count = r.points.size();
    if (count == 0) return r.start;
    const float scaled = std::clamp(share, 0.0f, 1.0f) * static_cast<float>(count);
    // A share of exactly 1 scales to `count`, one past the last segment, so it is held in the last
    // one with local = 1.
    const std::size_t segment = std::min(count - 1, static_cast<std::size_t>(scaled));
    const float local = scaled - static_cast<float>(segment);
    const TweenValue from = segment == 0 ? TweenValue{} : r.points[segment - 1];
    const TweenValue offset = Lerp(from, r.points[segment], ApplyEase(r, local));
    TweenValue out;
    for (int c = 0; c < 4; ++c) out.v[c] = r.start.v[c] + offset.v[c];
    return out;
}

// Declared ahead because Advance locks a sequence as it starts.
void Lock(std::uint32_t index);

// The first moment a record plays: resolve the ease, read the start value.
void Begin(Record& r) {
    // The default is looked up at the start, not at creation, so SetDefaultEase still reaches
    // tweens that are waiting in their delay.
    if (r.ease == Ease::Unset && !r.custom_ease) r.ease = S().default_ease;
    if (r.mode == Mode::To || r.mode == Mode::Keyframes || r.mode == Mode::Path) {
        // Without a getter the start stays at zero. Float tweens are left out because their start
        // was given at creation.
        if (r.getter) r.start = r.getter();
    }
    if (r.mode == Mode::To) {
        if (r.relative) {
            // Correct just once, as it overwrites the offset with the absolute end; the `started`
            // flag guards against a second run.
            for (int c = 0; c < 4; ++c) r.end.v[c] = r.start.v[c] + r.end.v[c];
        }
        for (int c = 0; c < 4; ++c) r.change.v[c] = r.end.v[c] - r.start.v[c];
    } else if (r.mode == Mode::Path) {
        BuildPath(r);
        if (!r.points.empty()) {
            for (int c = 0; c < 4; ++c) r.change.v[c] = r.points.back().v[c] - r.start.v[c];
        }
    }
}

void ApplyValue(Record& r, int loop, float share_of_loop) {
    if (r.mode == Mode::Empty) return;
    float share = share_of_loop;
    // Mirrored before easing, so the way back retraces the same values: loop 1 at 0.25 evaluates a
    // share of 0.75.
    if (r.loop_type == LoopType::Yoyo && (loop % 2) == 1) share = 1.0f - share;
    const float increments = r.loop_type == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
    TweenValue value;
    switch (r.mode) {
        case Mode::To:
        case Mode::Float: {
            const float eased = ApplyEase(r, share);
            for (int c = 0; c < 4; ++c) {
                // With start 0, change 10, loop 2 and eased 0.5 the increments give 0 + 10 * 2.5 =
                // 25.
                value.v[c] = r.start.v[c] + r.change.v[c] * (eased + increments);
            }
            break;
        }
        case Mode::Keyframes: value = EvaluateKeyframes(r, share); break;
        case Mode::Path: {
            value = EvaluatePath(r, ApplyEase(r, share));
            for (int c = 0; c < 4; ++c) value.v[c] += r.change.v[c] * increments;
            break;
        }
        case Mode::Empty: return;
    }
    if (r.mode == Mode::Float) {
        if (r.on_float) r.on_float(value.v[0]);
    } else if (r.setter) {
        r.setter(value);
    }
}

// Declared ahead because RunItems and Advance call each other: an item may itself be a sequence.
void Advance(std::uint32_t index, float new_time);

// Plays a sequence's items between two positions of one loop. Returns false
// when the sequence died meanwhile.
bool RunItems(std::uint32_t index, std::uint32_t generation, float from, float to, bool inclusive,
              bool fire_callbacks) {
    // Items are read by position: callbacks may append nothing (the sequence
    // is locked), but the vector stays put since records never move.
    Record& r = At(index);
    const std::size_t n = r.items.size();
    auto run = [&](std::size_t i) -> bool {
        const Item& item = r.items[i];
        // A forward window excludes its start and includes its end, so a callback at 0.5 fires in
        // the step 0 to 0.5 and not again in 0.5 to 1. `inclusive` opens the start for a newly
        // entered loop, or callbacks at time 0 would be lost. Backward windows are the mirror
        // image, so a callback at a turning point fires once.
        if (item.child_generation == 0) {
            bool hit;
            if (to >= from) {
                hit = (item.at > from || (inclusive && item.at == from)) && item.at <= to;
            } else {
                hit = item.at < from && item.at >= to;
            }
            if (hit && fire_callbacks && item.callback) {
                item.callback();
                // The callback may have killed the sequence, which ends the whole run.
                if (!Live(index, generation)) return false;
            }
            return true;
        }
        Record* child = Live(item.child, item.child_generation);
        // A child whose target has gone is dead already; the rest of the timeline plays on.
        if (!child) return true;
        // Converts the playhead into the child's own time. An item at 1 with span 2 gets 1.5 when
        // the playhead is at 2.5, and stays at 2 from 3 onwards.
        const float target = std::clamp(to - item.at, 0.0f, item.span);
        if (to >= from) {
            // The child must not start early, since starting reads its start value, which an
            // earlier item may still be changing.
            if (to < item.at && !child->started) return true;
            // A child already in place is not advanced again, which spares it a repeated setter
            // call and OnUpdate. One that stands at its end without being completed still goes
            // through, so that it can complete.
            if (child->started && child->time == target && (child->completed || target < item.span))
                return true;
        } else {
            // A child that never started has nothing to undo going backwards.
            if (!child->started || child->time == target) return true;
        }
        Advance(item.child, target);
        return Live(index, generation) != nullptr;
    };
    if (to >= from) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!run(i)) return false;
        }
    } else {
        // Backwards the items run last to first, so when several move the same value the earliest
        // one has the final word and leaves its start value.
        for (std::size_t i = n; i-- > 0;) {
            if (!run(i)) return false;
        }
    }
    return true;
}

float Playhead(const Record& r, int loop, float position) {
    // Odd Yoyo loops run backwards: position 0.5 of a 2-second loop puts the playhead at 1.5.
    if (r.loop_type == LoopType::Yoyo && (loop % 2) == 1) return r.duration - position;
    return position;
}

// Moves a sequence from its current loop and position to (loop, position).
bool AdvanceSequence(std::uint32_t index, std::uint32_t generation, int loop, float position) {
    Record* r = &At(index);
    int steps = 0;
    // Plays out every loop that ends before the wanted one, so no callback item is skipped when a
    // large step spans several loops.
    while (r->completed_loops < loop) {
        const int current = r->completed_loops;
        if (!RunItems(index, generation, Playhead(*r, current, r->loop_position),
                      Playhead(*r, current, r->duration), r->loop_fresh, true)) {
            return false;
        }
        r = &At(index);
        // Counted before the callback below, so CompletedLoops already includes this loop when
        // OnStepComplete asks.
        r->completed_loops = current + 1;
        r->loop_position = 0.0f;
        const bool restart = r->loop_type != LoopType::Yoyo;
        // A restarting loop enters at 0 again and must fire items placed there. A Yoyo loop turns
        // at a point whose callbacks have just fired.
        r->loop_fresh = restart;
        if (steps++ < kMaxStepCallbacksPerUpdate &&
            !Fire(index, generation, &Record::on_step_complete)) {
            return false;
        }
        // Winds the children back to their start before the next loop. Passing false holds back
        // the sequence's own callback items; the children still go through Advance.
        if (restart && !RunItems(index, generation, r->duration, 0.0f, false, false)) return false;
    }
    const int current = r->completed_loops;
    if (!RunItems(index, generation, Playhead(*r, current, r->loop_position),
                  Playhead(*r, current, position), r->loop_fresh, true)) {
        return false;
    }
    // Stored after the items have run, as RunItems needs the old position as the start of its
    // window.
    r->loop_position = position;
    r->loop_fresh = false;
    return true;
}

// Sets a record to an absolute point of its own time, for Update, for the control methods and for
// a parent sequence alike. A step may start it, apply a value, then fire OnUpdate, OnStepComplete
// and OnComplete and finally kill it. User code can kill the record at each of these points, so a
// false result from Fire or Live must end the function. Callers hold a BusyScope, which keeps the
// record's storage in place.
void Advance(std::uint32_t index, float new_time) {
    Record* r = &At(index);
    const std::uint32_t generation = r->generation;
    // Checked first, before a getter, setter or callback could touch the dead object.
    if (TargetGone(*r)) {
        KillSilently(index);
        return;
    }
    const float total = TotalTime(*r);
    new_time = std::clamp(new_time, 0.0f, total);
    r->time = new_time;
    if (!r->started) {
        // The time is already stored, so the delay keeps running down while the start value stays
        // unread.
        if (new_time < r->delay) return;
        // Set before any user code runs: if OnStart completes the tween, the nested Advance must
        // not start it a second time.
        r->started = true;
        Begin(*r);
        if (r->kind == Kind::Sequence) Lock(index);
        if (!Fire(index, generation, &Record::on_start)) return;
        r = &At(index);
    }
    // Stays at 0 when a started tween is moved back into its delay.
    const float local = std::max(0.0f, new_time - r->delay);
    const float duration = r->duration;
    bool finished;
    int loop;
    float position;
    // A zero-length record cannot be divided into loops. A finite one finishes at once on its last
    // loop; an endless one stays in its current loop.
    if (duration <= 0.0f) {
        finished = r->loops >= 0;
        loop = finished ? std::max(r->loops - 1, 0) : r->completed_loops;
        position = duration;
    } else {
        // Reaching the clamped end counts as finished even when (delay + d) - delay
        // rounds to just below d in float; otherwise such a tween would stop
        // short of its end for good, since its time cannot pass `total`.
        finished = r->loops >= 0 &&
                   (local >= duration * static_cast<float>(r->loops) || new_time >= total);
        if (finished) {
            loop = std::max(r->loops - 1, 0);
            position = duration;
        } else {
            // With duration 2 and local 5 this gives 2 whole loops and position 1.
            const float whole = std::floor(local / duration);
            // Converting a float beyond the int range is undefined; 2.0e9 still fits.
            loop = static_cast<int>(std::min(whole, 2.0e9f));
            position = local - whole * duration;
        }
    }
    const int previous_completed = r->completed_loops;
    // When finished, `loop` is still the index of the last loop, one less than the number of loops
    // completed.
    const int now_completed = finished ? std::max(r->loops, 1) : loop;

    if (r->kind == Kind::Sequence) {
        // Going back in a sequence replays it from the start without callbacks.
        if (loop < r->completed_loops ||
            (loop == r->completed_loops && position < r->loop_position && !r->loop_fresh &&
             r->loop_type != LoopType::Yoyo)) {
            if (!RunItems(index, generation, Playhead(*r, r->completed_loops, r->loop_position),
                          0.0f, false, false)) {
                return;
            }
            r->completed_loops = 0;
            r->loop_position = 0.0f;
            // Counts as newly entered, so the replay also fires the items at time 0.
            r->loop_fresh = true;
        }
        if (!AdvanceSequence(index, generation, loop, position)) return;
        r = &At(index);
        if (!Fire(index, generation, &Record::on_update)) return;
        if (finished) {
            r->completed_loops = now_completed;
            if (!r->completed) {
                r->completed = true;
                // AdvanceSequence reports the loops it leaves behind; the last loop is not left,
                // so its step is reported here.
                if (!Fire(index, generation, &Record::on_step_complete)) return;
                if (!Fire(index, generation, &Record::on_complete)) return;
                // A finished child stays alive because its sequence may still wind it back or
                // loop; it dies together with the sequence.
                if (r->auto_kill && r->parent < 0) KillWithCallback(index);
            }
        } else {
            r->completed = false;
        }
        return;
    }

    // A zero-length tween takes share 1 and lands on its end value.
    ApplyValue(*r, loop, duration > 0.0f ? position / duration : 1.0f);
    // The setter is user code too and may have killed the tween.
    if (!Live(index, generation)) return;
    if (!Fire(index, generation, &Record::on_update)) return;
    r->completed_loops = now_completed;
    // The number of loops finished by this step. A jump backwards makes it negative, and the loop
    // below then fires nothing.
    const int steps = std::min(now_completed - previous_completed, kMaxStepCallbacksPerUpdate);
    for (int i = 0; i < steps; ++i) {
        if (!Fire(index, generation, &Record::on_step_complete)) return;
    }
    if (finished) {
        // The flag lets OnComplete fire once per arrival at the end. Moving back before the end
        // clears it, so a later arrival fires again.
        if (!r->completed) {
            r->completed = true;
            if (!Fire(index, generation, &Record::on_complete)) return;
            if (r->auto_kill && r->parent < 0) KillWithCallback(index);
        }
    } else {
        r->completed = false;
    }
}

// Fixes a sequence's timeline when it starts: items in time order.
void Lock(std::uint32_t index) {
    Record& r = At(index);
    if (r.locked) return;
    r.locked = true;
    // A stable sort keeps items at the same time in the order they were added, so a callback runs
    // after a tween that was added before it at that time.
    std::stable_sort(r.items.begin(), r.items.end(),
                     [](const Item& a, const Item& b) { return a.at < b.at; });
}

void CompleteRecord(std::uint32_t index) {
    Record& r = At(index);
    // A callback fired by this completion that asks to complete (or to kill
    // with completion) again would otherwise recurse without end.
    if (r.completing) return;
    r.completing = true;
    const std::uint32_t generation = r.generation;
    // An endless tween completes at the end of the loop it is in.
    if (r.loops < 0) r.loops = r.completed_loops + 1;
    // A tween that survives its completion, with auto-kill off, is not left paused.
    r.paused = false;
    // The total includes the delay, so a tween that has not begun is started on the way, reads its
    // start value and fires OnStart before OnComplete.
    Advance(index, TotalTime(r));
    // The generation check leaves the flag alone when completion has killed the record.
    if (Record* live = Live(index, generation)) live->completing = false;
}

Record* Resolve(const Tween& tween) {
    return Live(tween.Index(), tween.Generation());
}

// A sequence's own time is always linear: its children carry the eases.
bool CanEase(const Record& r, bool linear) {
    if (r.kind == Kind::Sequence && !linear) {
        Log::Warning("Tween: a sequence's time is linear; SetEase ignored");
        return false;
    }
    return true;
}

// Delay and loops may change only while nothing depends on them. A parent sequence has already
// measured the child's span and laid out its timeline around it.
bool CanConfigureTiming(const Record& r, const char* what) {
    if (r.started || r.parent >= 0) {
        Log::Warning(std::string("Tween: ") + what +
                     " ignored on a tween that already started or sits in a sequence");
        return false;
    }
    return true;
}

}  // namespace

std::string TweenId::ToString() const {
    if (const auto* number = std::get_if<std::int64_t>(&value_)) return std::to_string(*number);
    if (const auto* text = std::get_if<std::string>(&value_)) return *text;
    return "(none)";
}

// ---- creation ----

Tween Tween::MakeTo(ValueGetter getter, ValueSetter setter, TweenValue end, std::size_t components,
                    float duration) {
    const std::uint32_t index = Allocate();
    Record& r = At(index);
    r.mode = Mode::To;
    r.components = static_cast<std::uint8_t>(components);
    r.getter = std::move(getter);
    r.setter = std::move(setter);
    r.end = end;
    // Negative and non-finite durations become 0, so the tween jumps to its end as soon as its
    // delay is over.
    r.duration = std::max(0.0f, std::isfinite(duration) ? duration : 0.0f);
    return Tween(index, r.generation);
}

Tween Tween::Float(float from, float to, float duration, std::function<void(float)> on_value) {
    const std::uint32_t index = Allocate();
    Record& r = At(index);
    r.mode = Mode::Float;
    r.start.v[0] = from;
    r.end.v[0] = to;
    // Computed here because Begin prepares the change for object tweens only; for the same reason
    // SetRelative has no effect on this kind.
    r.change.v[0] = to - from;
    r.on_float = std::move(on_value);
    r.duration = std::max(0.0f, std::isfinite(duration) ? duration : 0.0f);
    return Tween(index, r.generation);
}

// A zero-length tween that completes when its delay runs out. The callback is stored as
// on_complete, so calling OnComplete on the returned handle replaces it.
Tween Tween::DelayedCall(float delay, Callback callback) {
    const std::uint32_t index = Allocate();
    Record& r = At(index);
    r.mode = Mode::Empty;
    r.delay = std::max(0.0f, std::isfinite(delay) ? delay : 0.0f);
    r.on_complete = std::move(callback);
    return Tween(index, r.generation);
}

Tween Tween::MakePunch(ValueGetter getter, ValueSetter setter, TweenValue punch,
                       std::size_t components, float duration, int vibrato, float elasticity) {
    Tween tween = MakeTo(std::move(getter), std::move(setter), {}, components, duration);
    Record& r = At(tween.index_);
    r.mode = Mode::Keyframes;
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    // Vibrato is a rate, so 10 per second over 0.5 seconds gives 5 swings. At least one is kept
    // for very short tweens.
    const int swings =
        std::clamp(static_cast<int>(std::lround(std::max(vibrato, 0) * r.duration)), 1, 100);
    // Out to the full punch, then `swings` shrinking swings that alternate
    // sides, then home: the value always ends where it began.
    r.points.reserve(static_cast<std::size_t>(swings) + 2);
    r.points.push_back(punch);
    for (int i = 1; i <= swings; ++i) {
        // With 5 swings the heights fall from 5/6 to 1/6 in equal steps. Odd swings go to the
        // opposite side and are scaled by elasticity: for a punch of 10 and elasticity 0.5 the
        // first is about -4.2 and the second about 6.7.
        const float amplitude = 1.0f - static_cast<float>(i) / static_cast<float>(swings + 1);
        const float side = (i % 2 == 1) ? -elasticity : 1.0f;
        TweenValue offset;
        for (int c = 0; c < 4; ++c) offset.v[c] = punch.v[c] * amplitude * side;
        r.points.push_back(offset);
    }
    // The closing zero offset brings the value back to its start exactly.
    r.points.push_back(TweenValue{});
    return tween;
}

Tween Tween::MakeShake(ValueGetter getter, ValueSetter setter, TweenValue strength,
                       std::size_t components, float duration, const ShakeOptions& options) {
    Tween tween = MakeTo(std::move(getter), std::move(setter), {}, components, duration);
    Record& r = At(tween.index_);
    r.mode = Mode::Keyframes;
    State& s = S();
    std::uint32_t seed = options.seed;
    if (seed == 0) {
        // Advances a seed shared by all shakes, so two unseeded ones differ. The unsigned
        // arithmetic wraps by definition, and Reset does not set the seed back.
        s.shake_seed = s.shake_seed * 1664525u + 1013904223u;
        seed = s.shake_seed;
    }
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // At least 2, which leaves one real offset before the homecoming and keeps the divisor count -
    // 1 in the fade above zero.
    const int count = std::clamp(
        static_cast<int>(std::lround(std::max(options.vibrato, 0) * r.duration)), 2, 200);
    const float randomness = std::clamp(options.randomness, 0.0f, 180.0f);
    constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
    float angle = unit(random) * 360.0f;
    r.points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count - 1; ++i) {
        // With count = 5 the four offsets are scaled by 1, 0.75, 0.5 and 0.25 before the final
        // zero.
        const float fade =
            options.fade_out ? 1.0f - static_cast<float>(i) / static_cast<float>(count - 1) : 1.0f;
        TweenValue offset;
        // One axis has no direction to turn, so the sides alternate and each offset takes a random
        // 50 to 100 percent of the faded strength.
        if (components == 1) {
            offset.v[0] =
                strength.v[0] * fade * (i % 2 == 0 ? 1.0f : -1.0f) * (0.5f + 0.5f * unit(random));
        } else {
            offset.v[0] = std::cos(angle * kDegrees) * strength.v[0] * fade;
            offset.v[1] = std::sin(angle * kDegrees) * strength.v[1] * fade;
        }
        if (options.snapping) {
            for (float& v : offset.v) v = std::round(v);
        }
        r.points.push_back(offset);
        // Roughly the opposite way each time, strayed by up to `randomness`.
        angle += 180.0f + (unit(random) * 2.0f - 1.0f) * randomness;
    }
    // The last keyframe is zero, so the shake ends where it began.
    r.points.push_back(TweenValue{});
    return tween;
}

Tween Tween::MakePath(ValueGetter getter, ValueSetter setter, std::vector<TweenValue> points,
                      std::size_t components, float duration, const PathOptions& options) {
    Tween tween = MakeTo(std::move(getter), std::move(setter), {}, components, duration);
    Record& r = At(tween.index_);
    r.mode = Mode::Path;
    // Kept as given for now. The curve has to begin at the start value, which is unknown until
    // Begin reads it and calls BuildPath.
    r.points = std::move(points);
    r.path_type = options.type;
    r.path_closed = options.closed;
    r.path_resolution = std::clamp(options.resolution, 1, 100);
    return tween;
}

// A sequence begins as an empty record of zero duration, and the building calls below lengthen it.
Sequence Sequence::Create() {
    const std::uint32_t index = Allocate();
    Record& r = At(index);
    r.kind = Kind::Sequence;
    r.mode = Mode::Empty;
    return Sequence(index, r.generation);
}

// ---- settings ----

Tween Tween::SetEase(Ease ease) const {
    if (Record* r = Resolve(*this); r && CanEase(*r, ease == Ease::Linear)) {
        r->ease = ease;
        // ApplyEase prefers a custom curve, so an old one must go or the chosen ease would have no
        // effect.
        r->custom_ease = nullptr;
    }
    return *this;
}

Tween Tween::SetEase(Ease ease, float overshoot) const {
    if (Record* r = Resolve(*this); r && CanEase(*r, ease == Ease::Linear)) {
        r->ease = ease;
        // The one number fills both fields because Back reads the overshoot and Elastic the
        // amplitude.
        r->overshoot = overshoot;
        r->amplitude = overshoot;
        r->custom_ease = nullptr;
    }
    return *this;
}

Tween Tween::SetEase(Ease ease, float amplitude, float period) const {
    if (Record* r = Resolve(*this); r && CanEase(*r, ease == Ease::Linear)) {
        r->ease = ease;
        r->amplitude = amplitude;
        r->period = period;
        r->custom_ease = nullptr;
    }
    return *this;
}

Tween Tween::SetEase(std::function<float(float)> curve) const {
    // An empty function removes the custom curve and brings the enum ease back, so it counts as
    // linear and a sequence accepts it.
    if (Record* r = Resolve(*this); r && CanEase(*r, !curve)) r->custom_ease = std::move(curve);
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    if (Record* r = Resolve(*this); r && CanConfigureTiming(*r, "SetDelay")) {
        r->delay = std::max(0.0f, std::isfinite(seconds) ? seconds : 0.0f);
    }
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
    if (Record* r = Resolve(*this); r && CanConfigureTiming(*r, "SetLoops")) {
        if (type == LoopType::Incremental && r->kind == Kind::Sequence) {
            Log::Warning("Tween: a sequence cannot loop incrementally; SetLoops ignored");
            return *this;
        }
        // Zero loops become one, and anything below -1 means endless.
        if (loops == 0 || loops < -1) loops = loops == 0 ? 1 : -1;
        // A zero-length loop never uses up time, so an endless one would never finish. Sequences
        // are let through because their duration may still grow.
        if (loops < 0 && r->duration <= 0.0f && r->kind == Kind::Tween) {
            Log::Warning("Tween: endless loops of a zero-length tween play once");
            loops = 1;
        }
        r->loops = loops;
        r->loop_type = type;
    }
    return *this;
}

Tween Tween::SetId(TweenId id) const {
    if (Record* r = Resolve(*this)) r->id = std::move(id);
    return *this;
}

Tween Tween::SetTarget(Handle<Tracked> target) const {
    if (Record* r = Resolve(*this)) {
        r->target = target;
        r->has_target = true;
    }
    return *this;
}

Tween Tween::SetUpdate(bool unscaled) const {
    // Read by Update for top-level records. A child follows the clock of its sequence instead.
    if (Record* r = Resolve(*this)) r->unscaled = unscaled;
    return *this;
}

Tween Tween::SetAutoKill(bool auto_kill) const {
    // Read at the moment of completion, so turning it on for a tween that has already completed
    // does not kill it.
    if (Record* r = Resolve(*this)) r->auto_kill = auto_kill;
    return *this;
}

Tween Tween::SetRelative(bool relative) const {
    // Begin has already used the flag once the tween has started, so a later change is dropped.
    if (Record* r = Resolve(*this); r && !r->started) r->relative = relative;
    return *this;
}

Tween Tween::OnStart(Callback callback) const {
    // One slot per event: a second call replaces the first callback. The four setters below work
    // the same way.
    if (Record* r = Resolve(*this)) r->on_start = std::move(callback);
    return *this;
}
Tween Tween::OnUpdate(Callback callback) const {
    if (Record* r = Resolve(*this)) r->on_update = std::move(callback);
    return *this;
}
Tween Tween::OnStepComplete(Callback callback) const {
    if (Record* r = Resolve(*this)) r->on_step_complete = std::move(callback);
    return *this;
}
Tween Tween::OnComplete(Callback callback) const {
    if (Record* r = Resolve(*this)) r->on_complete = std::move(callback);
    return *this;
}
Tween Tween::OnKill(Callback callback) const {
    if (Record* r = Resolve(*this)) r->on_kill = std::move(callback);
    return *this;
}

// ---- control ----

void Tween::Kill(bool complete) const {
    Record* r = Resolve(*this);
    // A child belongs to its sequence's timeline and cannot be taken out on its own.
    if (!r || r->parent >= 0) return;
    BusyScope busy;
    if (complete && !r->completed) {
        CompleteRecord(index_);
        // With auto-kill on, the completion has already killed the tween and fired OnKill.
        if (!Resolve(*this)) return;
    }
    KillWithCallback(index_);
}

void Tween::Complete() const {
    Record* r = Resolve(*this);
    if (!r || r->parent >= 0 || r->completed) return;
    BusyScope busy;
    CompleteRecord(index_);
}

void Tween::Pause() const {
    // Stops Update from moving the record. Goto and Complete still work on a paused tween, and a
    // child goes on following its sequence.
    if (Record* r = Resolve(*this)) r->paused = true;
}

void Tween::Play() const {
    if (Record* r = Resolve(*this)) r->paused = false;
}

void Tween::Restart() const {
    Record* r = Resolve(*this);
    if (!r || r->parent >= 0) return;
    BusyScope busy;
    r->paused = false;
    // Moving to time 0 puts the value back to its start. A tween that never started is left out,
    // as advancing one without a delay would begin it right here.
    if (r->started) {
        Advance(index_, 0.0f);
        if (!(r = Resolve(*this))) return;
    }
    // Reset after Advance, which writes these same fields.
    r->time = 0.0f;
    r->completed = false;
    r->completed_loops = 0;
    r->loop_position = 0.0f;
    r->loop_fresh = true;
}

void Tween::Goto(float seconds, bool and_play) const {
    Record* r = Resolve(*this);
    if (!r || r->parent >= 0) return;
    BusyScope busy;
    // Set before moving, so that a Pause or Play from one of the callbacks passed on the way has
    // the last word.
    r->paused = !and_play;
    Advance(index_, std::isfinite(seconds) ? seconds : 0.0f);
}

// ---- queries ----

bool Tween::IsActive() const {
    return Resolve(*this) != nullptr;
}

bool Tween::IsPlaying() const {
    const Record* r = Resolve(*this);
    return r && !r->paused && !r->completed;
}

bool Tween::IsComplete() const {
    const Record* r = Resolve(*this);
    return r && r->completed;
}

float Tween::Duration(bool include_loops) const {
    const Record* r = Resolve(*this);
    if (!r) return 0.0f;
    if (!include_loops) return r->duration;
    // -1 stands for endless, where TotalTime uses infinity internally.
    if (r->loops < 0) return -1.0f;
    return r->duration * static_cast<float>(r->loops);
}

float Tween::Elapsed() const {
    const Record* r = Resolve(*this);
    return r ? r->time : 0.0f;
}

int Tween::CompletedLoops() const {
    const Record* r = Resolve(*this);
    return r ? r->completed_loops : 0;
}

// ---- sequence building ----

Sequence Sequence::AddItem(float at, bool at_end, bool prepend, Tween tween, Callback callback,
                           bool is_join) const {
    Record* seq = Resolve(*this);
    if (!seq) return *this;
    if (seq->locked || seq->started) {
        Log::Warning("Tween: a sequence cannot change once it has started");
        return *this;
    }
    Item item;
    // The null handle marks a callback item, which is how the callback methods below call this.
    const bool is_tween = tween.Generation() != 0;
    if (is_tween) {
        Record* child = Resolve(tween);
        if (!child) return *this;
        // A started child has already read its start value and used up some of its time, so it no
        // longer fits a timeline that starts it at time 0.
        if (tween.Index() == index_ || child->parent >= 0 || child->started) {
            Log::Warning(
                "Tween: a tween that started, or already sits in a sequence, cannot join one");
            return *this;
        }
        if (child->loops < 0) {
            Log::Warning("Tween: endless loops inside a sequence play once");
            child->loops = 1;
        }
        // Closes a nested sequence to further building, since its length is measured just below
        // and must not change afterwards.
        Lock(tween.Index());
        // From here on Update and the searches by id or target pass the child over, and its parent
        // drives it.
        child->parent = static_cast<std::int32_t>(index_);
        item.child = tween.Index();
        item.child_generation = tween.Generation();
        // A delay of 0.5, a duration of 1 and three loops make a span of 3.5.
        item.span = child->delay + child->duration * static_cast<float>(child->loops);
    } else {
        item.callback = std::move(callback);
    }
    if (!std::isfinite(at) || at < 0.0f) at = 0.0f;
    // Append goes after the whole timeline so far, which ends with its
    // longest item: a joined tween that outlasts the one it joined holds
    // back whatever is appended next.
    if (prepend) {
        // Makes room at the front. The join position moves by the same amount, so a later Join
        // still lines up with the last appended tween.
        for (Item& existing : seq->items) existing.at += item.span;
        seq->last_append_at += item.span;
        seq->duration += item.span;
        item.at = 0.0f;
    } else if (is_join) {
        item.at = seq->last_append_at;
    } else if (at_end) {
        // After appending A (1 s) and joining B (3 s), the next append lands at 3, and a Join
        // after that starts at 3 too.
        item.at = seq->duration;
        if (is_tween) seq->last_append_at = item.at;
    } else {
        item.at = at;
    }
    // An item that ends inside the existing timeline leaves the duration as it is.
    seq->duration = std::max(seq->duration, item.at + item.span);
    seq->items.push_back(std::move(item));
    return *this;
}

Sequence Sequence::Append(Tween tween) const {
    return AddItem(0, true, false, tween, {}, false);
}
Sequence Sequence::Join(Tween tween) const {
    return AddItem(0, false, false, tween, {}, true);
}
Sequence Sequence::Insert(float at, Tween tween) const {
    return AddItem(at, false, false, tween, {}, false);
}
Sequence Sequence::Prepend(Tween tween) const {
    return AddItem(0, false, true, tween, {}, false);
}

Sequence Sequence::AppendInterval(float seconds) const {
    if (Record* seq = Resolve(*this); seq && !seq->locked && !seq->started) {
        // An interval is no item, just a later end for the timeline, so the next Append starts
        // after the gap.
        seq->duration += std::max(0.0f, std::isfinite(seconds) ? seconds : 0.0f);
    }
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) const {
    if (Record* seq = Resolve(*this); seq && !seq->locked && !seq->started) {
        const float shift = std::max(0.0f, std::isfinite(seconds) ? seconds : 0.0f);
        for (Item& item : seq->items) item.at += shift;
        seq->last_append_at += shift;
        seq->duration += shift;
    }
    return *this;
}

Sequence Sequence::AppendCallback(Callback callback) const {
    Record* seq = Resolve(*this);
    // Placed at the current end without moving the join position, so a following Join still lines
    // up with the last appended tween.
    return AddItem(seq ? seq->duration : 0.0f, false, false, Tween(), std::move(callback), false);
}

Sequence Sequence::InsertCallback(float at, Callback callback) const {
    return AddItem(at, false, false, Tween(), std::move(callback), false);
}

Sequence Sequence::PrependCallback(Callback callback) const {
    return AddItem(0.0f, false, false, Tween(), std::move(callback), false);
}

// ---- manager ----

void TweenManager::Update(float scaled_delta, float unscaled_delta) {
    State& s = S();
    // A nested pass would advance the records a second time in one frame and clear the fresh flags
    // too early.
    if (s.updating) {
        Log::Warning("TweenManager::Update called from inside a tween callback; ignored");
        return;
    }
    // Negative and non-finite frame times count as zero, so one bad frame cannot turn a record's
    // time into NaN.
    const float scaled = std::isfinite(scaled_delta) ? std::max(0.0f, scaled_delta) : 0.0f;
    const float unscaled = std::isfinite(unscaled_delta) ? std::max(0.0f, unscaled_delta) : 0.0f;
    {
        BusyScope busy;
        s.updating = true;
        // Taken once, so slots added by callbacks during the pass lie beyond the end of the loop.
        const std::uint32_t count = s.count;
        for (std::uint32_t i = 0; i < count; ++i) {
            Record& r = At(i);
            // Children are left to their sequences. Completed records with auto-kill off rest here
            // until they are restarted, moved or killed.
            if (!r.alive || r.killed || r.fresh || r.parent >= 0 || r.paused || r.completed) {
                continue;
            }
            Advance(i, r.time + (r.unscaled ? unscaled : scaled));
        }
        s.updating = false;
        // Runs while `busy` is still open, so none of these slots has been freed and given to a
        // new tween yet.
        for (std::uint32_t index : s.fresh_slots) At(index).fresh = false;
        s.fresh_slots.clear();
    }
}

namespace {

template <class Match>
int KillMatching(Match match, bool complete) {
    State& s = S();
    BusyScope busy;
    int killed = 0;
    // The count is read again on each pass, so tweens that callbacks add further up the table are
    // tested as well.
    for (std::uint32_t i = 0; i < s.count; ++i) {
        Record& r = At(i);
        if (!r.alive || r.killed || r.parent >= 0 || !match(r)) continue;
        const std::uint32_t generation = r.generation;
        if (complete && !r.completed) {
            CompleteRecord(i);
            // Completion with auto-kill has already killed this one; it is counted but must not be
            // killed again.
            if (!Live(i, generation)) {
                ++killed;
                continue;
            }
        }
        KillWithCallback(i);
        ++killed;
    }
    return killed;
}

}  // namespace

int TweenManager::Kill(const TweenId& id, bool complete) {
    // Tweens without an id all compare equal to the empty id, so it is refused instead of killing
    // every one of them.
    if (id.IsNone()) return 0;
    return KillMatching([&](const Record& r) { return r.id == id; }, complete);
}

int TweenManager::Complete(const TweenId& id) {
    if (id.IsNone()) return 0;
    State& s = S();
    BusyScope busy;
    int done = 0;
    for (std::uint32_t i = 0; i < s.count; ++i) {
        Record& r = At(i);
        // Tweens already at their end are passed over and not counted.
        if (!r.alive || r.killed || r.parent >= 0 || r.completed || !(r.id == id)) continue;
        CompleteRecord(i);
        ++done;
    }
    return done;
}

int TweenManager::KillTarget(Handle<Tracked> target, bool complete) {
    if (!target.Id()) return 0;
    // Compares ids, not object pointers, and does not need the object to be resolved.
    return KillMatching(
        [&](const Record& r) { return r.has_target && r.target.Id() == target.Id(); }, complete);
}

int TweenManager::KillAll(bool complete) {
    return KillMatching([](const Record&) { return true; }, complete);
}

bool TweenManager::IsTweening(const TweenId& id) {
    State& s = S();
    for (std::uint32_t i = 0; i < s.count; ++i) {
        const Record& r = At(i);
        // Paused and completed tweens do not count, nor do children of a sequence, whose own id
        // stands for them.
        if (r.alive && !r.killed && r.parent < 0 && !r.paused && !r.completed && r.id == id) {
            return true;
        }
    }
    return false;
}

void TweenManager::SetDefaultEase(Ease ease) {
    // Begin relies on the default being a real curve, so Unset falls back to OutQuad.
    S().default_ease = ease == Ease::Unset ? Ease::OutQuad : ease;
}

Ease TweenManager::DefaultEase() {
    return S().default_ease;
}

void TweenManager::SetDefaultAutoKill(bool auto_kill) {
    // Copied into a record when it is allocated, so existing tweens keep their setting, whereas
    // the default ease is read when a tween starts.
    S().default_auto_kill = auto_kill;
}

std::size_t TweenManager::ActiveCount() {
    State& s = S();
    std::size_t live = 0;
    for (std::uint32_t i = 0; i < s.count; ++i) {
        const Record& r = At(i);
        // Adds 0 or 1. Paused and completed tweens still count, and a sequence counts once
        // whatever it contains.
        live += r.alive && !r.killed && r.parent < 0;
    }
    return live;
}

std::size_t TweenManager::Capacity() {
    // The high-water mark of slots, free ones included; it does not fall when tweens die, nor
    // after Reset.
    return S().count;
}

void TweenManager::Reset() {
    State& s = S();
    {
        // The scope collects all kills before anything is freed. If Reset is called from a
        // callback, the freeing waits for the outer call to end.
        BusyScope busy;
        for (std::uint32_t i = 0; i < s.count; ++i) {
            Record& r = At(i);
            // No OnKill fires here. Children already killed along with their sequence are skipped
            // by the test before it.
            if (r.alive && !r.killed) KillSilently(i);
        }
    }
    s.default_ease = Ease::OutQuad;
    s.default_auto_kill = true;
}

}  // namespace engine
