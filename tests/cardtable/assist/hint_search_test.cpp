#include "cardtable/assist/hint_search.h"

#include <gtest/gtest.h>

#include <optional>

#include "board_text.h"
#include "cardtable/assist/auto_move.h"
#include "cardtable/assist/column_run.h"

namespace cardtable::assist {
namespace {

using testing::MakeBoard;
using testing::MakeColumn;

// A king of diamonds alone in its column: it takes nothing (no queen of
// diamonds is in play), moves nowhere (nothing is one higher, and a run filling
// its column never goes to an empty one). Fills columns so they are not empty.
constexpr const char* kInert = "KD";

TEST(TargetOrder, HighestBaseFirstEmptyLastTiesInBoardOrder) {
    const auto board = MakeBoard({"-4H 9S", "", "-2C KH QH", "9H", "-AD", "QS JS TS 9S"});
    const auto order = TargetOrder(ReadColumnRuns(board));
    // Bases: 0:9, 1:none, 2:K, 3:9, 4:face-down top (none), 5:Q, 6..9:none.
    const std::array<int, rules::kColumnCount> expected{2, 5, 0, 3, 1, 4, 6, 7, 8, 9};
    EXPECT_EQ(order, expected);
}

TEST(StartLink, OnlyAFaceUpCardOneAboveTheBase) {
    struct Case {
        const char* column;
        const char* link;  // "" for none
    } cases[] = {
        {"7H 6S 5S", "7H"},  // another suit, one higher: a link
        {"8H 6S 5S", ""},    // not one higher
        {"-7H 6S 5S", ""},   // face-down under the run
        {"6S 5S", ""},       // the run fills its column
        {"KC QH JD", "QH"},  // only the top card moves (suits change), QH sits under it
        {"", ""},
    };
    for (const auto& c : cases) {
        const rules::Column column = MakeColumn(c.column);
        const int link = StartLink(column, ReadColumnRun(column));
        const std::string text = link == 0 ? "" : testing::CardText(link);
        EXPECT_EQ(text, c.link) << c.column;
    }
}

struct PassCase {
    const char* why;
    std::vector<std::string> columns;
    std::optional<HintMove> expected;
};

TEST(HintSearch, PassTable) {
    using P = HintPass;
    const PassCase cases[] = {
        {"same base number: the left column is the first target",
         {kInert, kInert, "-3H 9S", kInert, kInert, "-3H 9S", kInert, "-3H 8S", kInert, kInert},
         HintMove{7, 1, 1, 2, P::kSameSuit}},
        {"same-suit 9-8 on A and 7-6 on B: 7-6 onto A",
         {"-3H 9S 8S", "-3H 7S 6S", kInert, kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         HintMove{1, 1, 2, 0, P::kSameSuit}},
        {"a split that completes King to Ace: 4..A onto K..5",
         {"KS QS JS TS 9S 8S 7S 6S 5S", "-3H 7S 6S 5S 4S 3S 2S AS", kInert, kInert, kInert, kInert,
          kInert, kInert, kInert, kInert},
         HintMove{1, 4, 4, 0, P::kSameSuit}},
        {"a split that would not complete a run is not proposed",
         {"KS QS JS TS 9S 8S 7S 6S 5S", "-3H 7S 6S 5S 4S 3S 2S", kInert, kInert, kInert, kInert,
          kInert, kInert, kInert, kInert},
         std::nullopt},
        {"a split onto a target whose base is not a King is not proposed",
         {"-3H TS 9S", "-3H 9S 8S 7S", kInert, kInert, kInert, kInert, kInert, kInert, kInert,
          kInert},
         std::nullopt},
        {"a source base not lower than the target base is no join",
         {"-3H 9S 8S", "-3H 9S 8S", kInert, kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         std::nullopt},
        {"a finished run is never split onto an equal King base",
         {"KS QS JS TS 9S 8S 7S 6S 5S", "KS QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S AS", kInert, kInert,
          kInert, kInert, kInert, kInert, kInert, kInert},
         std::nullopt},
        {"another suit: the whole run onto a card one higher",
         {"-3D 7C", "-3H 6S 5S", kInert, kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         HintMove{1, 1, 2, 0, P::kOtherSuit}},
        {"another suit: a run already lying on a link stays",
         {"-3D 7C", "7H 6S 5S", kInert, kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         std::nullopt},
        {"a same-suit target joins in pass 1, never in pass 2",
         {"-3D 7S", "-3H 6S 5S", kInert, kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         HintMove{1, 1, 2, 0, P::kSameSuit}},
        {"empty column: a run on a face-down card moves to the first empty column",
         {"-3H 8S 7S", kInert, "", kInert, "", kInert, kInert, kInert, kInert, kInert},
         HintMove{0, 1, 2, 2, P::kEmptyColumn}},
        {"empty column: a run filling its column stays",
         {"8S 7S", kInert, "", kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         std::nullopt},
        {"empty column: a run on a link stays",
         {"9H 8S 7S", kInert, "", kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         std::nullopt},
        {"pass 2 beats pass 3 even though the empty column is free",
         {"-3H 6S 5S", "", "-3D 7C", kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         HintMove{0, 1, 2, 2, P::kOtherSuit}},
        {"pass 1 beats pass 2 whose target sorts first",
         {"-3C 8H", "-3H 7S", "-3D 8S", kInert, kInert, kInert, kInert, kInert, kInert, kInert},
         HintMove{1, 1, 1, 2, P::kSameSuit}},
    };
    for (const auto& c : cases) {
        const auto board = MakeBoard(c.columns);
        EXPECT_EQ(FindHintMove(board), c.expected) << c.why;
    }
}

TEST(HintSearch, ADealtBoardPointsAtTheHighestSameSuitTarget) {
    // Tops of this two-suit deal: 2H 0, QH 1, 3S 2, 9S 3, 4H 4, KH 5, AH 6,
    // 10S 7, AH 8, JS 9. Same-suit moves: QH onto KH, AH onto 2H (twice),
    // 9S onto 10S, 10S onto JS; the king's column sorts first.
    const auto board = testing::SeededDeal(2, 7);
    ASSERT_EQ(board.columns[1].TopValue(), rules::MakeCard(2, 12));
    ASSERT_EQ(board.columns[5].TopValue(), rules::MakeCard(2, 13));
    EXPECT_EQ(FindHintMove(board), (HintMove{1, 5, 1, 5, HintPass::kSameSuit}));
}

TEST(HintSearch, EveryHintIsALegalMoveAlongRealGames) {
    // Walk games by the automatic move and check every hint on the way
    // against the rules; a wrong run start or count shows up as a refusal.
    int hints = 0;
    for (int suits = 1; suits <= 4; ++suits) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            rules::Board board = testing::SeededDeal(suits, seed);
            for (int step = 0; step < 200 && !board.IsWon(); ++step) {
                if (const auto hint = FindHintMove(board)) {
                    ++hints;
                    const rules::Column& source = board.columns[hint->from];
                    ASSERT_EQ(hint->run_start + hint->count, source.Size());
                    ASSERT_EQ(rules::CheckMove(board, hint->ToMove()), rules::Refusal::kNone)
                        << "suits " << suits << " seed " << seed << " step " << step;
                }
                const auto next = FindAutoMove(board);
                const rules::Move move = next ? next->move : rules::Move::DealStock();
                if (rules::ApplyMoveInPlace(board, move) != rules::Refusal::kNone) break;
            }
        }
    }
    EXPECT_GT(hints, 100);
}

TEST(ManualHint, StockBlinkThenStuck) {
    // Only a run that fills its column, and an empty column: no hint move.
    const std::vector<std::string> columns{"8S 7S", "",     kInert, kInert, kInert,
                                           kInert,  kInert, kInert, kInert, kInert};
    EXPECT_EQ(FindManualHint(MakeBoard(columns, "AS 2S")).kind, ManualHint::Kind::kStockBlink);
    EXPECT_EQ(FindManualHint(MakeBoard(columns)).kind, ManualHint::Kind::kStuck);

    auto with_move = columns;
    with_move[0] = "-3H 8S 7S";
    const ManualHint hint = FindManualHint(MakeBoard(with_move));
    ASSERT_EQ(hint.kind, ManualHint::Kind::kMove);
    EXPECT_EQ(hint.move, (HintMove{0, 1, 2, 1, HintPass::kEmptyColumn}));
}

TEST(IdleHint, PointsAtMoveEmptyColumnStockOrNothing) {
    const std::vector<std::string> stuck{"8S 7S", kInert, kInert, "",     kInert,
                                         kInert,  "",     kInert, kInert, kInert};
    const IdleHint empty = FindIdleHint(MakeBoard(stuck, "AS"));
    EXPECT_EQ(empty.kind, IdleHint::Kind::kEmptyColumn);
    EXPECT_EQ(empty.column, 3);  // the first empty column, though the stock holds cards

    std::vector<std::string> full = stuck;
    full[3] = kInert;
    full[6] = kInert;
    EXPECT_EQ(FindIdleHint(MakeBoard(full, "AS")).kind, IdleHint::Kind::kStock);
    EXPECT_EQ(FindIdleHint(MakeBoard(full)).kind, IdleHint::Kind::kNothing);

    full[0] = "-3D 7C";
    full[1] = "-3H 6S";
    const IdleHint move = FindIdleHint(MakeBoard(full));
    ASSERT_EQ(move.kind, IdleHint::Kind::kMove);
    EXPECT_EQ(move.move, (HintMove{1, 1, 1, 0, HintPass::kOtherSuit}));
}

}  // namespace
}  // namespace cardtable::assist
