/*
 * Keeps the undo records in memory and converts them to and from the saved array. AppendBuffer
 * adds at the back of step_buffers and Undo takes from the back, while the saved array runs the
 * other way, so both ToBufferString and Read walk in reverse. Both also number cards and piles
 * through BoardPositions, and a saved index means the same item only if the board stands as it did
 * when the array was written. Changes to the list end in on_changed, so listeners see it after the
 * whole operation.
 */
#include "cardtable/undo/step_buffer_system.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <string_view>
#include <utility>

#include "cardtable/board/board_context.h"
#include "cardtable/board/collect_stack.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/records/saved_game_check.h"
#include "engine/base/log.h"

BoardPositions BoardPositions::Of(const BoardContext& board) {
    BoardPositions out;
    out.cards.reserve(104);
    for (NormalStack* stack : board.normal_stacks) {
        out.cards.insert(out.cards.end(), stack->current_pokers.begin(),
                         stack->current_pokers.end());
    }
    if (board.next_stack) {
        out.cards.insert(out.cards.end(), board.next_stack->current_pokers.begin(),
                         board.next_stack->current_pokers.end());
    }
    for (CollectStack* stack : board.collect_stacks) {
        out.cards.insert(out.cards.end(), stack->current_pokers.begin(),
                         stack->current_pokers.end());
    }
    // A missing stock still takes slot 0 as a null entry, so the foundations and columns keep
    // their numbers. Read refuses an index that leads to such a null.
    out.piles.push_back(board.next_stack);
    for (CollectStack* stack : board.collect_stacks) out.piles.push_back(stack);
    for (NormalStack* stack : board.normal_stacks) out.piles.push_back(stack);
    return out;
}

StepBufferSystem::StepBufferSystem(BoardContext& board, const Json& string_buffer) {
    if (!string_buffer.is_null()) {
        std::string error;
        // Read appends as it goes, so a fault halfway leaves the records read so far in the list.
        // They are cleared because a partial history would not lead back step by step.
        if (!Read(board, string_buffer, error)) {
            step_buffers.clear();
            last_read_error_ = error;
            engine::Log::Warning("Undo history discarded (" + error +
                                 "); the game goes on without it");
        }
    }
    buffer_disable = false;
    on_changed.Invoke();
}

void StepBufferSystem::AppendBuffer(std::unique_ptr<IStepBuffer> step_buffer) {
    // While the buffer is disabled a record is dropped, not queued: play done in that time cannot
    // be undone after RunningBuffer.
    if (buffer_disable || !step_buffer) return;
    step_buffers.push_back(std::move(step_buffer));
    if (step_buffers.size() > kMaxHistoryRecords) {
        // A saved game past the bound would be refused when read back, so the
        // oldest user step goes: its marker and the records up to the next one.
        auto end = std::find_if(step_buffers.begin() + 1, step_buffers.end(), [](const auto& r) {
            return dynamic_cast<const UserStepBuffer*>(r.get()) != nullptr;
        });
        // The search starts one past the front, so it skips the oldest marker itself: [marker, a,
        // b, marker, c] shrinks to [marker, c]. With no later marker it stops at end() and the
        // whole list goes.
        step_buffers.erase(step_buffers.begin(), end);
    }
    on_changed.Invoke();
}

void StepBufferSystem::Undo(BoardContext& board) {
    while (!step_buffers.empty()) {
        // The record leaves the list before it runs, so the list is already consistent if
        // reversing it touches the history. For [marker, move, open, score] the score goes first,
        // then the turned card, then the move, and the marker ends the loop.
        std::unique_ptr<IStepBuffer> record = std::move(step_buffers.back());
        step_buffers.pop_back();
        if (record->Undo(board)) break;
    }
    // Reached for an empty history too, so a call with nothing to undo still notifies the
    // listeners and saves the board.
    on_changed.Invoke();
    board.SaveBoard();
}

void StepBufferSystem::Clear() {
    step_buffers.clear();
    on_changed.Invoke();
}

void StepBufferSystem::DisableBuffer() {
    // Clear leaves the flag alone, so it is set here and holds until RunningBuffer. Old records
    // must go, because changes made while disabled are not recorded and the records would no
    // longer fit the board.
    Clear();
    buffer_disable = true;
}

namespace {

// Item addresses with their board positions, sorted by address. The history
// is written on every save; a sorted list of ~104 entries costs one
// allocation where a hash map costs one per card.
template <class T>
class PositionIndex {
public:
    explicit PositionIndex(const std::vector<T*>& items) {
        entries_.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            // A null item gets no entry but still uses up its index, so the positions of the
            // others match the list.
            if (items[i]) entries_.emplace_back(items[i], static_cast<int>(i));
        }
        // Stable, so a duplicated item keeps its first position as a map's
        // emplace would.
        std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            // std::less gives a total order even for pointers to unrelated objects, which a plain
            // < does not promise. Of has to search with this same order.
            return std::less<const T*>()(a.first, b.first);
        });
    }
    // The item's position, or -1 when it is not on the board.
    int Of(const T* item) const {
        if (!item) return -1;
        const auto found = std::lower_bound(entries_.begin(), entries_.end(), item,
                                            [](const Entry& entry, const T* key) {
                                                return std::less<const T*>()(entry.first, key);
                                            });
        // lower_bound finds the first entry not ordered before the item, which for duplicates is
        // the one with the lowest position. The equality test tells a hit from a mere neighbour.
        return found != entries_.end() && found->first == item ? found->second : -1;
    }

private:
    using Entry = std::pair<const T*, int>;
    std::vector<Entry> entries_;
};

// A whole number that fits the list, or -1.
int ReadIndex(const nlohmann::ordered_json& value, std::size_t size) {
    // Fractions, texts and the like are refused before the value is read. The range check runs on
    // the 64-bit number, so a huge value cannot wrap into a valid index when it is narrowed to
    // int.
    if (!value.is_number_integer()) return -1;
    const auto n = value.get<std::int64_t>();
    return n >= 0 && static_cast<std::uint64_t>(n) < size ? static_cast<int>(n) : -1;
}

}  // namespace

StepBufferSystem::Json StepBufferSystem::ToBufferString(const BoardContext& board) const {
    // The positions are taken once for the whole array, so all records refer to one state of the
    // board, however long ago each was recorded.
    const BoardPositions positions = BoardPositions::Of(board);
    const PositionIndex<NormalPoker> card_index(positions.cards);
    const PositionIndex<DefaultStack> pile_index(positions.piles);
    auto card = [&](const engine::Handle<NormalPoker>& h) { return card_index.Of(h.Get()); };
    auto pile = [&](const engine::Handle<DefaultStack>& h) { return pile_index.Of(h.Get()); };

    Json out = Json::array();
    for (auto it = step_buffers.rbegin(); it != step_buffers.rend(); ++it) {
        const IStepBuffer* record = it->get();
        if (dynamic_cast<const UserStepBuffer*>(record)) {
            out.push_back("user_step");
        } else if (const auto* stacks = dynamic_cast<const StacksBuffer*>(record)) {
            std::string joined;
            for (std::size_t i = 0; i < stacks->normal_pokers.size(); ++i) {
                if (i) joined += ',';
                // A card that is gone or not on the board is written as -1, which Read refuses. A
                // run at positions 12, 13 and 14 becomes the text "12,13,14".
                joined += std::to_string(card(stacks->normal_pokers[i]));
            }
            Json element = Json::object();
            element["buffer_type"] = "stacks_buffer";
            element["normal_pokers"] = joined;
            element["start_default_poker"] = pile(stacks->start_default_poker);
            element["next_default_poker"] = pile(stacks->next_default_poker);
            out.push_back(std::move(element));
        } else if (const auto* stack = dynamic_cast<const StackBuffer*>(record)) {
            Json element = Json::object();
            element["buffer_type"] = "stack_buffer";
            element["normal_poker"] = card(stack->normal_poker);
            element["start_default_poker"] = pile(stack->start_default_poker);
            element["next_default_poker"] = pile(stack->next_default_poker);
            out.push_back(std::move(element));
        } else if (const auto* open = dynamic_cast<const OpenPokerBuffer*>(record)) {
            Json element = Json::object();
            element["buffer_type"] = "open_poker_buffer";
            element["normal_poker"] = card(open->normal_poker);
            out.push_back(std::move(element));
        } else if (const auto* score = dynamic_cast<const AppendScoreBuffer*>(record)) {
            Json element = Json::object();
            element["buffer_type"] = "append_score_buffer";
            element["play_score"] = score->play_score;
            out.push_back(std::move(element));
        }
    }
    return out;
}

bool StepBufferSystem::Read(BoardContext& board, const Json& array, std::string& error) {
    if (!array.is_array()) {
        error = "the history is not an array";
        return false;
    }
    // Checked before any record is built, so an oversized array costs no more than this
    // comparison.
    if (array.size() > kMaxHistoryRecords) {
        error = "the history holds more than " + std::to_string(kMaxHistoryRecords) + " records";
        return false;
    }
    const BoardPositions positions = BoardPositions::Of(board);
    const std::size_t card_count = positions.cards.size();
    const std::size_t pile_count = positions.piles.size();
    // Sets `out` only on success. A missing key, an index outside the list and a slot without a
    // pile all end in the same error.
    auto pile_at = [&](const Json& element, const char* key, DefaultStack*& out) {
        const auto found = element.find(key);
        const int index = found == element.end() ? -1 : ReadIndex(*found, pile_count);
        if (index < 0 || !positions.piles[index]) {
            error = std::string("\"") + key + "\" names no pile";
            return false;
        }
        out = positions.piles[index];
        return true;
    };
    auto card_at = [&](const Json& element, NormalPoker*& out) {
        const auto found = element.find("normal_poker");
        const int index = found == element.end() ? -1 : ReadIndex(*found, card_count);
        if (index < 0) {
            error = "\"normal_poker\" names no card";
            return false;
        }
        out = positions.cards[index];
        return true;
    };

    // The array is newest first and step_buffers oldest first, so reading from the far end lets
    // push_back restore the order that Undo relies on.
    for (auto it = array.rbegin(); it != array.rend(); ++it) {
        const Json& element = *it;
        if (element.is_string()) {
            if (element.get_ref<const std::string&>() == "user_step") {
                step_buffers.push_back(std::make_unique<UserStepBuffer>());
            }
            // A string other than the marker is skipped without an error and adds no record.
            continue;
        }
        if (!element.is_object()) {
            error = "an element is neither a marker nor a record";
            return false;
        }
        const auto type_it = element.find("buffer_type");
        // An object without a readable type is passed over, as is one whose type matches none of
        // the branches below; only a known type with bad contents fails the read.
        if (type_it == element.end() || !type_it->is_string()) continue;
        const std::string& type = type_it->get_ref<const std::string&>();
        if (type == "stacks_buffer") {
            const auto list = element.find("normal_pokers");
            if (list == element.end() || !list->is_string()) {
                error = "\"normal_pokers\" is not a text";
                return false;
            }
            std::vector<NormalPoker*> pokers;
            const std::string& text = list->get_ref<const std::string&>();
            std::string_view rest(text);
            // Takes one part per round: "3,4" gives "3", then "4", where no comma is left and the
            // loop ends. An empty text or a trailing comma produces an empty part, which the
            // number check refuses, so a run read here has at least one card.
            while (true) {
                const std::size_t comma = rest.find(',');
                const std::string_view part = rest.substr(0, comma);
                int index = -1;
                const auto [end, ec] =
                    std::from_chars(part.data(), part.data() + part.size(), index);
                // from_chars skips no leading spaces and stops at the first character it cannot
                // use, so the end test is what refuses "7x". The sign test refuses a "-1" written
                // for a missing card.
                if (ec != std::errc() || end != part.data() + part.size() || index < 0 ||
                    static_cast<std::size_t>(index) >= card_count) {
                    error = "\"normal_pokers\" holds \"" + std::string(part) + "\"";
                    return false;
                }
                pokers.push_back(positions.cards[index]);
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
            DefaultStack* start = nullptr;
            DefaultStack* next = nullptr;
            // Both piles must resolve before the record is added, so no record is ever built from
            // half-checked fields.
            if (!pile_at(element, "start_default_poker", start) ||
                !pile_at(element, "next_default_poker", next)) {
                return false;
            }
            step_buffers.push_back(std::make_unique<StacksBuffer>(pokers, start, next));
        } else if (type == "stack_buffer") {
            NormalPoker* poker = nullptr;
            DefaultStack* start = nullptr;
            DefaultStack* next = nullptr;
            if (!card_at(element, poker) || !pile_at(element, "start_default_poker", start) ||
                !pile_at(element, "next_default_poker", next)) {
                return false;
            }
            step_buffers.push_back(std::make_unique<StackBuffer>(poker, start, next));
        } else if (type == "open_poker_buffer") {
            NormalPoker* poker = nullptr;
            if (!card_at(element, poker)) return false;
            step_buffers.push_back(std::make_unique<OpenPokerBuffer>(poker));
        } else if (type == "append_score_buffer") {
            const auto score = element.find("play_score");
            if (score == element.end() || !score->is_number_integer()) {
                error = "\"play_score\" is not a whole number";
                return false;
            }
            const auto points = score->get<std::int64_t>();
            // Compared as a 64-bit value first, so the cast to int below cannot change the number.
            if (points < -1000000 || points > 1000000) {
                error = "\"play_score\" is out of range";
                return false;
            }
            step_buffers.push_back(std::make_unique<AppendScoreBuffer>(static_cast<int>(points)));
        }
    }
    return true;
}
