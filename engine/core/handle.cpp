/*
 * Keeps the slot table behind weak ids: construction claims a slot, destruction bumps its
 * generation and frees it, and Lookup answers only when the generations agree.
 */
#include "engine/core/handle.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Tracked* target = nullptr;
    std::uint32_t generation = 1;
};

struct HandleTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so index 0 stays "none"
    std::vector<std::uint32_t> free_slots;
    std::uint32_t live = 0;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable();  // outlives every static destructor
    return *table;
}

}  // namespace

Tracked::Tracked() {
    HandleTable& table = Table();
    std::uint32_t index;
    if (!table.free_slots.empty()) {
        // The slot freed last is reused first, and the table grows only when no slot is free.
        index = table.free_slots.back();
        table.free_slots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(table.slots.size());
        table.slots.push_back(Slot{});
    }
    // Taken after push_back, which may reallocate the vector and invalidate earlier references.
    Slot& slot = table.slots[index];
    slot.target = this;
    id_ = ObjectId{index, slot.generation};
    ++table.live;
}

Tracked::~Tracked() {
    HandleTable& table = Table();
    Slot& slot = table.slots[id_.index];
    slot.target = nullptr;
    // Skip 0 on wrap-around: generation 0 means "no object".
    if (++slot.generation == 0) slot.generation = 1;
    table.free_slots.push_back(id_.index);
    --table.live;
}

Tracked* Tracked::Lookup(ObjectId id) {
    if (!id) return nullptr;
    HandleTable& table = Table();
    if (id.index >= table.slots.size()) return nullptr;
    const Slot& slot = table.slots[id.index];
    // If the target of id {5, 1} dies, slot 5 moves to generation 2, so the old id gives null even
    // after reuse.
    return slot.generation == id.generation ? slot.target : nullptr;
}

std::uint32_t Tracked::LiveCount() {
    return Table().live;
}

}  // namespace engine
