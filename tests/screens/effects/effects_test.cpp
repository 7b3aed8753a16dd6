/*
 * Tests particle effects spawned from templates, the temporary canvas layer put on an object, and
 * the coin flight that holds popup input. Templates come from an in-memory map that the fixture
 * installs as the instancer's source. The tests run frames of fixed length by hand and check what
 * still exists at set times.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "engine/app/app.h"
#include "engine/app/time.h"
#include "engine/base/log.h"
#include "engine/files/paths.h"
#include "engine/templates/template_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/particles.h"
#include "framework/ui/template_instancer.h"
#include "framework/ui/ui_effect_helper.h"
#include "screens/effects/my_effect_helper.h"
#include "screens/effects/particle_system_helper.h"

namespace {

class Effects : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        if (!engine::ComponentRegistry::Global().Has("ParticleEmitter")) {
            engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
        }
    }
    void SetUp() override {
        templates_ = {
            {"burst", R"({"root": {"name": "burst", "components": [{"type": "ParticleEmitter",
                "looping": false, "duration": 1, "start_lifetime": 1, "burst_count": 5}]}})"},
            {"glow", R"({"root": {"name": "glow", "components": [{"type": "ParticleEmitter",
                "looping": true}]}})"},
            {"reward_fly_coins_ui.prefab", R"({"root": {"name": "coin"}})"},
        };
        // The lambda captures the fixture, so TearDown has to take the source out again. Lookup is
        // by exact name, and false for an unknown one leads to the null that Instantiate returns.
        Halcyra::UI::TemplateInstancer::SetSource([this](std::string_view name, std::string& text) {
            auto it = templates_.find(std::string(name));
            if (it == templates_.end()) return false;
            text = it->second;
            return true;
        });
    }
    void TearDown() override { Halcyra::UI::TemplateInstancer::SetSource(nullptr); }
    void Step(float seconds, float frame = 0.05f) {
        // Adding 0.5 rounds to the nearest frame, so a quotient just below a whole number loses
        // none: 1.3 s at 0.005 is 260 frames.
        const int frames = static_cast<int>(seconds / frame + 0.5f);
        for (int i = 0; i < frames; ++i) app_.RunFrame(frame);
    }

    engine::App app_{engine::AppOptions::Headless()};
    std::map<std::string, std::string> templates_;
};

TEST_F(Effects, OneShotEffectDestroysItselfLoopingOneStays) {
    engine::Object* parent = engine::Object::Create("board");
    engine::Object* burst = ParticleSystemHelper::Instantiate("burst", parent, 12);
    engine::Object* glow = ParticleSystemHelper::Instantiate("glow", parent, {50, 60, 0}, 3);
    ASSERT_NE(burst, nullptr);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(burst->Parent(), parent);
    const auto* emitter = burst->GetComponent<engine::ParticleEmitter>();
    ASSERT_NE(emitter, nullptr);
    const int emitter_order = emitter->sorting_order;
    EXPECT_EQ(emitter_order, 12);
    EXPECT_EQ(glow->Parent(), parent);
    EXPECT_FLOAT_EQ(glow->Rect().WorldPosition().x, 50);
    // Handles are taken because the burst is destroyed during the steps and a raw pointer to it
    // would dangle. With a duration and a lifetime of 1 s each, it is still there after 1 s and
    // gone by 4 s.
    const engine::Handle<engine::Object> burst_handle = burst->GetHandle();
    const engine::Handle<engine::Object> glow_handle = glow->GetHandle();
    Step(1.0f);
    EXPECT_NE(burst_handle.Get(), nullptr) << "still playing";
    Step(3.0f);
    EXPECT_EQ(burst_handle.Get(), nullptr);
    EXPECT_NE(glow_handle.Get(), nullptr);
}

TEST_F(Effects, MissingOrUnnamedTemplateGivesNothing) {
    EXPECT_EQ(ParticleSystemHelper::Instantiate("", nullptr, 1), nullptr);
    EXPECT_EQ(ParticleSystemHelper::Instantiate("no_such_effect", nullptr, 1), nullptr);
    EXPECT_EQ(ParticleSystemHelper::Instantiate("", nullptr, {0, 0, 0}, 1), nullptr);
}

TEST_F(Effects, SecondLayerRequestReplacesTheFirstTimer) {
    engine::Object* card = engine::Object::Create("card");
    ParticleSystemHelper::UpdateLayer(card, 0.5f, 200);
    Step(0.1f);
    ParticleSystemHelper::UpdateLayer(card, 0.5f, 300);
    // The first timer would have ended at 0.5 s; the second runs from 0.1 to 0.6 s. So at 0.55 s
    // the canvas must still stand with order 300, and at 0.65 s both it and the raycaster are
    // gone.
    Step(0.45f);  // 0.55 s after the first request
    const engine::Canvas* layer = card->GetComponent<engine::Canvas>();
    ASSERT_NE(layer, nullptr);
    const bool overrides = layer->override_sorting;
    const int order = layer->sorting_order;
    EXPECT_TRUE(overrides);
    EXPECT_EQ(order, 300);
    Step(0.1f);
    EXPECT_EQ(card->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_EQ(card->GetComponent<engine::GraphicRaycaster>(), nullptr);
}

TEST_F(Effects, CoinFlightHoldsThePopupInputUntilTheCoinsLanded) {
    std::vector<std::string> holds;
    MyEffectHelper::SetInputHold(
        [&holds] {
            holds.push_back("coins");
            return std::string("coins");
        },
        [&holds](const std::string& key) { std::erase(holds, key); });
    engine::Object* start = engine::Object::Create("reward_button");
    engine::Object* target = engine::Object::Create("coin_label");
    target->Rect().SetAnchoredPosition({500, 1800});
    MyEffectHelper::Get()->FlyRewardCoins(start, target, 1.0f);
    // The hold is taken inside the call itself, before a single frame has run.
    ASSERT_EQ(holds.size(), 1u);
    // 1 + 11 x 0.02 + 0.15 + 1.6 s (the first coin comes without a wait).
    // Frames of 5 ms, so each 0.02 s wait between coins ends on time.
    Step(1.5f, 0.005f);
    // At 1.5 s the last coin is out, since 1 + 11 x 0.02 is 1.22 s, and none has been removed yet.
    engine::Object* overlay =
        Halcyra::UI::UIEffectHelper::Get(Halcyra::UI::UIEffectHelper::kTopOverlay)->GetObject();
    EXPECT_EQ(overlay->ChildCount(), 12);
    Step(1.3f, 0.005f);
    EXPECT_EQ(holds.size(), 1u) << "coins still flying";
    // Steps singly to catch the moment of release; the limit of 200 frames, 1 s, keeps a hold that
    // is never released from hanging the test.
    int frames = 0;
    while (!holds.empty() && frames++ < 200) app_.RunFrame(0.005f);
    EXPECT_TRUE(holds.empty());
    // About 1 + 11 x 0.02 + 0.15 + 1.6 s in all.
    EXPECT_NEAR(engine::Time::TimeSinceStart(), 2.97f, 0.15f);
    EXPECT_EQ(overlay->ChildCount(), 0) << "every coin landed before the hold ended";
    // The callbacks refer to the local holds, so they are removed before it goes out of scope.
    MyEffectHelper::SetInputHold(nullptr, nullptr);
}

}  // namespace
