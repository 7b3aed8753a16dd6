/*
 * Keeps the back-key handlers sorted by order and the busy keys as a list without duplicates.
 * Update starts the chain when the back key goes down and no busy key is held, while EscapeKeyDown
 * starts it without either test.
 */
#include "framework/input/escape_input_helper.h"

#include <algorithm>

#include "engine/app/input.h"

namespace Halcyra::Helpers {

void EscapeInputHelper::Append(PressBackEventHandler handler, int order, int guid) {
    Remove(handler);
    handlers_.push_back({std::move(handler), order, guid});
    std::stable_sort(
        handlers_.begin(), handlers_.end(),
        [](const PressBackData& a, const PressBackData& b) { return a.order < b.order; });
}

void EscapeInputHelper::Remove(const PressBackEventHandler& handler) {
    std::erase_if(handlers_, [&](const PressBackData& d) { return d.handler.SameAs(handler); });
}

void EscapeInputHelper::Remove(int handler) {
    std::erase_if(handlers_, [&](const PressBackData& d) { return d.guid == handler; });
}

void EscapeInputHelper::Clear() {
    handlers_.clear();
}

void EscapeInputHelper::AppendBusy(const std::string& key) {
    // A key is held once however often it is appended, so a single RemoveBusy frees it.
    if (!HasBusy(key)) busys_.push_back(key);
}

void EscapeInputHelper::RemoveBusy(const std::string& key) {
    std::erase(busys_, key);
}

void EscapeInputHelper::ClearBusy() {
    busys_.clear();
}

bool EscapeInputHelper::HasBusy(const std::string& key) const {
    return std::find(busys_.begin(), busys_.end(), key) != busys_.end();
}

void EscapeInputHelper::EscapeKeyDown() {
    RunChain();
}

void EscapeInputHelper::Update() {
    if (IsBusying() || !engine::Input::BackKeyDown()) return;
    RunChain();
}

void EscapeInputHelper::RunChain() {
    // A handler may register or remove handlers; walk a copy.
    const std::vector<PressBackData> chain = handlers_;
    // A handler removed by an earlier one is still called in this run, and one added now waits for
    // the next.
    for (const PressBackData& data : chain) {
        if (data.handler()) return;
    }
}

}  // namespace Halcyra::Helpers
