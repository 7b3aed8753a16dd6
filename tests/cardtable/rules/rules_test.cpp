/*
 * Checks the rules of play on small positions written as text. ParseCard, MakeColumn and MakeBoard
 * turn strings such as "-9H 5S" into a Board, CheckMove or ApplyMove judges a move on it, and
 * ColumnText turns a resulting column back into text. ApplyMove hands back a new board with a
 * refusal and the effects, so the board passed in stays available for comparison. The deal tests
 * start one step earlier, with raw lists of numbers that FoldDeck maps to card values and
 * DealBoard lays out. Throughout, the last card of a column is its top and the stock is dealt from
 * its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "cardtable/rules/board.h"
#include "cardtable/rules/deal.h"

namespace cardtable::rules {
namespace {

// "7S" is the seven of spades face-up, "-KH" the king of hearts face-down.
int ParseCard(std::string text) {
    const bool face_down = text[0] == '-';
    if (face_down) text.erase(0, 1);
    // The place in the table gives the number: A is at 0 and becomes 1, K is at 12 and becomes 13.
    // Ten is written T so that each card has exactly two characters after the optional minus.
    static const std::string kNumbers = "A23456789TJQK";
    // The order sets the suit numbers: spades 1, hearts 2, clubs 3, diamonds 4. The foundation
    // checks below rely on them.
    static const std::string kSuits = "SHCD";
    const int number = static_cast<int>(kNumbers.find(text[0])) + 1;
    const int suit = static_cast<int>(kSuits.find(text[1])) + 1;
    const int value = MakeCard(suit, number);
    return face_down ? -value : value;
}

// The first word is the bottom card and the last one the top. An empty string gives an empty
// column.
Column MakeColumn(const std::string& cards) {
    Column column;
    std::istringstream in(cards);
    std::string card;
    while (in >> card) column.cards[column.count++] = static_cast<std::int8_t>(ParseCard(card));
    return column;
}

// Takes at most kColumnCount strings; columns not listed stay empty. The stock cycles through
// 1..13, so neighbouring cards differ and a deal in the wrong order shows up.
Board MakeBoard(std::vector<std::string> columns, int stock_cards = 0) {
    Board board;
    for (std::size_t i = 0; i < columns.size(); ++i) board.columns[i] = MakeColumn(columns[i]);
    for (int i = 0; i < stock_cards; ++i) board.stock[i] = static_cast<std::int8_t>(i % 13 + 1);
    board.stock_count = static_cast<std::uint8_t>(stock_cards);
    return board;
}

// The reverse of MakeColumn. Value gives the card without its face-down sign, so the minus has to
// come from IsFaceUp.
std::string ColumnText(const Column& column) {
    static const std::string kNumbers = "A23456789TJQK";
    static const std::string kSuits = "SHCD";
    std::string text;
    for (int i = 0; i < column.Size(); ++i) {
        if (!text.empty()) text += ' ';
        if (!column.IsFaceUp(i)) text += '-';
        text += kNumbers[CardNumber(column.Value(i)) - 1];
        text += kSuits[CardSuit(column.Value(i)) - 1];
    }
    return text;
}

TEST(MovableRun, LengthOfColumn) {
    // The length counts from the top card downwards, as long as the next card is face-up, of the
    // same suit and exactly one higher.
    struct Case {
        const char* column;
        int length;
    } cases[] = {
        {"", 0},
        {"-5S", 0},  // a face-down top is not movable
        {"-9H 5S", 1},
        {"-9H 7S 6S 5S", 3},
        {"8S 7H 6H", 2},   // suit change breaks the run
        {"9S 7S 6S", 2},   // a gap in the numbers breaks it
        {"6S 6S", 1},      // equal numbers do not link
        {"-7S 6S 5S", 2},  // a face-down card ends the run
        {"KS QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S AS", 13},
        {"5S 6S", 1},  // ascending is not a run
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MovableRunLength(MakeColumn(c.column)), c.length) << c.column;
    }
}

TEST(MovableRun, DropsByRunLengthAndTarget) {
    // Source column 1 holds the run 9S..5S on a face-down card; each case moves
    // `count` cards (base = 5S + count - 1) onto the target's column 0.
    struct Case {
        const char* target;
        int count;
        Refusal expected;
    } cases[] = {
        {"", 1, Refusal::kNone},  // empty column takes anything
        {"", 5, Refusal::kNone},           {"6H", 1, Refusal::kNone},  // one higher, other suit
        {"6S", 1, Refusal::kNone},                                     // one higher, same suit
        {"7C", 2, Refusal::kNone},                                     // base 6S onto 7
        {"TD", 5, Refusal::kNone},                                     // base 9S onto 10
        {"TD", 4, Refusal::kDropRefused},                              // base 8S onto 10
        {"5H", 1, Refusal::kDropRefused},                              // equal number
        {"4H", 1, Refusal::kDropRefused},                              // lower
        {"-6H", 1, Refusal::kDropRefused},  // face-down top accepts nothing
        {"6H", 6, Refusal::kNotMovable},    // past the run
        {"6H", 0, Refusal::kNotMovable},
    };
    for (const auto& c : cases) {
        // The movable run is five cards long; the king under it is face-down, so a count of 6
        // reaches past the run.
        const Board board = MakeBoard({c.target, "-KD 9S 8S 7S 6S 5S"});
        const MoveOutcome outcome = ApplyMove(board, Move::Run(1, c.count, 0));
        EXPECT_EQ(outcome.refusal, c.expected) << c.target << " count " << c.count;
        if (!outcome.Accepted()) {
            EXPECT_EQ(outcome.board, board) << "a refused move must leave the board alone";
        } else {
            // No case here completes a run of 13, so nothing is collected and the cards only
            // change columns.
            EXPECT_EQ(outcome.board.columns[1].Size(), 6 - c.count);
            EXPECT_EQ(outcome.board.columns[0].Size(), board.columns[0].Size() + c.count);
        }
    }
}

TEST(MovableRun, BadMovesAreRefused) {
    // Move::Run takes source, count and target. The columns are 0..9, so -1 and 10 are the nearest
    // bad indexes on either side.
    const Board board = MakeBoard({"5S", "", "6H"});
    EXPECT_EQ(CheckMove(board, Move::Run(0, 1, 0)), Refusal::kSameColumn);
    EXPECT_EQ(CheckMove(board, Move::Run(1, 1, 0)), Refusal::kEmptySource);
    EXPECT_EQ(CheckMove(board, Move::Run(-1, 1, 0)), Refusal::kBadColumn);
    EXPECT_EQ(CheckMove(board, Move::Run(0, 1, 10)), Refusal::kBadColumn);
}

TEST(Moves, UncoveringTurnsTheNewTopCard) {
    const Board board = MakeBoard({"-3D -9H 5S", "6H"});
    const MoveOutcome outcome = ApplyMove(board, Move::Run(0, 1, 1));
    ASSERT_TRUE(outcome.Accepted());
    // Only the card that became the top is turned; the 3D under it stays face-down.
    EXPECT_EQ(ColumnText(outcome.board.columns[0]), "-3D 9H");
    EXPECT_EQ(ColumnText(outcome.board.columns[1]), "6H 5S");
    EXPECT_EQ(outcome.effects.turned_cards, 1);
}

TEST(Moves, LegalMovesAreExactlyTheAcceptedOnes) {
    // Holds one of each kind of source and target: a run, single cards, empty columns, a covered
    // 8D and a face-down top.
    const Board board = MakeBoard({"-KD 9S 8S 7S", "9H", "", "8D 7D", "TC", "-4C"}, 10);
    MoveList list;
    LegalMoves(board, list);
    std::vector<Move> expected;
    for (int from = 0; from < kColumnCount; ++from) {
        // Tries every source, count and target, with counts 0 and 14 just outside the 1..13 a run
        // can have. The loops nest in the order in which LegalMoves lists its moves, because the
        // vectors are compared element by element.
        for (int count = 0; count <= 14; ++count) {
            for (int to = 0; to < kColumnCount; ++to) {
                if (CheckMove(board, Move::Run(from, count, to)) == Refusal::kNone) {
                    expected.push_back(Move::Run(from, count, to));
                }
            }
        }
    }
    // The stock deal comes after the run moves in the list, and is legal here although some
    // columns are empty.
    expected.push_back(Move::DealStock());
    EXPECT_EQ(std::vector<Move>(list.View().begin(), list.View().end()), expected);
    // Spot checks: 8S..7S onto 9H is there, 7S onto 8D (covered by 7D) is not.
    const auto has = [&](const Move& m) {
        return std::find(expected.begin(), expected.end(), m) != expected.end();
    };
    EXPECT_TRUE(has(Move::Run(0, 2, 1)));
    EXPECT_FALSE(has(Move::Run(0, 1, 3)));
    EXPECT_FALSE(has(Move::Run(5, 1, 2))) << "a face-down card never moves";
}

TEST(StockDeal, AllowedWhileTheStockHoldsCards) {
    struct Case {
        int stock;
        Refusal expected;
        int dealt;
    } cases[] = {
        {50, Refusal::kNone, 10},
        {10, Refusal::kNone, 10},
        {7, Refusal::kNone, 7},  // columns 7..9 get nothing
        {0, Refusal::kStockEmpty, 0},
    };
    for (const auto& c : cases) {
        // Column 2 is empty: dealing onto an empty column is allowed.
        Board board =
            MakeBoard({"KS", "KS", "", "KS", "KS", "KS", "KS", "KS", "KS", "KS"}, c.stock);
        const MoveOutcome outcome = ApplyMove(board, Move::DealStock());
        EXPECT_EQ(outcome.refusal, c.expected) << c.stock;
        EXPECT_EQ(outcome.effects.dealt_cards, c.dealt);
        EXPECT_EQ(outcome.board.StockCount(), c.stock - c.dealt);
        for (int i = 0; i < kColumnCount; ++i) {
            const int before = board.columns[i].Size();
            // A king with one card on it is no finished run, so nothing is collected and a column
            // grows by one or not at all.
            EXPECT_EQ(outcome.board.columns[i].Size(), before + (i < c.dealt ? 1 : 0));
            if (i < c.dealt) {
                EXPECT_TRUE(outcome.board.columns[i].IsTopFaceUp());
                // The stock deals from its end: column 0 gets the last card.
                EXPECT_EQ(outcome.board.columns[i].TopValue(), board.stock[c.stock - 1 - i]);
            }
        }
    }
}

TEST(FinishedRun, Detection) {
    // A finished run is 13 face-up cards of one suit from king to ace, at the top of the column.
    // Cards under it, like the 5D in the second case, make no difference.
    struct Case {
        const char* column;
        bool finished;
    } cases[] = {
        {"KS QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S AS", true},
        {"-5D KS QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S AS", true},
        {"QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S AS", false},      // 12 cards
        {"KS QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S", false},      // no ace on top
        {"KS QS JS TS 9S 8S 7H 6S 5S 4S 3S 2S AS", false},   // mixed suits
        {"-KS QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S AS", false},  // king face-down
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasFinishedRun(MakeColumn(c.column)), c.finished) << c.column;
}

TEST(FinishedRun, CompletingMoveCollectsToFirstFreeFoundationAndTurns) {
    Board board = MakeBoard({"-5D -9C KH QH JH TH 9H 8H 7H 6H 5H 4H 3H 2H", "AH"});
    board.foundations[0] = 1;  // already holds a spade run
    const MoveOutcome outcome = ApplyMove(board, Move::Run(1, 1, 0));
    ASSERT_TRUE(outcome.Accepted());
    // A foundation stores the suit number of its run, and 0 marks a free one.
    EXPECT_EQ(outcome.board.foundations[1], 2);  // hearts, on the first empty one
    // The 13 hearts leave together, which uncovers 9C. It is the single turned card counted below,
    // since the source column ends up empty and has nothing to turn.
    EXPECT_EQ(ColumnText(outcome.board.columns[0]), "-5D 9C");
    EXPECT_EQ(outcome.effects.collected_runs, 1);
    EXPECT_EQ(outcome.effects.turned_cards, 1);
    EXPECT_TRUE(outcome.board.columns[1].Empty());
}

TEST(FinishedRun, StockDealCanFinishRunsInSeveralColumns) {
    Board board =
        MakeBoard({"KS QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S", "KH QH JH TH 9H 8H 7H 6H 5H 4H 3H 2H"});
    board.stock[9] = static_cast<std::int8_t>(MakeCard(1, 1));  // dealt to column 0
    board.stock[8] = static_cast<std::int8_t>(MakeCard(2, 1));  // dealt to column 1
    // The other eight columns get the five of clubs, which completes nothing.
    for (int i = 0; i < 8; ++i) board.stock[i] = static_cast<std::int8_t>(MakeCard(3, 5));
    board.stock_count = 10;
    const MoveOutcome outcome = ApplyMove(board, Move::DealStock());
    ASSERT_TRUE(outcome.Accepted());
    EXPECT_EQ(outcome.effects.collected_runs, 2);
    // Runs are collected in column order: the spades of column 0 take the first foundation, the
    // hearts of column 1 the second.
    EXPECT_EQ(outcome.board.foundations[0], 1);
    EXPECT_EQ(outcome.board.foundations[1], 2);
}

TEST(FinishedRun, StockDealFinishesARunInEveryColumn) {
    // Puts the nearly finished column in each place in turn, so a scan that misses the first or
    // last column fails.
    for (int target = 0; target < kColumnCount; ++target) {
        // The filler columns keep a face-down 5D under a face-up 9C. The dealt fives cover them,
        // so they neither finish a run nor turn a card.
        std::vector<std::string> columns(kColumnCount, "-5D 9C");
        columns[target] = "-5D KH QH JH TH 9H 8H 7H 6H 5H 4H 3H 2H";
        Board board = MakeBoard(columns);
        board.foundations[0] = 1;
        // The stock deals from its end: its last card goes to column 0.
        for (int i = 0; i < kColumnCount; ++i)
            board.stock[i] = static_cast<std::int8_t>(MakeCard(3, 5));
        // Overwrites one filler with the ace of hearts. For target 0 that is stock[9], dealt
        // first; for target 9 it is stock[0], dealt last.
        board.stock[kColumnCount - 1 - target] = static_cast<std::int8_t>(MakeCard(2, 1));
        board.stock_count = kColumnCount;
        const MoveOutcome outcome = ApplyMove(board, Move::DealStock());
        ASSERT_TRUE(outcome.Accepted()) << target;
        EXPECT_EQ(outcome.effects.collected_runs, 1) << target;
        // The one turned card is the 5D that lay under the collected run.
        EXPECT_EQ(outcome.effects.turned_cards, 1) << target;
        EXPECT_EQ(outcome.board.foundations[1], 2) << target;
        EXPECT_EQ(ColumnText(outcome.board.columns[target]), "5D") << target;
    }
}

TEST(FinishedRun, NoFreeFoundationLeavesTheRun) {
    Board board = MakeBoard({"KS QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S", "AS"});
    // With every foundation taken the move is still legal; the complete run of 13 just stays in
    // its column.
    board.foundations.fill(1);
    const MoveOutcome outcome = ApplyMove(board, Move::Run(1, 1, 0));
    ASSERT_TRUE(outcome.Accepted());
    EXPECT_EQ(outcome.board.columns[0].Size(), 13);
    EXPECT_EQ(outcome.effects.collected_runs, 0);
}

std::vector<int> Iota(int first) {
    std::vector<int> values(kDeckSize);
    std::iota(values.begin(), values.end(), first);
    return values;
}

TEST(Deal, LayoutFromTheEndOfTheList) {
    const auto values = Iota(0);
    const auto board = DealBoard(1, values);
    ASSERT_TRUE(board);
    // The list contains a 0, so each value is first raised by one, and the fold then takes one off
    // again: entry 103 gives 103 % 13 + 1 = 13, a king.
    auto folded = [](int entry) { return (entry + 1 - 1) % 13 + 1; };
    const int col0[] = {103, 93, 83, 73, 63, 53};
    ASSERT_EQ(board->columns[0].Size(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(board->columns[0].Value(i), folded(col0[i]));
    const int col4[] = {99, 89, 79, 69, 59};
    ASSERT_EQ(board->columns[4].Size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(board->columns[4].Value(i), folded(col4[i]));
    // The 54 dealt cards are entries 103 down to 50, so the very last one tops column 3.
    EXPECT_EQ(board->columns[3].TopValue(), folded(50));  // the 54th-last entry
    for (const Column& column : board->columns) {
        EXPECT_EQ(column.FaceDownCount(), column.Size() - 1) << "only the top card is face-up";
    }
    ASSERT_EQ(board->StockCount(), 50);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(board->stock[i], folded(i));
    EXPECT_EQ(DealColumnOfEntry(103), 0);
    EXPECT_EQ(DealColumnOfEntry(50), 3);
    // Entries 0..49 go to the stock and belong to no column, which -1 stands for.
    EXPECT_EQ(DealColumnOfEntry(49), -1);
}

TEST(Deal, FoldBySuitCount) {
    const auto zero_based = Iota(0);
    const auto one_based = Iota(1);
    struct Case {
        int suits;
        int effective;
        // Suit counts are clamped to 1..4 and the highest value is 13 times the result, so 9 suits
        // give 4 * 13 = 52.
        int max_value;
    } cases[] = {{0, 1, 13}, {1, 1, 13}, {2, 2, 26}, {3, 3, 39}, {4, 4, 52}, {9, 4, 52}};
    for (const auto& c : cases) {
        for (const auto* values : {&zero_based, &one_based}) {
            const auto folded =
                FoldDeck(c.suits, std::span<const int, kDeckSize>(values->data(), kDeckSize));
            EXPECT_EQ(*std::max_element(folded.begin(), folded.end()), c.max_value) << c.suits;
            EXPECT_EQ(*std::min_element(folded.begin(), folded.end()), 1);
            const auto board = DealBoard(c.suits, *values);
            ASSERT_TRUE(board) << c.suits;
            EXPECT_EQ(board->suit_count, c.effective);
        }
    }
    // Without a 0 nothing is shifted: 53 folds onto the ace of spades.
    const auto folded = FoldDeck(4, std::span<const int, kDeckSize>(one_based.data(), kDeckSize));
    EXPECT_EQ(folded[52], 1);
    EXPECT_EQ(folded[0], 1);
}

TEST(Deal, OnlyCompleteDecksAreDealt) {
    // Works on its own copy of the list, so the changes of one case do not reach another.
    auto with = [](std::vector<int> values, auto change) {
        change(values);
        return values;
    };
    struct Case {
        const char* name;
        std::vector<int> values;
        bool dealable;
    } cases[] = {
        {"0..103", Iota(0), true},
        {"1..104", Iota(1), true},
        {"1..52 twice",
         with(Iota(0),
              [](auto& v) {
                  // Turns 0..103 into the values 1..52, each occurring twice.
                  for (auto& x : v) x = x % 52 + 1;
              }),
         true},
        {"103 values", with(Iota(0), [](auto& v) { v.pop_back(); }), false},
        {"105 values", with(Iota(0), [](auto& v) { v.push_back(5); }), false},
        {"negative", with(Iota(1), [](auto& v) { v[3] = -4; }), false},
        {"above 104", with(Iota(1), [](auto& v) { v[3] = 105; }), false},
        {"0 with 104", with(Iota(0), [](auto& v) { v[5] = 104; }), false},
        {"a ninth ace", with(Iota(1), [](auto& v) { v[1] = 1; }), false},
    };
    for (const auto& c : cases) {
        // A wrong list must fail whatever the suit count. Replacing the 2 with a second 1 makes
        // nine aces in a one-suit deck, and a third ace of spades in a four-suit one.
        for (int suits = 1; suits <= 4; ++suits) {
            EXPECT_EQ(IsDealableDeck(suits, c.values), c.dealable) << c.name << " suits " << suits;
            // DealBoard must give no board exactly where IsDealableDeck says no, so callers may
            // rely on either.
            EXPECT_EQ(DealBoard(suits, c.values).has_value(), c.dealable) << c.name;
        }
    }
}

TEST(Deal, SameSeedSameShuffle) {
    // Separate generators with equal seeds, so the equal decks below come from the seed and not
    // from shared state.
    DealRandom a(42), b(42), c(43);
    const auto first = ShuffledDeck(a);
    EXPECT_EQ(first, ShuffledDeck(b));
    EXPECT_NE(first, ShuffledDeck(c));
    // Sorting a copy must give 0..103 again, which shows that the shuffle neither loses nor
    // repeats a card.
    auto sorted = first;
    std::sort(sorted.begin(), sorted.end());
    const auto expected = Iota(0);
    EXPECT_TRUE(std::equal(sorted.begin(), sorted.end(), expected.begin()));
}

TEST(Board, WonOnlyWhenEveryCardIsOnAFoundation) {
    Board board;
    board.foundations.fill(1);
    EXPECT_TRUE(board.IsWon());
    // Full foundations are not enough: one card counted in the stock, or one left in a column,
    // means the game is not won.
    board.stock_count = 1;
    EXPECT_FALSE(board.IsWon());
    // Emptied again so that the card in column 3 alone decides the last check.
    board.stock_count = 0;
    board.columns[3] = MakeColumn("5S");
    EXPECT_FALSE(board.IsWon());
}

}  // namespace
}  // namespace cardtable::rules
