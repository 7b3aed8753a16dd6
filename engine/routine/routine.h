#pragma once
// Step routines: C++20 coroutines that wait on the engine clock, hosted by a
// Behaviour (engine/routine/behaviour.h).
//
//   Routine Blink(Handle<Object> lamp, float period) {   // parameters by value
//       while (true) {
//           if (Object* o = lamp.Get()) o->SetActive(!o->ActiveSelf());
//           co_await WaitForSeconds(period);
//       }
//   }
//   host->StartRoutine(Blink(lamp->GetHandle(), 0.5f));
//
// Waits, each resumed no earlier than the next frame, except as below:
//   WaitForSeconds(s)          scaled time: never ends while the time scale is 0
//   WaitForSecondsRealtime(s)  real time since start-up, ignores the time scale
//   NextFrame()                the Routines phase of the next frame
//   WaitForEndOfFrame()        the EndOfFrame phase (after tweens, before
//                              destroys and render) of this frame, or of the
//                              next one when awaited during that phase
//   WaitUntil(f) / WaitWhile(f)  checked once per frame in the Routines phase
//   co_await OtherRoutine(...) runs it at once up to its first wait; the
//                              caller goes on in the same step it finishes
//
// Timed waits in a row keep their overshoot: a wait of the same clock begun
// in the step that a timed wait ended counts from that wait's due time, not
// from the frame's time, so a run of short waits totals its nominal time
// rather than a whole frame each; when that due time has already passed, the
// routine goes on in the same step. A wait begun any other way counts from
// now and never ends early.
//
// StartRoutine runs the routine synchronously up to its first wait. A routine
// ends when it returns, when it is stopped, or when its host is destroyed or
// its object deactivated (disabling only the host component does not stop
// it). An ended routine's frame, and the frames of routines it awaits, are
// destroyed at once, so locals' destructors run and nothing leaks. An
// exception escaping a routine, or its wait condition, is logged and ends
// that routine; a routine awaiting it goes on (a failed condition ends the
// whole chain that waits on it).
//
// Capture hazard: a coroutine lambda's captures live in the lambda object,
// not in the coroutine frame. `host->StartRoutine([&]() -> Routine { ... }())`
// or `[this, x]() -> Routine {...}()` leaves the frame reading a destroyed
// lambda after the first wait. Write routines as member functions or free
// functions and pass what they need as parameters by value (parameters are
// copied into the frame); hold objects by Handle and check them after each
// wait, since anything may have been destroyed meanwhile.
//
// Main thread only.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

class Routine {
public:
    struct promise_type {
        Routine get_return_object() noexcept;
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(
                std::coroutine_handle<promise_type> self) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        std::uint32_t slot = 0;                      // the scheduler slot of the chain
        std::coroutine_handle<promise_type> parent;  // the routine awaiting this one
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    // Gives up ownership of the frame (the scheduler takes it).
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    // Awaiting another routine from inside a routine.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

// One wait; copyable, so a wait can be chosen first and awaited later
// (the due time is taken when it is awaited).
struct WaitInstruction {
    enum class Kind { Seconds, SecondsRealtime, NextFrame, EndOfFrame, Until, While };
    Kind kind = Kind::NextFrame;
    float seconds = 0;
    std::function<bool()> condition;

    bool await_ready() const noexcept { return false; }
    // False (go on at once) for a timed wait whose carried due time has passed.
    bool await_suspend(Routine::Handle awaiting) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitInstruction WaitForSeconds(float seconds) {
    return {WaitInstruction::Kind::Seconds, seconds, {}};
}
inline WaitInstruction WaitForSecondsRealtime(float seconds) {
    return {WaitInstruction::Kind::SecondsRealtime, seconds, {}};
}
inline WaitInstruction NextFrame() {
    return {WaitInstruction::Kind::NextFrame, 0, {}};
}
inline WaitInstruction WaitForEndOfFrame() {
    return {WaitInstruction::Kind::EndOfFrame, 0, {}};
}
// g++ 12 destroys a lambda (or any aggregate) made as a temporary inside a
// co_await expression twice. A lambda whose captures own something (a
// shared_ptr, a string, a std::function) then frees it twice. So a lambda
// written in place must capture only what a second destruction leaves alone:
// frame locals by reference ([&], the frame outlives the wait), plain values,
// pointers and handles. This check refuses the others at compile time; a
// condition that must own its captures is named first (an lvalue
// std::function) and the named wait is awaited.
namespace routine_detail {
template <class F>
constexpr bool kSafeCondition =
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>> ||
    std::is_same_v<std::remove_cvref_t<F>, std::function<bool()>> ||
    std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t>;
}  // namespace routine_detail

// A null condition counts as already true.
template <class F>
WaitInstruction WaitUntil(F&& condition) {
    static_assert(routine_detail::kSafeCondition<F>,
                  "capture by reference or plain values, or name the condition first "
                  "(see the note above WaitUntil)");
    return {WaitInstruction::Kind::Until, 0, std::function<bool()>(std::forward<F>(condition))};
}
// Waits while the condition holds; a null condition counts as false.
template <class F>
WaitInstruction WaitWhile(F&& condition) {
    static_assert(routine_detail::kSafeCondition<F>,
                  "capture by reference or plain values, or name the condition first "
                  "(see the note above WaitUntil)");
    return {WaitInstruction::Kind::While, 0, std::function<bool()>(std::forward<F>(condition))};
}

// Names one started routine; stale once it ended (stopping it then does nothing).
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

class Behaviour;

// The App drives these; tests normally go through App::RunFrame.
class RoutineScheduler {
public:
    // Resumes routines whose wait is over (Routines phase).
    static void RunWaits();
    // Resumes routines waiting for the end of the frame (EndOfFrame phase).
    static void RunEndOfFrame();
    // Whether the routine is still running.
    static bool IsRunning(RoutineHandle handle);
    // Routines currently running, across all hosts.
    static int RunningCount();
    // Ends every routine (App teardown).
    static void StopAll();
    // How the Routines phase stands for the loop's sleep: whether some routine
    // must be looked at next frame (a frame wait, a condition), and the
    // earliest due time of the timed waits on each clock (infinity: none).
    struct Due {
        bool next_frame = false;
        double scaled = 0;    // engine time (FrameClock::time)
        double realtime = 0;  // FrameClock::realtime
    };
    static Due NextDue();

private:
    friend class Behaviour;
    friend class Routine;
    friend struct WaitInstruction;

    static RoutineHandle Start(Behaviour& host, Routine routine);
    static void Stop(RoutineHandle handle);
    static void StopHost(Behaviour& host);
    static void Resume(std::uint32_t slot);
    static void Finish(std::uint32_t slot);
};

}  // namespace engine
