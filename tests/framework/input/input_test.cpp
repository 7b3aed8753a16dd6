// Back-key chain ordering and the two lock lists.
#include "engine/app/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/frame_clock.h"
#include "engine/ui/ui_runtime.h"
#include "framework/input/escape_input_helper.h"
#include "framework/input/hand_system_helper.h"

namespace {

using Halcyra::Helpers::EscapeInputHelper;
using Halcyra::Helpers::HandSystemHelper;
using Halcyra::Helpers::PressBackEventHandler;

// Runs the back-key handler chain and the pointer lock against a real App and UI runtime without a
// window. Press sends a key through the engine's input and a frame, whereas the tests call the two
// helpers directly to register handlers and hold or release busy keys. Engine input is global and
// is reset before and after each test.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameClock::Get().Reset();
        engine::Input::Reset();
        engine::AppOptions options;
        options.headless = true;
        app_ = std::make_unique<engine::App>(options);
        ui_ = engine::UiRuntime::Attach(*app_);
    }
    // The UI runtime is attached to the App, so it is released while the App still exists.
    void TearDown() override {
        ui_.reset();
        app_.reset();
        engine::Input::Reset();
    }
    void Press() {
        engine::Input::InjectBackKey();
        app_->RunFrame(0.02f);
    }
    std::unique_ptr<engine::App> app_;
    std::unique_ptr<engine::UiRuntime> ui_;
};

TEST_F(InputTest, ChainRunsByOrderStopsAtTheFirstTakerAndIgnoresBusyKeys) {
    auto* escape = EscapeInputHelper::Get();
    std::vector<std::string> calls;
    // Only the addresses matter: they serve as owner identities, and the values are never read.
    int owner_a = 0, owner_b = 0, owner_c = 0;
    auto handler = [&](const char* name, bool takes, const void* owner) {
        // The name and the result are captured by copy because the stored handler outlives this
        // call; the call list is captured by reference so all handlers share it.
        return PressBackEventHandler{[&calls, name, takes] {
                                         calls.push_back(name);
                                         return takes;
                                     },
                                     owner, 0};
    };
    escape->Append(handler("a", false, &owner_a), 9, -1);
    escape->Append(handler("b", false, &owner_b), 7, -1);
    escape->Append(handler("c", true, &owner_c), 7, 42);
    // Moves a from last place to first. The order becomes a at 5, then b and c at 7, where the tie
    // keeps the order of registration.
    escape->Append(handler("a", false, &owner_a), 5, -1);  // re-registered: one entry, order 5
    ASSERT_EQ(escape->Handlers().size(), 3u);

    Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));

    calls.clear();
    escape->AppendBusy("k");
    // Holding the same key twice is deliberate: the single RemoveBusy below must free it, so keys
    // are not counted.
    escape->AppendBusy("k");
    Press();
    EXPECT_TRUE(calls.empty());
    escape->EscapeKeyDown();  // the developer panel's press ignores busy keys
    EXPECT_EQ(calls.size(), 3u);

    calls.clear();
    escape->RemoveBusy("k");
    escape->RemoveBusy("never-held");
    // Removes by the id given at registration, which drops c alone; a and b were registered with
    // -1 and stay.
    escape->Remove(42);
    Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

// The event system is off from the first key held until none remains, so releasing one of two keys
// changes nothing. ClearBusy drops whatever is held and must turn input back on as well.
TEST_F(InputTest, PointerInputReturnsOnlyWhenTheLastKeyIsRemoved) {
    auto* hands = HandSystemHelper::Get();
    engine::EventSystem& events = ui_->Events();
    hands->AppendBusy("popup-queue");
    hands->AppendBusy("ad");
    EXPECT_FALSE(events.enabled);
    hands->RemoveBusy("popup-queue");
    EXPECT_FALSE(events.enabled);
    hands->RemoveBusy("ad");
    EXPECT_TRUE(events.enabled);
    hands->AppendBusy("x");
    hands->ClearBusy();
    EXPECT_TRUE(events.enabled);
}

}  // namespace
