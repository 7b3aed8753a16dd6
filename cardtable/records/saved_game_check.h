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
//
// CheckDealableGame adds what a game that came from a real deal always
// holds, for saved text read from outside (SolitaireStart::FromSavedGame):
// - the 104 cards of a deal of its suit count: every value within 13 x suits,
//   each as often as the fold of a deck gives it (eight of each in one suit,
//   four in two, three or two in three, two in four);
// - every foundation empty or a full run of 13; a stock of at most 50
//   cards, a multiple of ten unless a magic (which may take stock cards) was
//   used; a fresh deal (not yet saved by the board) with the stock of 50,
//   nothing collected and no face-down marks;
// - an undo history of at most kMaxHistoryRecords elements, each a short text
//   or a small flat object (the board keeps its history within that bound);
// - a start snapshot that passes the same check.
// The board itself checks only the shape: its own records may hold any piles.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

// Undo records a saved game may hold; the board drops its oldest steps past it.
inline constexpr std::size_t kMaxHistoryRecords = 20000;

// True when the saved game may be restored; otherwise false with the reason.
bool CheckSavedGame(const nlohmann::ordered_json& game, std::string* reason = nullptr);
// The shape check and the deal rules above.
bool CheckDealableGame(const nlohmann::ordered_json& game, std::string* reason = nullptr);
