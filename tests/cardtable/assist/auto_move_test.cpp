#include "cardtable/assist/auto_move.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "board_text.h"
#include "cardtable/assist/hint_search.h"

namespace cardtable::assist {
namespace {

using rules::Move;
using testing::MakeBoard;

constexpr const char* kInert = "KD";

TEST(AutoMove, PassTable) {
    struct Case {
        const char* why;
        std::vector<std::string> columns;
        std::optional<AutoMove> expected;
        bool hint_agrees;  // whether the hint search proposes the same move
    } cases[] = {
        {"any same-suit split onto a higher base is played",
         {"-3H TS 9S", "-3H 9S 8S 7S", kInert, kInert, kInert, kInert, kInert, kInert, kInert,
          kInert},
         AutoMove{Move::Run(1, 2, 0), 1},
         false},
        {"a run on a link goes into an empty column",
         {"7H 6S 5S", "", kInert, kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         AutoMove{Move::Run(0, 2, 1), 1},
         false},
        {"a run filling its column never goes to an empty one",
         {"6S 5S", "", kInert, kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         std::nullopt,
         true},
        {"a same-suit target beats the empty column, which sorts last",
         {"", "-3H 8S", "-2C 9S", kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         AutoMove{Move::Run(1, 1, 2), 1},
         true},
        {"the second pass: the whole run onto another suit",
         {"-3D 7C", "-3H 6S 5S", kInert, kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         AutoMove{Move::Run(1, 2, 0), 2},
         true},
        {"the second pass leaves a run on its link",
         {"-3D 7C", "7H 6S 5S", kInert, kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         std::nullopt,
         true},
    };
    for (const auto& c : cases) {
        const auto board = MakeBoard(c.columns);
        const auto found = FindAutoMove(board);
        EXPECT_EQ(found, c.expected) << c.why;
        const auto hint = FindHintMove(board);
        const std::optional<Move> hint_move =
            hint ? std::optional<Move>(hint->ToMove()) : std::nullopt;
        const std::optional<Move> auto_move =
            found ? std::optional<Move>(found->move) : std::nullopt;
        EXPECT_EQ(hint_move == auto_move, c.hint_agrees) << c.why;
    }
}

TEST(AutoFinish, WonOutPositions) {
    struct Case {
        std::vector<std::string> columns;
        std::string stock;
        bool won_out;
    } cases[] = {
        {{"KS QS JS", "TH 9H", ""}, "", true},
        {{"KS QS JS", "TH 9H", ""}, "AS", false},  // the stock still holds cards
        {{"KS -QS JS"}, "", false},                // a face-down card
        {{"KS QH JS"}, "", false},                 // a suit change inside a column
        {{"", ""}, "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CanFinishAutomatically(MakeBoard(c.columns, c.stock)), c.won_out)
            << c.columns[0] << " / " << c.stock;
    }
}

TEST(AutoFinish, MoveOrderOnAWonOutBoard) {
    // Two spade runs in four pieces. The target with the highest base (the
    // left King) takes 6..A first, which completes and collects a run; then
    // the other King takes 9..A.
    const auto board = MakeBoard(
        {"KS QS JS TS 9S 8S 7S", "6S 5S 4S 3S 2S AS", "KS QS JS TS", "9S 8S 7S 6S 5S 4S 3S 2S AS"},
        "", 1);
    ASSERT_TRUE(CanFinishAutomatically(board));
    const AutoFinishPlan plan = PlanAutoFinish(board);
    const std::vector<Move> expected{Move::Run(1, 6, 0), Move::Run(3, 9, 2)};
    EXPECT_EQ(plan.moves, expected);
    EXPECT_TRUE(plan.won);
}

TEST(AutoFinish, WinsEveryCutOfTheRuns) {
    // Won-out boards built from whole runs: each of the eight runs in a column
    // of its own, two of them cut once more at a random card, columns shuffled.
    for (int suits = 1; suits <= 4; ++suits) {
        for (std::uint64_t seed = 1; seed <= 50; ++seed) {
            rules::DealRandom random(seed * 31 + static_cast<std::uint64_t>(suits));
            std::vector<std::vector<int>> pieces;
            for (int run = 0; run < rules::kFoundationCount; ++run) {
                const int suit = run % suits + 1;
                std::vector<int> cards;
                for (int number = 13; number >= 1; --number) {
                    cards.push_back(rules::MakeCard(suit, number));
                }
                if (run < 2) {
                    const auto cut = static_cast<std::ptrdiff_t>(random.Below(12) + 1);
                    pieces.emplace_back(cards.begin(), cards.begin() + cut);
                    pieces.emplace_back(cards.begin() + cut, cards.end());
                } else {
                    pieces.push_back(cards);
                }
            }
            for (std::size_t i = pieces.size() - 1; i > 0; --i) {
                std::swap(pieces[i], pieces[random.Below(i + 1)]);
            }
            rules::Board board;
            board.suit_count = static_cast<std::int8_t>(suits);
            for (std::size_t c = 0; c < pieces.size(); ++c) {
                for (const int value : pieces[c]) {
                    auto& column = board.columns[c];
                    column.cards[column.count++] = static_cast<std::int8_t>(value);
                }
            }
            // Whole runs were collected as they formed, as the game does.
            for (int c = 0; c < rules::kColumnCount; ++c) rules::CollectFinishedRun(board, c);
            ASSERT_TRUE(CanFinishAutomatically(board));
            const AutoFinishPlan real = PlanAutoFinish(board);
            EXPECT_TRUE(real.won) << "suits " << suits << " seed " << seed;
            EXPECT_LE(real.moves.size(), 6u);  // a join per cut, a few splits at most
        }
    }
}

TEST(AutoFinish, StopsWhenNothingMoves) {
    // Not won out and nothing to play: the plan ends instead of retrying forever.
    const auto board = MakeBoard({"8S 7S", "KD"});
    const AutoFinishPlan plan = PlanAutoFinish(board);
    EXPECT_FALSE(plan.won);
    EXPECT_TRUE(plan.moves.empty());
}

}  // namespace
}  // namespace cardtable::assist
