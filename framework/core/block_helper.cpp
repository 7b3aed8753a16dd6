/*
 * Keeps one process-wide list of tokens and reports busy while it holds at least one, so
 * overlapping flows end independently.
 */
#include "framework/core/block_helper.h"

#include <algorithm>
#include <vector>

#include "engine/crypto/guid.h"

namespace {

std::vector<std::string>& Busys() {
    static std::vector<std::string> busys;
    return busys;
}

}  // namespace

std::string BlockHelper::AppendBusy(std::string& raycaster) {
    // Overwrites the caller's text, so a token still held there must go through RemoveBusy first,
    // or it stays in the list.
    raycaster = engine::NewGuid();
    auto& busys = Busys();
    if (std::find(busys.begin(), busys.end(), raycaster) == busys.end()) {
        busys.push_back(raycaster);
    }
    return raycaster;
}

void BlockHelper::RemoveBusy(std::string_view raycaster) {
    auto& busys = Busys();
    const auto it = std::find(busys.begin(), busys.end(), raycaster);
    if (it != busys.end()) busys.erase(it);
}

bool BlockHelper::IsBusying() {
    return !Busys().empty();
}

int BlockHelper::BusyCount() {
    return static_cast<int>(Busys().size());
}

void BlockHelper::ClearForTests() {
    Busys().clear();
}
