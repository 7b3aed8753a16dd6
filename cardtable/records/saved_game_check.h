#pragma once
// The shape check for a saved game that comes from outside (the preference
// store, or the cloud copy of the player record) before the board is built
// from it.
//
// Accepted: a JSON object with "suit_number" a whole number 1..4;
// "normal_pokers" exactly ten arrays; "collect_pokers" at most eight arrays;
// "next_hide_pokers" an array; every card in them a whole number with
// 1 <= |value| <= 52 (negative only in the columns, where it marks a face-down
// card); at most 104 cards in all; "string_buffer" null or an array;
// "string_start" null or an object that passes the same check; nesting at most
// 32 deep, so no later step walks an unbounded tree.

#include <nlohmann/json.hpp>
#include <string>

// True when the saved game may be restored; otherwise false with the reason.
bool CheckSavedGame(const nlohmann::ordered_json& game, std::string* reason = nullptr);
