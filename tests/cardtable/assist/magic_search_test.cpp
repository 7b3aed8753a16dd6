#include "cardtable/assist/magic_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_text.h"

namespace cardtable::assist {
namespace {

using testing::CardText;
using testing::MakeBoard;

std::string PlaceText(const CardPlace& place) {
    const std::string card = CardText(place.value);
    if (place.pile == CardPlace::Pile::kStock) return card + "@stock" + std::to_string(place.index);
    return card + "@" + std::to_string(place.column) + "." + std::to_string(place.depth);
}

std::vector<std::string> TakenOrder(const MagicPlan& plan) {
    std::vector<std::string> order;
    for (int i = 0; i < plan.card_count; ++i) order.push_back(PlaceText(plan.cards[i]));
    return order;
}

TEST(MagicMatch, NumberAndSuitUnlessAnySuit) {
    struct Case {
        int value, suit, number;
        bool matches;
    } cases[] = {
        {rules::MakeCard(2, 1), 0, 1, true},   // any suit
        {rules::MakeCard(2, 1), -1, 1, true},  // below zero is any suit too
        {rules::MakeCard(2, 1), 2, 1, true},    {rules::MakeCard(2, 1), 1, 1, false},  // wrong suit
        {rules::MakeCard(2, 13), 2, 12, false},  // wrong number
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesMagicCard(c.value, c.suit, c.number), c.matches)
            << c.value << " " << c.suit << " " << c.number;
    }
}

TEST(MagicSearch, LayerByLayerFromTheTopThenTheStock) {
    // One suit. Aces on top of columns 3 and 7: the Ace of column 3 is taken;
    // then each number from the highest layer, scanning all columns of a layer
    // before the next; the King only lies in the stock.
    const auto board = MakeBoard(
        {
            "-9S 2S",          // 0: a 2 on top (depth 0)
            "-4S -3S 5S",      // 1: 3 and 4 face-down below
            "",                // 2: empty
            "-8S -7S -6S AS",  // 3: first Ace; 6 at depth 1 after the Ace leaves
            "QS JS TS",        // 4
            "-3S 2S",          // 5: another 2, but column 0 comes first
            "",
            "-QS AS",  // 7: the second Ace stays
        },
        /*stock=*/"KS 3S KS", /*suit_count=*/1);
    const MagicPlan plan = PlanMagic(board);
    ASSERT_TRUE(plan.Complete());
    EXPECT_EQ(plan.foundation, 0);
    EXPECT_EQ(plan.suit, 1);
    const std::vector<std::string> expected{
        "AS@3.0",    "2S@0.0",  // column 0's 2 is at depth 0 before column 5's
        "3S@1.1",               // depth 1 of column 1 comes before depth 1 of column 5
        "4S@1.1",               // the 3 left, so the 4 is now at depth 1
        "5S@1.0",    "6S@3.0",  // column 3's 6 turned up when its Ace left
        "7S@3.0",    "8S@3.0", "9S@0.0", "TS@4.0", "JS@4.0", "QS@4.0",
        "KS@stock0",  // the stock in stored order: the card dealt last first
    };
    EXPECT_EQ(TakenOrder(plan), expected);
    EXPECT_EQ(plan.board.foundations[0], 1);
    EXPECT_EQ(plan.board.stock_count, 2);
    EXPECT_EQ(plan.board.columns[7].Size(), 2);
    // Face-down cards that came on top turned: column 3's 6, 7, 8, column 0's 9,
    // column 5's 3, column 1 ends empty.
    EXPECT_TRUE(plan.board.columns[5].IsTopFaceUp());
    EXPECT_TRUE(plan.board.columns[7].IsTopFaceUp());
}

TEST(MagicSearch, FirstAceFixesTheSuitAndFaceDownCardsCount) {
    const auto board =
        MakeBoard({"-AS 5D", "-KH -QH -JH -TH -9H -8H -7H -6H -5H -4H -3H -2H AH", "9C"});
    const MagicPlan plan = PlanMagic(board);
    // The Ace of hearts lies at depth 0, the Ace of spades at depth 1.
    EXPECT_EQ(plan.suit, 2);
    ASSERT_TRUE(plan.Complete());
    EXPECT_TRUE(plan.board.columns[1].Empty());
    EXPECT_EQ(plan.board.columns[0].Size(), 2);
    // Every card of column 1 came on top in turn and was turned before leaving.
    EXPECT_EQ(plan.turned_cards, 12);
}

TEST(MagicSearch, MissingCardsAndNoAce) {
    // A board already missing its 8 of spades: the magic stops after the 7 and
    // keeps what it took on a foundation that is no longer free.
    const auto partial = MakeBoard({"7S 6S 5S 4S 3S 2S AS", "KS QS JS TS 9S"});
    const MagicPlan plan = PlanMagic(partial);
    EXPECT_EQ(plan.card_count, 7);
    EXPECT_FALSE(plan.Complete());
    EXPECT_EQ(plan.board.foundations[0], 1);
    EXPECT_EQ(ChooseFoundation(plan.board, 0), 1);

    const auto no_ace = MakeBoard({"-9S 5D", "KH"}, "7C");
    const MagicPlan none = PlanMagic(no_ace);
    EXPECT_EQ(none.card_count, 0);
    EXPECT_EQ(none.suit, 0);
    EXPECT_EQ(none.board.foundations[0], 0);
    EXPECT_EQ(none.board, no_ace);
}

TEST(FoundationChoice, FirstEmptyNotTakenInFlight) {
    struct Case {
        std::array<std::int8_t, rules::kFoundationCount> foundations;
        FoundationMask in_flight;
        int expected;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0b0000'0000, 0},  {{1, 0, 0, 0, 0, 0, 0, 0}, 0b0000'0000, 1},
        {{1, 0, 0, 0, 0, 0, 0, 0}, 0b0000'0010, 2},  // a collection in flight took 1
        {{0, 2, 0, 0, 0, 0, 0, 0}, 0b0000'0001, 2},  {{1, 1, 1, 1, 1, 1, 1, 0}, 0b0000'0000, 7},
        {{1, 1, 1, 1, 1, 1, 1, 0}, 0b1000'0000, -1}, {{1, 1, 1, 1, 1, 1, 1, 1}, 0b0000'0000, -1},
    };
    for (const auto& c : cases) {
        rules::Board board;
        board.foundations = c.foundations;
        EXPECT_EQ(ChooseFoundation(board, c.in_flight), c.expected) << int{c.in_flight};
    }
}

TEST(MagicSearch, NoFreeFoundationMovesNothing) {
    auto board = MakeBoard({"KS QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S AS"});
    for (int i = 0; i < 7; ++i) board.foundations[i] = 1;
    const MagicPlan plan = PlanMagic(board, /*in_flight=*/0b1000'0000);
    EXPECT_EQ(plan.foundation, -1);
    EXPECT_EQ(plan.card_count, 0);
    EXPECT_EQ(plan.board, board);
}

TEST(MagicSearch, RealDealsLoseNoCard) {
    for (int suits = 1; suits <= 4; ++suits) {
        rules::Board board = testing::SeededDeal(suits, 11 + suits);
        for (int magic = 1; magic <= rules::kFoundationCount; ++magic) {
            const int before = testing::CardsOnTable(board);
            const MagicPlan plan = PlanMagic(board);
            ASSERT_TRUE(plan.Complete()) << "suits " << suits << " magic " << magic;
            EXPECT_EQ(testing::CardsOnTable(plan.board), before - rules::kRunLength);
            EXPECT_LE(plan.suit, suits);
            board = plan.board;
            for (const auto& column : board.columns) {
                EXPECT_TRUE(column.Empty() || column.IsTopFaceUp());
            }
        }
        EXPECT_TRUE(board.IsWon());
    }
}

}  // namespace
}  // namespace cardtable::assist
