#pragma once
// The back key and the input locks.
//
// EscapeInputHelper routes the back key through one chain of handlers in
// ascending order; the first handler that answers true takes the key. Each
// scene stack is one handler (front 8, default 9, back 10), the developer
// panel sits in front of all. While any busy key is held (every scene
// transition holds "{id}_Scene_Effect"), the key is ignored altogether.
// HandSystemHelper (hand_system_helper.h) holds the second lock list, for
// pointer input.
//
// A handler that throws ends that frame's chain; nothing is caught here.
#include <functional>
#include <string>
#include <vector>

#include "framework/core/singleton_behaviour.h"

namespace Halcyra::Helpers {

// A back-key handler: true when it took the key. Two handlers are the same
// handler when they name the same owner and slot (what "same target and
// method" means for a callable), so re-registering replaces the old entry.
struct PressBackEventHandler {
    std::function<bool()> call;
    const void* owner = nullptr;  // null: an anonymous handler, equal to no other
    int slot = 0;

    bool operator()() const { return call ? call() : false; }
    bool SameAs(const PressBackEventHandler& other) const {
        return owner != nullptr && owner == other.owner && slot == other.slot;
    }
};

struct PressBackData {
    PressBackEventHandler handler;
    int order = 0;  // lower runs first
    int guid = -1;  // an id for Remove(int); -1 when none is needed
};

class EscapeInputHelper : public SingletonBehaviour<EscapeInputHelper> {
public:
    // Drops every entry of the same handler, appends this one, and keeps the
    // list sorted by order (stable: equal orders keep registration order).
    void Append(PressBackEventHandler handler, int order, int guid);
    void Remove(const PressBackEventHandler& handler);
    void Remove(int handler);
    void Clear();

    void AppendBusy(const std::string& key);
    void RemoveBusy(const std::string& key);
    void ClearBusy();
    bool IsBusying() const { return !busys_.empty(); }
    bool HasBusy(const std::string& key) const;

    // Runs the chain once as if the key went down, busy keys ignored.
    void EscapeKeyDown();

    const std::vector<PressBackData>& Handlers() const { return handlers_; }
    const std::vector<std::string>& Busys() const { return busys_; }

protected:
    void Update() override;

private:
    void RunChain();

    std::vector<PressBackData> handlers_;
    std::vector<std::string> busys_;
};

}  // namespace Halcyra::Helpers
