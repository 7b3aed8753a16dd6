// The win flight on a manual clock: the path shrunk to fit once, the sample
// points and where each card starts, the card scale, when the cards leave
// and fade, and the helper object gone at the end.
#include "cardtable/board/normal_poker.h"
#include "engine/ui/canvas.h"
#include "theme_fixture.h"

namespace {

float DesignX(float x) {
    return 540 + x * 100;  // a 1080-wide window shows the design canvas at scale 1
}

TEST(WinFlightPlan, ShrinksAWidePathOnceInPlace) {
    std::vector<engine::Vec3> path{{-10, 1, 0}, {0, 2, 0}, {10, 1, 0}};  // 2000 px wide
    auto plan = ThemeHelper::PlanWinFlight(path, 52, DesignX, {1080, 1920});
    EXPECT_NEAR(plan.shrink, (1080.0f - 72) / 2000 * 0.95f, 1e-6f);
    EXPECT_NEAR(plan.shrink, 0.4788f, 1e-6f);
    EXPECT_NEAR(path[0].x, -4.788f, 1e-4f);
    EXPECT_NEAR(path[1].y, 2 * 0.4788f, 1e-4f) << "y is scaled too";
    // The next win measures the shrunk path, which now fits.
    plan = ThemeHelper::PlanWinFlight(path, 52, DesignX, {1080, 1920});
    EXPECT_EQ(plan.shrink, 1.0f);
    EXPECT_NEAR(path[2].x, 4.788f, 1e-4f);
}

TEST(WinFlightPlan, SamplesAndStartingPoints) {
    std::vector<engine::Vec3> path{{-3, 0, 0}, {0, 3, 0}, {3, 0, 0}};
    const auto plan = ThemeHelper::PlanWinFlight(path, 52, DesignX, {1080, 1920});
    EXPECT_EQ(plan.shrink, 1.0f);
    ASSERT_EQ(plan.points.size(), 44u);
    ASSERT_EQ(plan.start_index.size(), 52u);
    EXPECT_EQ(plan.start_index[0], 0);
    EXPECT_EQ(plan.start_index[43], 43);
    EXPECT_EQ(plan.start_index[44], 0) << "card 45 starts where card 1 did";
    EXPECT_EQ(plan.start_index[51], 7);
    // The last sample is the curve's end, the first is 1/44 of the way along.
    EXPECT_NEAR(plan.points.back().x, 3, 1e-4f);
    EXPECT_NEAR(plan.points.back().y, 0, 1e-4f);
    EXPECT_GT(plan.points.front().x, -3);
    EXPECT_LT(plan.points.front().x, -2);
}

TEST(WinFlightPlan, CardScaleAndTooFewCards) {
    struct Case {
        engine::Vec2 screen;
        int cards;
        float scale;
        std::size_t points;
    };
    const Case cases[] = {
        {{1080, 1920}, 52, 0.6f, 44}, {{1920, 1080}, 52, 0.3f, 44}, {{1000, 1000}, 9, 0.3f, 1},
        {{1080, 1920}, 8, 0.6f, 0},   {{1080, 1920}, 0, 0.6f, 0},
    };
    for (const Case& c : cases) {
        std::vector<engine::Vec3> path{{-1, 0, 0}, {1, 0, 0}};
        const auto plan = ThemeHelper::PlanWinFlight(path, c.cards, DesignX, c.screen);
        EXPECT_EQ(plan.card_scale, c.scale) << c.screen.x << "x" << c.screen.y;
        EXPECT_EQ(plan.points.size(), c.points) << c.cards;
    }
    std::vector<engine::Vec3> none;
    EXPECT_TRUE(ThemeHelper::PlanWinFlight(none, 52, DesignX, {1080, 1920}).points.empty());
}

class WinFlight : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        app_.SetScreenSize({1080, 1920});
        engine::Object* canvas = engine::Object::Create("play_canvas");
        // Placed as the UI system places a root canvas on a 1080 x 1920 window.
        canvas->AddComponent<engine::Canvas>()->FitToScreen(1080, 1920);
        board_ = engine::Object::Create("board", canvas);
        board_->Rect().StretchToParent();
        engine::Object* foundation = engine::Object::Create("foundation", board_);
        for (int i = 0; i < 12; ++i) {
            engine::Object* card = engine::Object::Create("card", foundation);
            auto* poker = card->AddComponent<NormalPoker>();
            poker->StartPoker(i + 1);
            poker->StartAlpha(1);
            cards_.emplace_back(poker);
        }
        auto path = std::make_shared<AnimationConfig>();
        path->running_paths = {{-3, 0, 0}, {0, 3, 0}, {3, 0, 0}};
        ThemeHelper::poker_animations = {path};
        Frames(2);
    }
    void Fly() {
        struct Run {
            static engine::Routine Go(engine::Handle<engine::Object> board,
                                      std::vector<engine::Handle<NormalPoker>> cards, bool* flag) {
                co_await ThemeHelper::WinFlightRunning(board, std::move(cards));
                *flag = true;
            }
        };
        board_->AddComponent<BehaviourScript>()->StartRoutine(
            Run::Go(board_->GetHandle(), cards_, &done_));
    }
    // Runs frames of 1 ms until `seconds` have passed since Fly. Each wait
    // ends on the first frame at or after its time, so a chain of waits runs
    // up to a frame late per wait: checks leave that room.
    void RunTo(float seconds) {
        while (elapsed_ + 0.0005f < seconds) {
            app_.RunFrame(0.001f);
            elapsed_ += 0.001f;
        }
    }
    float Alpha(int i) {
        NormalPoker* poker = cards_[i].Get();
        auto* group = poker ? poker->GetObject()->GetComponent<engine::CanvasGroup>() : nullptr;
        return group ? group->alpha : -1.0f;
    }
    engine::Object* Parent(int i) {
        NormalPoker* poker = cards_[i].Get();
        return poker ? poker->GetObject()->Parent() : nullptr;
    }

    engine::Object* board_ = nullptr;
    std::vector<engine::Handle<NormalPoker>> cards_;
    bool done_ = false;
    float elapsed_ = 0;
};

TEST_F(WinFlight, CardsLeaveOneAfterAnotherThenFade) {
    Fly();
    ASSERT_NE(board_->Find("clone_pointer"), nullptr);
    RunTo(0.0375f);
    EXPECT_EQ(Parent(0), board_) << "the first card leaves after 0.025 s";
    EXPECT_NE(Parent(1), board_);
    RunTo(0.09f);
    EXPECT_NEAR(cards_[0].Get()->GetObject()->Rect().local_scale.x, 0.6f, 1e-4f);
    EXPECT_NE(Parent(3), board_);
    RunTo(0.33f);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Parent(i), board_) << i;
    // 12 cards make 4 sample points; card 5 starts where card 1 did, so
    // 0.2 s after leaving both stand on the same point.
    // The lap is on its way: the cards are still fully shown 1 s after the last left.
    RunTo(0.3f + 1.0f);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Alpha(i), 1.0f) << i;
    // Each fade starts 0.05 s after the one before and takes 0.15 s.
    RunTo(0.3f + 1.0f + 0.05f + 0.075f);
    EXPECT_NEAR(Alpha(0), 0.5f, 0.15f);
    EXPECT_GT(Alpha(1), Alpha(0));
    EXPECT_LT(Alpha(1), 1.0f);
    EXPECT_EQ(Alpha(2), 1.0f);
    RunTo(0.3f + 1.0f + 0.2f + 0.03f);
    EXPECT_EQ(Alpha(0), 0.0f);
    EXPECT_GT(Alpha(1), 0.0f);
    EXPECT_FALSE(done_);
    RunTo(0.3f + 1.0f + 12 * 0.05f + 0.04f);
    EXPECT_TRUE(done_);
    Frames(1);
    EXPECT_EQ(board_->Find("clone_pointer"), nullptr);
    RunTo(0.3f + 1.0f + 12 * 0.05f + 0.25f);
    EXPECT_EQ(Alpha(11), 0.0f);
}

TEST_F(WinFlight, SameStartPointForCardsEightApart) {
    Fly();
    RunTo(0.025f + 0.2f + 0.003f);
    ASSERT_NE(cards_[0].Get(), nullptr);
    const engine::Vec2 first = cards_[0].Get()->GetObject()->Rect().WorldPosition();
    RunTo(0.025f * 5 + 0.2f + 0.008f);
    ASSERT_NE(cards_[4].Get(), nullptr);
    const engine::Vec2 fifth = cards_[4].Get()->GetObject()->Rect().WorldPosition();
    // 12 - 8 = 4 points: card 5 goes to the first point, as card 1 did; the
    // last sample is the path's end, 300 px right of the screen centre.
    const auto plan = [&] {
        std::vector<engine::Vec3> path{{-3, 0, 0}, {0, 3, 0}, {3, 0, 0}};
        return ThemeHelper::PlanWinFlight(path, 12, DesignX, {1080, 1920});
    }();
    ASSERT_EQ(plan.points.size(), 4u);
    EXPECT_NEAR(first.x, 540 + plan.points[0].x * 100, 2.0f);
    EXPECT_NEAR(first.y, 960 + plan.points[0].y * 100, 2.0f);
    EXPECT_NEAR(fifth.x, 540 + plan.points[0].x * 100, 2.0f);
    EXPECT_NEAR(fifth.y, 960 + plan.points[0].y * 100, 2.0f);
}

TEST_F(WinFlight, WithoutAPathTheCardsOnlyFade) {
    ThemeHelper::poker_animations.clear();
    Fly();
    EXPECT_EQ(board_->Find("clone_pointer"), nullptr);
    RunTo(0.5f);
    EXPECT_NE(Parent(0), board_) << "no card leaves its pile";
    RunTo(1.0f + 0.05f + 0.18f);
    EXPECT_EQ(Alpha(0), 0.0f);
    RunTo(1.0f + 12 * 0.05f + 0.2f);
    EXPECT_TRUE(done_);
}

}  // namespace
