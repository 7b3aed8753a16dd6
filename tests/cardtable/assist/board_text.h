#pragma once
// Boards written as text for the assist tests: "7S" is the seven of spades
// face-up, "-KH" the king of hearts face-down; columns bottom to top.

#include <sstream>
#include <string>
#include <vector>

#include "cardtable/rules/board.h"
#include "cardtable/rules/deal.h"

namespace cardtable::assist::testing {

inline int ParseCard(std::string text) {
    const bool face_down = text[0] == '-';
    if (face_down) text.erase(0, 1);
    static const std::string kNumbers = "A23456789TJQK";
    static const std::string kSuits = "SHCD";
    const int number = static_cast<int>(kNumbers.find(text[0])) + 1;
    const int suit = static_cast<int>(kSuits.find(text[1])) + 1;
    const int value = rules::MakeCard(suit, number);
    return face_down ? -value : value;
}

inline std::string CardText(int value) {
    static const std::string kNumbers = "A23456789TJQK";
    static const std::string kSuits = "SHCD";
    return std::string{kNumbers[rules::CardNumber(value) - 1], kSuits[rules::CardSuit(value) - 1]};
}

inline rules::Column MakeColumn(const std::string& cards) {
    rules::Column column;
    std::istringstream in(cards);
    std::string card;
    while (in >> card) column.cards[column.count++] = static_cast<std::int8_t>(ParseCard(card));
    return column;
}

// Columns past the given ones stay empty; `stock` lists the stock in stored
// order (the last card is dealt first).
inline rules::Board MakeBoard(const std::vector<std::string>& columns,
                              const std::string& stock = "", int suit_count = 4) {
    rules::Board board;
    board.suit_count = static_cast<std::int8_t>(suit_count);
    for (std::size_t i = 0; i < columns.size(); ++i) board.columns[i] = MakeColumn(columns[i]);
    const rules::Column stock_cards = MakeColumn(stock);
    for (int i = 0; i < stock_cards.Size(); ++i) board.stock[i] = stock_cards.cards[i];
    board.stock_count = static_cast<std::uint8_t>(stock_cards.Size());
    return board;
}

inline rules::Board SeededDeal(int suit_count, std::uint64_t seed) {
    rules::DealRandom random(seed);
    const auto deck = rules::ShuffledDeck(random);
    return *rules::DealBoard(suit_count, deck);
}

inline int CardsOnTable(const rules::Board& board) {
    int cards = board.StockCount();
    for (const auto& column : board.columns) cards += column.Size();
    return cards;
}

}  // namespace cardtable::assist::testing
