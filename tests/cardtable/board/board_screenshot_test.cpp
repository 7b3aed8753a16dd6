// A dealt board drawn headless with the shipped card art, one card held
// mid-drag, saved as a PNG for people to look at and checked at a few
// pixels: a face-up card's face, the felt between two columns, and the held
// card drawn away from its column.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "../controller/shipped_table.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/poker_art.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/records/game_data.h"
#include "cardtable/rules/deal.h"
#include "engine/app/app.h"
#include "engine/assets/bundles.h"
#include "engine/core/object.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_runtime.h"
#include "framework/assets/sprite_helper.h"

namespace {

using Rgb = std::array<int, 3>;

using fixture::kBoardScale;

class BoardScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        GameData::ResetForTests();
        app_.Init();
        ui_ = engine::UiRuntime::Attach(app_);
        ASSERT_NE(ui_, nullptr);
        std::string missing;
        ASSERT_TRUE(fixture::LoadShippedArt(missing)) << missing;
        engine::Object* board_object = engine::Object::Create("board");
        // The table is laid out in board units (ten columns 168.75 apart);
        // a play screen scales the board to fit its width, as here.
        ASSERT_NE(fixture::PlaceOnFelt(board_object)->sprite, nullptr);
        board_ = board_object->AddComponent<SolitaireBoard>();
        cardtable::rules::DealRandom random(7);
        const auto deck = cardtable::rules::ShuffledDeck(random);
        SolitaireStart record;
        record.LoadNormalLevel(4, std::vector<int>(deck.begin(), deck.end()));
        board_->StartRoutine(board_->StartBoard(nullptr, record));
        // The deal animation (one card a frame at most), then the column
        // tops turning.
        for (int i = 0; i < 400 && !board_->Available(); ++i) app_.RunFrame(0.05f);
        ASSERT_TRUE(board_->Available());
        for (int i = 0; i < 20; ++i) app_.RunFrame(0.05f);
    }

    void TearDown() override { fixture::UnloadShippedArt(); }

    Rgb Pixel(engine::Vec2 screen) {
        // The renderer's rows run top to bottom; the board's y points up.
        const int x = static_cast<int>(screen.x);
        const int y = ui_->GetRenderer().Height() - 1 - static_cast<int>(screen.y);
        std::uint8_t rgba[4] = {};
        EXPECT_TRUE(ui_->GetRenderer().ReadPixel(x, y, rgba)) << x << "," << y;
        return {rgba[0], rgba[1], rgba[2]};
    }

    engine::App app_{engine::AppOptions::Headless()};
    std::unique_ptr<engine::UiRuntime> ui_;
    SolitaireBoard* board_ = nullptr;
};

// Colour classes of the generated art: the ivory face, the teal felt, the
// blue back.
bool IsFace(const Rgb& c) {
    return c[0] > 225 && c[1] > 220 && c[2] > 205;
}
bool IsFelt(const Rgb& c) {
    return c[0] < 70 && c[1] > 80 && c[1] < 160 && c[2] > 90 && c[2] < 170 && c[1] > c[0] + 50;
}
bool IsBack(const Rgb& c) {
    return c[2] > c[0] + 60 && c[2] > c[1] + 40;
}

// Offsets from a card's centre, in screen pixels: the blank strip between
// the rank index and the small suit (every face leaves it empty), the small
// suit's filled middle (drawn only with the face-set art), a point
// low on the card below any uncovered card's bottom edge, and one on the
// back's patterned border.
const engine::Vec2 kBlankFace{17.5f * kBoardScale, 79.5f * kBoardScale};
const engine::Vec2 kSmallSuit{54.5f * kBoardScale, 85.5f * kBoardScale};
const engine::Vec2 kLowOnCard{0, -103 * kBoardScale};
const engine::Vec2 kBackBorder{-47 * kBoardScale, 0};

TEST_F(BoardScreenshot, DealtBoardWithACardHeldMidDrag) {
    NormalStack* from = board_->normal_stacks[2];
    NormalPoker* card = from->current_pokers.back();
    ASSERT_TRUE(card->poker_opening);
    const engine::Vec2 rest = card->GetObject()->Rect().WorldPosition();
    EXPECT_TRUE(IsFace(Pixel(rest + kLowOnCard))) << "the card before it is picked up";

    from->BeginDrag(card, rest);
    ASSERT_TRUE(from->Dragging());
    const engine::Vec2 held = rest + engine::Vec2{90, -420};
    from->DragTo(held);
    app_.RunFrame(0.02f);

    const auto dir = std::filesystem::path(VELMORA_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(ui_->GetRenderer().SavePng((dir / "board_mid_drag.png").string()));

    // Every column's face-up top card shows its face, at its own place.
    for (int i = 0; i < 10; ++i) {
        if (i == 2) continue;
        NormalPoker* top = board_->normal_stacks[i]->current_pokers.back();
        ASSERT_TRUE(top->poker_opening) << "column " << i;
        const engine::Vec2 at = top->GetObject()->Rect().WorldPosition();
        const Rgb c = Pixel(at + kBlankFace);
        EXPECT_TRUE(IsFace(c)) << "column " << i << ": " << c[0] << "," << c[1] << "," << c[2];
        const Rgb suit = Pixel(at + kSmallSuit);
        EXPECT_FALSE(IsFace(suit)) << "column " << i << ": no suit mark";
    }
    // Felt between the middle columns, below the cards.
    const float between = (board_->normal_stacks[4]->GetObject()->Rect().WorldPosition().x +
                           board_->normal_stacks[5]->GetObject()->Rect().WorldPosition().x) /
                          2;
    EXPECT_TRUE(IsFelt(Pixel({between, 900})));
    // The held card is drawn where the pointer took it, face up ...
    EXPECT_NEAR(card->GetObject()->Rect().WorldPosition().x, held.x, 0.5f);
    EXPECT_NEAR(card->GetObject()->Rect().WorldPosition().y, held.y, 0.5f);
    EXPECT_TRUE(IsFace(Pixel(held + kBlankFace)));
    // ... and no longer in its column: felt where its lower part lay, and
    // the face-down card it covered showing its back.
    EXPECT_TRUE(IsFelt(Pixel(rest + kLowOnCard)));
    EXPECT_TRUE(IsBack(Pixel(rest + kBackBorder)));
    from->EndDrag(held);
}

}  // namespace
