// The controller's value rules: deal order, automatic-finish condition, time
// bonus and the win animation's card choice.
#include "cardtable/controller/board_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cardtable/records/solitaire_start.h"

using cardtable::controller::DealSlot;
namespace rules = cardtable::rules;

TEST(DealOrder, RoundRobinByDepthOverTheStandardDeal) {
    const int heights[] = {6, 6, 6, 6, 5, 5, 5, 5, 5, 5};
    const auto order = cardtable::controller::DealOrder(heights);
    ASSERT_EQ(order.size(), 54u);
    for (int c = 0; c < 10; ++c) EXPECT_EQ(order[c], (DealSlot{c, 0})) << c;
    EXPECT_EQ(order[10], (DealSlot{0, 1}));
    // The last row holds only the four tall columns.
    EXPECT_EQ(order[50], (DealSlot{0, 5}));
    EXPECT_EQ(order[53], (DealSlot{3, 5}));
}

TEST(DealOrder, ShortAndEmptyColumnsDropOut) {
    const int heights[] = {0, 3, 1};
    const auto order = cardtable::controller::DealOrder(heights);
    const std::vector<DealSlot> expected = {{1, 0}, {2, 0}, {1, 1}, {1, 2}};
    EXPECT_EQ(order, expected);
}

namespace {

rules::Column ColumnOf(std::initializer_list<int> signed_values) {
    rules::Column column;
    for (int v : signed_values) column.cards[column.count++] = static_cast<std::int8_t>(v);
    return column;
}

}  // namespace

TEST(AutoFinish, OfferedOnlyForAnEmptyStockAndSingleSuitRuns) {
    struct Case {
        const char* name;
        rules::Column column;
        int stock;
        bool ready;
    };
    const Case cases[] = {
        {"one run, empty stock", ColumnOf({13, 12, 11}), 0, true},
        {"every column empty", ColumnOf({}), 0, true},
        {"stock not empty", ColumnOf({13, 12}), 1, false},
        {"a face-down card", ColumnOf({-13, 12}), 0, false},
        {"a gap in the run", ColumnOf({13, 11}), 0, false},
        {"two suits", ColumnOf({13, 25}), 0, false},  // spade king, heart queen
        {"rising instead of falling", ColumnOf({12, 13}), 0, false},
    };
    for (const Case& c : cases) {
        rules::Board board;
        board.columns[3] = c.column;
        board.columns[7] = ColumnOf({5, 4});
        board.stock_count = static_cast<std::uint8_t>(c.stock);
        EXPECT_EQ(cardtable::controller::AutoFinishReady(board), c.ready) << c.name;
    }
}

TEST(TimeBonus, SevenHundredThousandOverTheSeconds) {
    struct Case {
        int score;
        int seconds;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 700000},
        {0, 1, 700000},
        {50, 100, 7050},
        {0, 700001, 0},
        {10, -5, 700010},             // a damaged save's negative time counts as none
        {2147483000, 1, 2147483647},  // never wraps past the largest score
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cardtable::controller::ScoreWithTimeBonus(c.score, c.seconds), c.expected)
            << c.score << " after " << c.seconds << " s";
    }
}

TEST(WinAnimation, OddValuesFlyFromFiftyThreeCards) {
    // The deck 1..104 folded into 13 x suits values: one suit is eight runs of
    // 1..13 (7 odd each), two suits four of 1..26 (13 odd), three suits 1..39
    // twice (20 odd) and 1..26 once (13 odd), four suits 1..52 twice (26 odd).
    const int kOddCards[] = {0, 56, 52, 53, 52};
    for (int suits = 1; suits <= 4; ++suits) {
        std::vector<int> deck(104);
        for (int i = 0; i < 104; ++i) deck[i] = i + 1;
        SolitaireStart record;
        record.LoadNormalLevel(suits, deck);
        std::vector<int> cards = record.next_hide_pokers;
        for (const auto& column : record.normal_pokers) {
            for (int v : column) cards.push_back(v < 0 ? -v : v);
        }
        ASSERT_EQ(cards.size(), 104u);
        const auto flies = cardtable::controller::WinAnimationSelection(cards);
        EXPECT_EQ(std::count(flies.begin(), flies.end(), true), kOddCards[suits])
            << suits << " suits";
        for (std::size_t i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(flies[i], cards[i] % 2 == 1) << "card " << cards[i];
        }
    }
    const std::vector<int> few(52, 2);  // fewer than 53: every card flies
    const auto flies = cardtable::controller::WinAnimationSelection(few);
    EXPECT_EQ(std::count(flies.begin(), flies.end(), true), 52);
}
