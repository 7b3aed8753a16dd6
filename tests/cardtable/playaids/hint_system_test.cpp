// The manual hint on a headless board: the ghost flight of a found move, the
// stock blink, and the stuck end, each on a small position.
#include "cardtable/playaids/hint_system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../controller/board_fixture.h"
#include "cardtable/board/moves_system.h"
#include "engine/ui/canvas.h"

namespace {

// HintSystem is added in the constructor, so it is on the root before a test calls StartAndSettle.
// Ghost() searches by name on each call and keeps no pointer, so once the ghost is gone a test
// reads nullptr. Column() copies the card numbers in pile order, which lets a test compare a whole
// column with the list it passed to Saved().
struct HintFixture : BoardFixture {
    HintFixture() { hint = root->AddComponent<HintSystem>(); }
    engine::Object* Ghost() const { return root->Find(HintSystem::string_hint_game_object); }
    std::vector<int> Column(int index) const {
        std::vector<int> out;
        for (NormalPoker* poker : board->normal_stacks[index]->current_pokers) {
            out.push_back(poker->poker_index);
        }
        return out;
    }
    HintSystem* hint = nullptr;
};

}  // namespace

TEST(HintSystem, FoundMoveFliesGhostCopiesToTheTargetAndLeavesTheCards) {
    HintFixture f;
    // A same-suit 9-8 and 7-6: the 7-6 joins the 9-8.
    f.StartAndSettle(BoardFixture::Saved({{9, 8}, {7, 6}}, {}, {}));
    ASSERT_TRUE(f.board->Available());
    // Taken from the 7, the front card of the run that will move, before the hint starts.
    const engine::Vec2 start =
        f.board->normal_stacks[1]->current_pokers.front()->GetObject()->Rect().WorldPosition();
    f.hint->StartHint(*f.board);
    f.hint->StartHint(*f.board);  // a second press while one runs is ignored
    f.Step(0.05f);
    EXPECT_EQ(f.hint->last_hint.kind, cardtable::assist::ManualHint::Kind::kMove);
    EXPECT_EQ(f.hint->last_hint.move.from, 1);
    EXPECT_EQ(f.hint->last_hint.move.to, 0);
    engine::Object* ghost = f.Ghost();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->ChildCount(), 2) << "one copy per card of the run";
    // The ghost is found under the same root, so a HintSystem copied along with the cards would be
    // counted here as a second one.
    EXPECT_EQ(f.root->GetComponentsInChildren<HintSystem>(true).size(), 1u);

    f.Step(0.5f);
    const engine::Vec2 mid = ghost->Rect().WorldPosition();
    // Squared distance against 1, so the ghost must be more than one unit from its start, in
    // whatever direction the target lies.
    EXPECT_GT((mid - start).x * (mid - start).x + (mid - start).y * (mid - start).y, 1.0f)
        << "the ghost moves";
    f.Step(0.6f);
    // Landed where the cards would land: on column 0, not where they started.
    const engine::Vec3 landing = f.board->normal_stacks[0]->HintPosition(ghost);
    // HintPosition answers in the space of the ghost's parent, while WorldPosition is compared on
    // screen, so the landing point is converted first.
    const engine::Vec2 expected = ghost->Parent()->Rect().LocalToScreen({landing.x, landing.y});
    EXPECT_NEAR(ghost->Rect().WorldPosition().x, expected.x, 1.0f);
    EXPECT_NEAR(ghost->Rect().WorldPosition().y, expected.y, 1.0f);

    f.Step(0.6f);
    EXPECT_EQ(f.Ghost(), nullptr) << "the ghost is gone after its fade";
    EXPECT_FALSE(f.hint->hint_running);
    // The real cards never moved and the game goes on.
    EXPECT_EQ(f.Column(0), (std::vector<int>{9, 8}));
    EXPECT_EQ(f.Column(1), (std::vector<int>{7, 6}));
    EXPECT_TRUE(f.results.empty());
    EXPECT_EQ(f.board->moves_system->play_moves, 0);
}

TEST(HintSystem, StopHintMidFlightLeavesNoGhostAndAllowsANewHint) {
    HintFixture f;
    f.StartAndSettle(BoardFixture::Saved({{9, 8}, {7, 6}}, {}, {}));
    f.hint->StartHint(*f.board);
    f.Step(0.3f);
    ASSERT_NE(f.Ghost(), nullptr);
    // Stopped 0.3 s in, through the board and not through the HintSystem, with the ghost still in
    // flight.
    f.board->StopHint();
    f.Step(0.05f);
    EXPECT_EQ(f.Ghost(), nullptr);
    EXPECT_FALSE(f.hint->hint_running);
    // Two seconds is more than a whole hint needs: the test above sees its ghost gone after 1.75
    // s.
    f.Step(2.0f);
    EXPECT_EQ(f.Ghost(), nullptr) << "no late step brings a ghost back";
    f.hint->StartHint(*f.board);
    f.Step(0.05f);
    EXPECT_NE(f.Ghost(), nullptr);
}

TEST(HintSystem, NoMoveWithCardsInTheStockBlinksTheStock) {
    HintFixture f;
    // A lone King fills its column and a Jack cannot go onto it: no move.
    std::vector<int> stock;
    // Gives the stock 1 to 10; the modulo would only matter from the fourteenth card on.
    for (int i = 0; i < 10; ++i) stock.push_back(1 + i % 13);
    f.StartAndSettle(BoardFixture::Saved({{13}, {11}}, stock, {}));
    f.hint->StartHint(*f.board);
    f.Step(0.05f);
    EXPECT_EQ(f.hint->last_hint.kind, cardtable::assist::ManualHint::Kind::kStockBlink);
    engine::Object* ghost = f.Ghost();
    ASSERT_NE(ghost, nullptr);
    auto* group = ghost->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    // Both start at the opposite extreme, so the first sample replaces them. The loop covers 2.5 s
    // in steps of 0.01 s, fine enough to catch the dark and the bright end of a blink, and it
    // reads the group throughout, so the ghost has to last that long.
    float low = 1, high = 0;
    for (int i = 0; i < 250; ++i) {
        f.Step(0.01f);
        low = std::min(low, group->alpha);
        high = std::max(high, group->alpha);
    }
    EXPECT_LT(low, 0.3f);
    EXPECT_GT(high, 0.9f);
    f.Step(0.8f);
    EXPECT_EQ(f.Ghost(), nullptr);
    EXPECT_FALSE(f.hint->hint_running);
    EXPECT_TRUE(f.results.empty()) << "a blink never ends the game";
    EXPECT_TRUE(f.board->solitaire_playing);
}

TEST(HintSystem, NoMoveAndAnEmptyStockEndsTheGameNeitherWonNorFailed) {
    HintFixture f;
    // The same two columns as in the blink test; only the empty stock turns the blink into the
    // stuck end.
    f.StartAndSettle(BoardFixture::Saved({{13}, {11}}, {}, {}));
    f.hint->StartHint(*f.board);
    f.Step(0.1f);
    EXPECT_EQ(f.hint->last_hint.kind, cardtable::assist::ManualHint::Kind::kStuck);
    ASSERT_EQ(f.results.size(), 1u);
    EXPECT_FALSE(f.results[0].level_completed);
    EXPECT_FALSE(f.results[0].level_faild);
    EXPECT_EQ(f.Ghost(), nullptr);
    EXPECT_FALSE(f.hint->hint_running);
}

TEST(HintSystem, IgnoredBeforeTheBoardIsInPlay) {
    HintFixture f;
    // StartAndSettle is left out on purpose: without a dealt board the press must start no hint
    // and report no result.
    f.hint->StartHint(*f.board);
    f.Step(0.1f);
    EXPECT_FALSE(f.hint->hint_running);
    EXPECT_EQ(f.Ghost(), nullptr);
    EXPECT_TRUE(f.results.empty());
}
