/*
 * Drives coroutines in steps on behalf of Behaviour hosts. Start() gives a root routine a slot in
 * one process-wide table and resumes it; a wait then records in that slot what it waits for, and
 * RunWaits() or RunEndOfFrame() resumes it once that holds. Routines awaited by others share the
 * root's slot, whose leaf tells which one to resume. Finish() frees the slot and raises its
 * generation, which makes old handles stale. The table has no lock and may grow during a resume,
 * so references into it must be fetched again afterwards.
 */
#include "engine/routine/routine.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/routine/behaviour.h"

namespace engine {
namespace {

// Running means that no wait is recorded, so the passes skip the slot.
enum class WaitKind { Running, Seconds, SecondsRealtime, NextFrame, EndOfFrame, Until, While };

// The state of one started root routine together with the chain it awaits. Just one wait is
// stored, since only the leaf of a chain can be waiting.
struct Slot {
    Behaviour* host = nullptr;
    Routine::Handle root;
    Routine::Handle leaf;  // the innermost routine of the chain: the one that waits
    WaitKind kind = WaitKind::Running;
    // Measured on clock.time for Seconds and on clock.realtime for SecondsRealtime.
    double due = 0;
    const std::function<bool()>* condition = nullptr;  // lives in the suspended frame
    std::int64_t frame = 0;                            // frame count when it began waiting
    std::uint64_t end_of_frame_pass = 0;  // end-of-frame pass count when it began waiting
    std::uint32_t generation = 1;
    int running = 0;  // > 0 while it is being resumed (it may be nested)
    // Set while the step that a timed wait ended runs: that wait's clock and
    // due time, which the next timed wait of the same clock counts from.
    WaitKind carry_kind = WaitKind::Running;
    double carry_due = 0;
    // A stop that arrived while the routine was on the call stack; Resume() or RunWaits() carries
    // it out later.
    bool stop_requested = false;
    bool used = false;
};

struct Scheduler {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used: promise slot 0 means "not started"
    std::vector<std::uint32_t> free_slots;
    std::uint64_t end_of_frame_passes = 0;
    int running_count = 0;
};

Scheduler& Sched() {
    static Scheduler* scheduler = new Scheduler();  // outlives static destructors
    return *scheduler;
}

}  // namespace

// Frees a slot and destroys its routine. The frame must not be executing at this point, so callers
// check `running` first.
void RoutineScheduler::Finish(std::uint32_t index) {
    Scheduler& s = Sched();
    Slot& slot = s.slots[index];
    Routine::Handle root = slot.root;
    Behaviour* host = slot.host;
    // A raised generation makes handles to the old routine stale; on wrap-around 0 is skipped and
    // it restarts at 1.
    const std::uint32_t generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    slot = Slot{};
    slot.generation = generation;
    // The slot is reset and the counts are settled before the frame is destroyed, because
    // destructors of its locals may start or stop routines and must find the table consistent.
    s.free_slots.push_back(index);
    --s.running_count;
    if (host) --host->routine_count_;
    // Destroying the root destroys the frames it awaits too (they are owned
    // by temporaries inside it).
    if (root) root.destroy();
}

// Runs one step: from the current wait to the next one or to the end. When an awaited routine
// ends, its parent goes on within this same call.
void RoutineScheduler::Resume(std::uint32_t index) {
    Scheduler& s = Sched();
    Routine::Handle leaf = s.slots[index].leaf;
    // Cleared before resuming; a wait reached during the step writes its own kind here, and it
    // must not be overwritten afterwards.
    s.slots[index].kind = WaitKind::Running;
    ++s.slots[index].running;
    leaf.resume();
    // Re-fetch: routines started meanwhile may have grown the table.
    Slot& slot = s.slots[index];
    --slot.running;
    if (slot.running == 0) slot.carry_kind = WaitKind::Running;  // the step is over
    // Stops requested during the step take effect here, when the frame is suspended and can be
    // destroyed.
    if (slot.running == 0 && (slot.stop_requested || slot.root.done())) Finish(index);
}

namespace {

// Rethrows the current exception to read its message, so it must be called from inside a catch
// block; elsewhere `throw;` would terminate the program.
void ReportConditionFailure() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine ended: its wait condition failed: ") + e.what());
    } catch (...) {
        Log::Error("Routine ended: its wait condition failed with an unknown exception");
    }
}

// While this is false the passes leave the routine waiting in its slot; they do not end it.
bool HostCanStep(const Slot& slot) {
    return slot.host && !slot.host->IsDestroying() && slot.host->GetObject() &&
           slot.host->GetObject()->ActiveInHierarchy();
}

}  // namespace

// --- Routine -----------------------------------------------------------------

Routine Routine::promise_type::get_return_object() noexcept {
    return Routine(Handle::from_promise(*this));
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> self) noexcept {
    // Runs when a routine ends. A child hands the leaf back to its parent and control goes
    // straight there without growing the stack; a root returns to Resume(), which sees done() and
    // finishes the slot.
    promise_type& promise = self.promise();
    if (promise.parent) {
        if (promise.slot != 0) Sched().slots[promise.slot].leaf = promise.parent;
        return promise.parent;
    }
    return std::noop_coroutine();
}

// Logs and swallows the exception. The routine then ends as usual, so a parent that awaits it is
// resumed.
void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine ended by an unknown exception");
    }
}

// Destroys the frame it holds before taking the other one; the self-check keeps that frame alive
// on self-assignment.
Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle awaiting) noexcept {
    // Links the child to its parent and passes on the slot before the child runs, so a wait inside
    // it is recorded in the root's slot. Slot 0 means the chain was not started by the scheduler.
    promise_type& child = handle_.promise();
    child.parent = awaiting;
    child.slot = awaiting.promise().slot;
    if (child.slot != 0) Sched().slots[child.slot].leaf = handle_;
    return handle_;  // runs the child now, up to its first wait
}

// --- Waits -------------------------------------------------------------------

bool WaitInstruction::await_suspend(Routine::Handle awaiting) const noexcept {
    // Records the wait in the slot and suspends; returning false lets the coroutine run on without
    // suspending.
    const std::uint32_t index = awaiting.promise().slot;
    if (index == 0) return true;  // not driven by the scheduler; never resumed
    Slot& slot = Sched().slots[index];
    const FrameClock& clock = FrameClock::Get();
    const WaitKind timed = kind == Kind::Seconds           ? WaitKind::Seconds
                           : kind == Kind::SecondsRealtime ? WaitKind::SecondsRealtime
                                                           : WaitKind::Running;
    // True in a step that a timed wait of the same clock has just ended. Counting from that wait's
    // due time keeps repeated waits from drifting by the frame overshoot.
    const bool carried = timed != WaitKind::Running && slot.carry_kind == timed;
    if (carried &&
        slot.carry_due + seconds <= (timed == WaitKind::Seconds ? clock.time : clock.realtime)) {
        // Example: a wait due at 1.0 ends in a frame at 1.25. A following 0.1 is due at 1.1,
        // already past, so the step goes on; another 0.2 is due at 1.3 and suspends.
        slot.carry_due += seconds;  // already over: the step goes on
        return false;
    }
    // Counts from where the last wait was due when carried, else from now.
    const double from =
        carried ? slot.carry_due : (timed == WaitKind::Seconds ? clock.time : clock.realtime);
    // Used up by the first wait that suspends, whatever its kind.
    slot.carry_kind = WaitKind::Running;
    slot.leaf = awaiting;
    // RunWaits() compares this with the current frame count, so the wait cannot end in the frame
    // in which it began.
    slot.frame = clock.frame_count;
    slot.end_of_frame_pass = Sched().end_of_frame_passes;
    slot.condition = nullptr;
    switch (kind) {
        case Kind::Seconds:
        case Kind::SecondsRealtime:
            slot.kind = timed;
            slot.due = from + seconds;
            break;
        case Kind::NextFrame: slot.kind = WaitKind::NextFrame; break;
        case Kind::EndOfFrame: slot.kind = WaitKind::EndOfFrame; break;
        case Kind::Until:
            slot.kind = WaitKind::Until;
            // An empty function is stored as null, which RunWaits() takes as satisfied; calling it
            // would throw.
            slot.condition = condition ? &condition : nullptr;
            break;
        case Kind::While:
            slot.kind = WaitKind::While;
            slot.condition = condition ? &condition : nullptr;
            break;
    }
    return true;
}

// --- Scheduler ---------------------------------------------------------------

RoutineHandle RoutineScheduler::Start(Behaviour& host, Routine routine) {
    // Takes the routine over and runs its first step before returning. An empty or finished
    // routine gives a null handle.
    if (!routine.Valid() || routine.Done()) return {};
    if (!host.GetObject() || !host.GetObject()->ActiveInHierarchy() || host.IsDestroying()) {
        Log::Warning(
            "StartRoutine: the host object is inactive or being destroyed; routine dropped");
        return {};  // the Routine destructor frees the unstarted frame
    }
    Scheduler& s = Sched();
    std::uint32_t index;
    if (!s.free_slots.empty()) {
        // A reused slot keeps its raised generation, so handles to its former routine do not match
        // the new one.
        index = s.free_slots.back();
        s.free_slots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.slots.size());
        s.slots.push_back(Slot{});
    }
    // From here the slot owns the frame and Finish() destroys it, no longer the Routine object.
    Routine::Handle root = routine.Release();
    root.promise().slot = index;
    Slot& slot = s.slots[index];
    slot.host = &host;
    slot.root = root;
    slot.leaf = root;
    slot.used = true;
    ++s.running_count;
    ++host.routine_count_;
    // Built before the first step, which may finish the routine and change the generation, or grow
    // the table and leave `slot` dangling. The returned handle can therefore be stale already.
    const RoutineHandle handle{index, slot.generation};
    Resume(index);
    return handle;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    Scheduler& s = Sched();
    if (!handle || handle.slot >= s.slots.size()) return;
    Slot& slot = s.slots[handle.slot];
    // Guards against a handle whose slot was freed or given to another routine since.
    if (!slot.used || slot.generation != handle.generation) return;
    if (slot.running > 0) {
        slot.stop_requested = true;  // it is on the call stack; ends at its next wait
        return;
    }
    Finish(handle.slot);
}

void RoutineScheduler::StopHost(Behaviour& host) {
    Scheduler& s = Sched();
    // The scan ends early once the host's count reaches 0. Routines on the call stack are just
    // marked and stay counted until they finish.
    for (std::uint32_t i = 1; i < s.slots.size() && host.routine_count_ > 0; ++i) {
        Slot& slot = s.slots[i];
        if (!slot.used || slot.host != &host) continue;
        if (slot.running > 0) {
            slot.stop_requested = true;
        } else {
            Finish(i);
        }
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) {
    Scheduler& s = Sched();
    if (!handle || handle.slot >= s.slots.size()) return false;
    const Slot& slot = s.slots[handle.slot];
    // A routine that was asked to stop counts as not running, even while its last step is still
    // executing.
    return slot.used && slot.generation == handle.generation && !slot.stop_requested;
}

int RoutineScheduler::RunningCount() {
    return Sched().running_count;
}

// Ends timed, next-frame and condition waits that are due, in slot order.
void RoutineScheduler::RunWaits() {
    Scheduler& s = Sched();
    const FrameClock& clock = FrameClock::Get();
    // Slots added during the pass began waiting this frame and are not due.
    const std::size_t count = s.slots.size();
    for (std::uint32_t i = 1; i < count; ++i) {
        Slot& slot = s.slots[i];
        if (!slot.used || slot.running > 0 || slot.stop_requested) continue;
        // End-of-frame waits belong to RunEndOfFrame().
        if (slot.kind == WaitKind::Running || slot.kind == WaitKind::EndOfFrame) continue;
        // Also covers a slot freed and reused during this pass: its new wait carries the current
        // frame count and is left for a later frame.
        if (slot.frame >= clock.frame_count || !HostCanStep(slot)) continue;
        bool ready = false;
        switch (slot.kind) {
            case WaitKind::Seconds: ready = clock.time >= slot.due; break;
            case WaitKind::SecondsRealtime: ready = clock.realtime >= slot.due; break;
            case WaitKind::NextFrame: ready = true; break;
            case WaitKind::Until:
            case WaitKind::While: {
                const WaitKind kind = slot.kind;
                bool holds = kind == WaitKind::While;  // a null condition ends either wait
                if (const std::function<bool()>* condition = slot.condition) {
                    // Marked running: a condition that stops its own routine
                    // must not free the frame it is running from. The table
                    // may grow meanwhile, so `slot` is not used past the call.
                    ++slot.running;
                    bool failed = false;
                    try {
                        holds = (*condition)();
                    } catch (...) {
                        ReportConditionFailure();  // it can never be satisfied
                        failed = true;
                    }
                    Slot& after = s.slots[i];
                    --after.running;
                    // Either way the routine ends without another step; this is also where a stop
                    // made by the condition itself takes effect.
                    if (failed || after.stop_requested) {
                        Finish(i);
                        continue;
                    }
                }
                ready = kind == WaitKind::Until ? holds : !holds;
                break;
            }
            case WaitKind::Running:
            case WaitKind::EndOfFrame: break;
        }
        // The condition may have stopped this very routine.
        if (ready && s.slots[i].used && !s.slots[i].stop_requested) {
            // Hands the due time to the coming step: if a wait due at 1.0 ends at 1.03, a
            // one-second wait right after it is due at 2.0, not 2.03.
            if (s.slots[i].kind == WaitKind::Seconds ||
                s.slots[i].kind == WaitKind::SecondsRealtime) {
                s.slots[i].carry_kind = s.slots[i].kind;
                s.slots[i].carry_due = s.slots[i].due;
            }
            Resume(i);
        }
    }
}

void RoutineScheduler::RunEndOfFrame() {
    Scheduler& s = Sched();
    // Raised before the loop, so waits begun earlier hold a smaller number and run, while one
    // begun during this pass holds the same number and waits for the next pass. A loop on end of
    // frame thus steps once per pass.
    const std::uint64_t pass = ++s.end_of_frame_passes;
    const std::size_t count = s.slots.size();
    for (std::uint32_t i = 1; i < count; ++i) {
        Slot& slot = s.slots[i];
        if (!slot.used || slot.running > 0 || slot.stop_requested) continue;
        if (slot.kind != WaitKind::EndOfFrame || slot.end_of_frame_pass >= pass) continue;
        if (!HostCanStep(slot)) continue;
        Resume(i);
    }
}

// Finds the earliest due time on each clock, infinity where nothing waits; a time may already have
// passed. Waits without a due time set next_frame instead, as they have to be looked at again each
// frame. Routines whose host cannot step are left out.
RoutineScheduler::Due RoutineScheduler::NextDue() {
    Due due;
    due.scaled = std::numeric_limits<double>::infinity();
    due.realtime = std::numeric_limits<double>::infinity();
    const Scheduler& s = Sched();
    for (std::uint32_t i = 1; i < s.slots.size(); ++i) {
        const Slot& slot = s.slots[i];
        if (!slot.used || slot.running > 0 || slot.stop_requested || !HostCanStep(slot)) continue;
        switch (slot.kind) {
            case WaitKind::Seconds: due.scaled = std::min(due.scaled, slot.due); break;
            case WaitKind::SecondsRealtime: due.realtime = std::min(due.realtime, slot.due); break;
            case WaitKind::Running: break;
            case WaitKind::NextFrame:
            case WaitKind::EndOfFrame:
            case WaitKind::Until:
            case WaitKind::While: due.next_frame = true; break;
        }
    }
    return due;
}

// Ends suspended routines at once; those on the call stack are marked and end when their step
// suspends.
void RoutineScheduler::StopAll() {
    Scheduler& s = Sched();
    for (std::uint32_t i = 1; i < s.slots.size(); ++i) {
        Slot& slot = s.slots[i];
        if (!slot.used) continue;
        if (slot.running > 0) {
            slot.stop_requested = true;
        } else {
            Finish(i);
        }
    }
}

// --- Behaviour ---------------------------------------------------------------

Behaviour::~Behaviour() {
    // Slots keep a raw pointer to their host, so its suspended routines are ended before it goes
    // away.
    if (routine_count_ > 0) RoutineScheduler::StopHost(*this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return RoutineScheduler::Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    Scheduler& s = Sched();
    // Rejects handles that belong to another host. A stale handle whose slot was reused by this
    // same host passes here and is caught by the generation check in Stop().
    if (!handle || handle.slot >= s.slots.size() || s.slots[handle.slot].host != this) return;
    RoutineScheduler::Stop(handle);
}

void Behaviour::StopAllRoutines() {
    // The count spares a host without routines the scan through the table.
    if (routine_count_ > 0) RoutineScheduler::StopHost(*this);
}

}  // namespace engine
