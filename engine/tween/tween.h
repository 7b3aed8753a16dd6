#pragma once
// Tweens and sequences.
//
// A Tween is a small value handle (slot index + generation) into the
// TweenManager's table; copying it copies the reference, not the animation.
// Once the tween is killed (or completes with auto-kill on, the default) the
// handle is dead: every call on it does nothing and the queries answer
// false / 0, so callers never need to check before calling.
//
// Values reach their object through a getter/setter pair. When a tween has a
// target (SetTarget, a weak handle), it ends silently as soon as the target is
// gone: no setter, no callback, not even OnKill, ever runs into a dead object.
//
// Timing: a tween's time runs through its delay, then `loops` rounds of its
// duration. The start value is read from the getter when the delay is over,
// so a tween built now moves from wherever the value is when it begins.
// Callbacks fire in this order within one update: OnStart, OnUpdate,
// OnStepComplete (once per finished loop), OnComplete, OnKill.
//
// Safety: callbacks may create, kill or complete any tween, including the one
// that is calling. Tweens created during an update begin on the next update.
// Main thread only.

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/handle.h"
#include "engine/tween/ease.h"
#include "engine/tween/path_curve.h"
#include "engine/tween/tween_value.h"

namespace engine {

enum class LoopType : std::uint8_t {
    Restart,      // each loop starts again from the start value
    Yoyo,         // every other loop plays backwards
    Incremental,  // each loop continues from where the last one ended
};

// A tween's id: none, an integer (usually an object's instance id) or a text.
// An int id and a text id never match each other, even "5" and 5.
class TweenId {
public:
    TweenId() = default;
    template <std::integral I>
    TweenId(I value) : value_(static_cast<std::int64_t>(value)) {}
    TweenId(std::string value) : value_(std::move(value)) {}
    TweenId(const char* value) : value_(std::string(value ? value : "")) {}

    bool IsNone() const { return std::holds_alternative<std::monostate>(value_); }
    friend bool operator==(const TweenId&, const TweenId&) = default;
    std::string ToString() const;

private:
    std::variant<std::monostate, std::int64_t, std::string> value_;
};

class Tween {
public:
    using Callback = std::function<void()>;
    // The value type is deduced from the end value (or strength, points), so
    // plain lambdas can be passed as getter and setter.
    template <class T>
    using Getter = std::type_identity_t<std::function<T()>>;
    template <class T>
    using Setter = std::type_identity_t<std::function<void(const T&)>>;

    Tween() = default;

    // A tween that moves a value from its current value (read when the tween
    // starts) to `end` over `duration` seconds.
    template <class T>
    static Tween To(Getter<T> getter, Setter<T> setter, const T& end, float duration) {
        using Traits = TweenTraits<T>;
        return MakeTo(WrapGetter<T>(std::move(getter)), WrapSetter<T>(std::move(setter)),
                      Traits::To(end), Traits::kComponents, duration);
    }

    // A float from `from` to `to` with no object behind it; `on_value` sees
    // every step (counting labels, a curve parameter t).
    static Tween Float(float from, float to, float duration, std::function<void(float)> on_value);

    // Nothing but time: `callback` runs after `delay` seconds.
    static Tween DelayedCall(float delay, Callback callback);

    // Knocks the value towards start + `punch` and lets it swing back to the
    // start: about `vibrato` swings per second, each back-swing `elasticity`
    // (0..1) times as far as the swing before; it always ends on the start.
    template <class T>
    static Tween Punch(Getter<T> getter, Setter<T> setter, const T& punch, float duration,
                       int vibrato = 10, float elasticity = 1.0f) {
        using Traits = TweenTraits<T>;
        return MakePunch(WrapGetter<T>(std::move(getter)), WrapSetter<T>(std::move(setter)),
                         Traits::To(punch), Traits::kComponents, duration, vibrato, elasticity);
    }

    struct ShakeOptions {
        int vibrato = 10;          // direction changes per second
        float randomness = 90.0f;  // degrees a new direction may stray from the reverse of the last
        bool fade_out = true;      // the strength falls to zero over the shake
        bool snapping = false;     // values are rounded to whole numbers
        std::uint32_t seed = 0;    // 0 picks the next seed of the manager's own sequence
    };

    // Shakes the value around its start (2D in x/y for vector values, along
    // the one axis for a float) and ends on the start. `strength` is per
    // component: a Vec2 (10, 10) shakes 10 units on both axes.
    template <class T>
    static Tween Shake(Getter<T> getter, Setter<T> setter, float duration, const T& strength,
                       ShakeOptions options) {
        using Traits = TweenTraits<T>;
        return MakeShake(WrapGetter<T>(std::move(getter)), WrapSetter<T>(std::move(setter)),
                         Traits::To(strength), Traits::kComponents, duration, options);
    }
    template <class T>
    static Tween Shake(Getter<T> getter, Setter<T> setter, float duration, const T& strength) {
        return Shake<T>(std::move(getter), std::move(setter), duration, strength, ShakeOptions{});
    }

    struct PathOptions {
        PathType type = PathType::CatmullRom;
        bool closed = false;  // the path returns to its first point
        int resolution = 10;  // samples per segment for even speed along the curve
    };

    // Moves the value from its start through `points` in order. When the
    // first point equals the start value it is not visited twice. Speed along
    // the path is even (by arc length), then shaped by the ease.
    template <class T>
    static Tween Path(Getter<T> getter, Setter<T> setter, const std::vector<T>& points,
                      float duration, PathOptions options) {
        using Traits = TweenTraits<T>;
        std::vector<TweenValue> converted;
        converted.reserve(points.size());
        for (const T& point : points) converted.push_back(Traits::To(point));
        return MakePath(WrapGetter<T>(std::move(getter)), WrapSetter<T>(std::move(setter)),
                        std::move(converted), Traits::kComponents, duration, options);
    }
    template <class T>
    static Tween Path(Getter<T> getter, Setter<T> setter, const std::vector<T>& points,
                      float duration) {
        return Path<T>(std::move(getter), std::move(setter), points, duration, PathOptions{});
    }

    // Settings. Each returns the handle for chaining; on a dead handle they do nothing.
    // Timing settings (delay, loops) of a tween inside a sequence must be set
    // before the sequence starts.
    Tween SetEase(Ease ease) const;
    Tween SetEase(Ease ease, float overshoot) const;  // Back overshoot, or Elastic amplitude
    Tween SetEase(Ease ease, float amplitude, float period) const;
    Tween SetEase(std::function<float(float)> curve) const;  // custom 0..1 -> share
    Tween SetDelay(float seconds) const;
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;  // -1: forever
    Tween SetId(TweenId id) const;
    Tween SetTarget(Handle<Tracked> target) const;
    Tween SetUpdate(bool unscaled) const;  // true: real time, ignoring the time scale
    Tween SetAutoKill(bool auto_kill) const;
    Tween SetRelative(bool relative = true) const;  // To: `end` is an offset from the start

    Tween OnStart(Callback callback) const;
    Tween OnUpdate(Callback callback) const;
    Tween OnStepComplete(Callback callback) const;
    Tween OnComplete(Callback callback) const;
    Tween OnKill(Callback callback) const;

    // Control.
    void Kill(bool complete = false) const;  // complete: jump to the end first (OnComplete fires)
    void Complete() const;                   // jump to the end; killed unless auto-kill is off
    void Pause() const;
    void Play() const;
    void Restart() const;  // back to time 0 (delay included) and playing
    // Jumps to `seconds` of the tween's own time (delay included), firing the
    // callbacks it passes, then plays or pauses.
    void Goto(float seconds, bool and_play = false) const;

    // Queries.
    bool IsActive() const;   // alive (not killed)
    bool IsPlaying() const;  // alive, started or in its delay, not paused, not complete
    bool IsComplete() const;
    float Duration(bool include_loops = true) const;  // without the delay; -1 for endless loops
    float Elapsed() const;  // seconds of the tween's own time, delay included
    int CompletedLoops() const;

    explicit operator bool() const { return IsActive(); }
    friend bool operator==(const Tween&, const Tween&) = default;

    std::uint32_t Index() const { return index_; }
    std::uint32_t Generation() const { return generation_; }

protected:
    friend class TweenManager;
    friend class Sequence;
    Tween(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}

    using ValueGetter = std::function<TweenValue()>;
    using ValueSetter = std::function<void(const TweenValue&)>;

    template <class T>
    static ValueGetter WrapGetter(std::function<T()> getter) {
        if (!getter) return {};
        return [g = std::move(getter)]() { return TweenTraits<T>::To(g()); };
    }
    template <class T>
    static ValueSetter WrapSetter(std::function<void(const T&)> setter) {
        if (!setter) return {};
        return [s = std::move(setter)](const TweenValue& value) { s(TweenTraits<T>::From(value)); };
    }

    static Tween MakeTo(ValueGetter getter, ValueSetter setter, TweenValue end,
                        std::size_t components, float duration);
    static Tween MakePunch(ValueGetter getter, ValueSetter setter, TweenValue punch,
                           std::size_t components, float duration, int vibrato, float elasticity);
    static Tween MakeShake(ValueGetter getter, ValueSetter setter, TweenValue strength,
                           std::size_t components, float duration, const ShakeOptions& options);
    static Tween MakePath(ValueGetter getter, ValueSetter setter, std::vector<TweenValue> points,
                          std::size_t components, float duration, const PathOptions& options);

    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;  // 0: the null handle
};

// A timeline of tweens, intervals and callbacks, played as one tween (it has
// its own delay, loops, ease-free time, id and callbacks). A tween put in a
// sequence belongs to it: it is no longer updated, found by id or killed on
// its own, and dies with the sequence. Building must happen before the
// sequence's first update; later additions are refused with a warning.
// Endless loops inside a sequence are played once.
//
// Append puts an item at the end of the whole timeline so far, that is after
// its longest item: a joined tween that outlasts the one it joined holds back
// what is appended next. Insert past the end moves the end too.
//
// A sequence's own time is linear and its loops restart or yoyo: SetEase with
// anything but Ease::Linear, and SetLoops with LoopType::Incremental, are
// refused with a warning (the children carry eases and incremental loops).
// A Yoyo sequence plays its timeline backwards on every other loop and fires
// its callbacks again as the playhead passes them on the way back; a callback
// at a turning point (the very start or end) fires once there, not twice.
class Sequence : public Tween {
public:
    Sequence() = default;
    static Sequence Create();

    Sequence Append(Tween tween) const;            // after the end of everything so far
    Sequence Join(Tween tween) const;              // at the start of the last appended tween
    Sequence Insert(float at, Tween tween) const;  // at a time of its own
    Sequence Prepend(Tween tween) const;           // before everything, shifting it
    Sequence AppendInterval(float seconds) const;
    Sequence PrependInterval(float seconds) const;
    Sequence AppendCallback(Callback callback) const;
    Sequence InsertCallback(float at, Callback callback) const;
    Sequence PrependCallback(Callback callback) const;

    // The Tween settings, returning the Sequence so chains keep building.
    Sequence SetDelay(float seconds) const { return Wrap(Tween::SetDelay(seconds)); }
    Sequence SetLoops(int loops, LoopType type = LoopType::Restart) const {
        return Wrap(Tween::SetLoops(loops, type));
    }
    Sequence SetId(TweenId id) const { return Wrap(Tween::SetId(std::move(id))); }
    Sequence SetTarget(Handle<Tracked> target) const { return Wrap(Tween::SetTarget(target)); }
    Sequence SetUpdate(bool unscaled) const { return Wrap(Tween::SetUpdate(unscaled)); }
    Sequence SetAutoKill(bool auto_kill) const { return Wrap(Tween::SetAutoKill(auto_kill)); }
    Sequence OnStart(Callback c) const { return Wrap(Tween::OnStart(std::move(c))); }
    Sequence OnUpdate(Callback c) const { return Wrap(Tween::OnUpdate(std::move(c))); }
    Sequence OnStepComplete(Callback c) const { return Wrap(Tween::OnStepComplete(std::move(c))); }
    Sequence OnComplete(Callback c) const { return Wrap(Tween::OnComplete(std::move(c))); }
    Sequence OnKill(Callback c) const { return Wrap(Tween::OnKill(std::move(c))); }

private:
    friend class TweenManager;
    Sequence(std::uint32_t index, std::uint32_t generation) : Tween(index, generation) {}
    static Sequence Wrap(Tween tween) { return Sequence(tween.index_, tween.generation_); }
    Sequence AddItem(float at, bool at_end, bool prepend, Tween tween, Callback callback,
                     bool is_join) const;
};

}  // namespace engine
