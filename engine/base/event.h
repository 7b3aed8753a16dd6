#pragma once
// Event: a list of listeners invoked in the order they were added.
// AddListener returns a token; RemoveListener(token) takes effect at once,
// even from inside a listener during Invoke (the removed listener is skipped).
// Listeners added during Invoke hear the next Invoke, not the current one.
// Single-threaded: events belong to the main thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using ListenerToken = std::uint64_t;

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    ListenerToken AddListener(Listener listener) {
        ListenerToken token = next_token_++;
        slots_.push_back({token, std::move(listener)});
        return token;
    }

    void RemoveListener(ListenerToken token) {
        for (auto& slot : slots_) {
            if (slot.token == token) {
                slot.token = 0;
                dirty_ = true;
            }
        }
        Compact();
    }

    void RemoveAllListeners() {
        for (auto& slot : slots_) slot.token = 0;
        dirty_ = true;
        Compact();
    }

    void Invoke(Args... args) {
        ++invoking_;
        const std::size_t count = slots_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (slots_[i].token == 0) continue;
            // Copy: the listener may remove itself, and slots_ may grow meanwhile.
            Listener listener = slots_[i].listener;
            listener(args...);
        }
        --invoking_;
        Compact();
    }

    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (const auto& slot : slots_) n += slot.token != 0;
        return n;
    }

private:
    struct Slot {
        ListenerToken token;  // 0 marks a removed slot awaiting compaction
        Listener listener;
    };

    void Compact() {
        if (invoking_ > 0 || !dirty_) return;
        std::erase_if(slots_, [](const Slot& slot) { return slot.token == 0; });
        dirty_ = false;
    }

    std::vector<Slot> slots_;
    ListenerToken next_token_ = 1;
    int invoking_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
