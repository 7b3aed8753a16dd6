/*
 * Runs the popup that covers an ad's loading time and gives its caller one answer. Begin sets up a
 * shared Flow, after which a Start method stores the callback and requests the ad. The ad closing,
 * a failed load, the skip button and the popup's destruction then compete to report. Flow::Report
 * lets the first one through and turns the rest away. Callbacks hold the Flow rather than the
 * scene, so they may arrive after the popup is gone.
 */
#include "services/ads/waiting_video_scene.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/app/time.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/templates/template_library.h"
#include "engine/ui/widgets.h"
#include "framework/core/loom_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "services/ads/google_ad_helper.h"
#include "services/ads/my_ad_helper.h"
#include "services/firebase/firebase_helper.h"

using Halcyra::ScenesManager::MySceneManager;

// State of one ad request, kept alive by the callbacks that share it. The button and scene are
// held as handles, because either can be destroyed before a callback runs.
struct WaitingVideoScene::Flow {
    bool rewarded = false;
    // True until the flow has reported; late callbacks test it before they act.
    bool valid = true;
    // The popup closed for the failed-video message, which reports instead.
    bool handed_to_message = false;
    float delay = 0;
    float requested = 0;
    engine::Handle<engine::Button> skip;
    engine::Handle<WaitingVideoScene> scene;
    std::function<void()> interstitial_back;
    std::function<void(bool)> reward_back;

    // The one report; false when the flow already reported.
    bool Report(bool earned) {
        if (!valid) return false;
        // Cleared before the callback runs, so a nested report, such as one from OnDestroy when
        // the callback closes the popup, returns false instead of answering twice.
        valid = false;
        if (rewarded) {
            if (auto back = std::move(reward_back)) back(earned);
        } else {
            if (auto back = std::move(interstitial_back)) back();
        }
        return true;
    }
    void ClosePopup() {
        if (WaitingVideoScene* popup = scene.Get()) popup->CloseSelf();
    }
};

namespace {

// Reveals the skip button after the delay, so a player is not held by a slow load. It does nothing
// if the button is missing or the flow has reported by then.
engine::Routine OfferSkip(std::shared_ptr<WaitingVideoScene::Flow> flow) {
    co_await engine::WaitForSeconds(flow->delay);
    engine::Button* skip = flow->skip.Get();
    if (!skip || !flow->valid) co_return;
    // The listener lives on the button, so a strong reference there would keep the flow and its
    // captures alive as long as the button.
    const std::weak_ptr<WaitingVideoScene::Flow> weak = flow;
    skip->on_click.AddListener([weak] {
        auto running = weak.lock();
        if (!running || !running->valid) return;
        // Cleared before the report, so whatever the report runs finds it used.
        const bool rewarded = running->rewarded;
        // Skipping a rewarded video earns nothing. Reporting comes before closing, so the
        // OnDestroy that follows has nothing left to report.
        running->Report(false);
        running->ClosePopup();
        if (rewarded) {
            GoogleAdHelper::DestroyRewardVideoAd();
        } else {
            GoogleAdHelper::DestroyInterstitialAd();
        }
    });
    // Shown only once the listener is attached, so a visible button always has its action.
    skip->GetObject()->SetActive(true);
}

}  // namespace

// Must run before the callback is stored, since it replaces `flow_`. The button is hidden here and
// the delay read before the routine starts, because OfferSkip uses both.
void WaitingVideoScene::Begin(bool rewarded, const char* delay_key) {
    flow_ = std::make_shared<Flow>();
    flow_->rewarded = rewarded;
    flow_->scene = GetHandle<WaitingVideoScene>();
    auto* skip = engine::FindComponent<engine::Button>(GetObject(), kSkipButton);
    if (skip) {
        flow_->skip = skip->GetHandle<engine::Button>();
        skip->GetObject()->SetActive(false);
    } else {
        engine::Log::Warning(std::string("WaitingVideoScene: the template has no button \"") +
                             kSkipButton + "\"");
    }
    flow_->delay = FirebaseHelper::GetFloatValue(delay_key);
    flow_->valid = true;
    StartRoutine(OfferSkip(flow_));
    // Base for working out how long the popup has been up when a load fails.
    flow_->requested = engine::Time::RealtimeSinceStartup();
}

void WaitingVideoScene::StartWithInterstitialAd(std::function<void()> call_back) {
    Begin(false, "interstitialAdWithLoading");
    // Stored before the request, so an answer that comes back immediately already finds the
    // callback.
    flow_->interstitial_back = std::move(call_back);
    const std::shared_ptr<Flow> flow = flow_;
    GoogleAdHelper::RequestInterstitialAd([flow](bool success) {
        // The player may have skipped while the ad loaded; showing it then would put an ad over a
        // flow that has ended.
        if (!flow->valid) return;
        if (success) {
            // An ad that cannot be shown after all leaves the popup up until
            // the player skips.
            GoogleAdHelper::ShowInterstitialAd(
                [flow] {
                    if (flow->Report(false)) flow->ClosePopup();
                },
                nullptr);
            return;
        }
        const float waited = engine::Time::RealtimeSinceStartup() - flow->requested;
        // A quick failure keeps the popup up for the rest of kMinimumSeconds, so it does not just
        // flash. When the load took longer than that, the difference is negative and max makes the
        // delay 0.
        LoomHelper::QueueOnMainThread(
            [flow] {
                if (flow->Report(false)) flow->ClosePopup();
            },
            std::max(kMinimumSeconds - waited, 0.0f));
    });
}

void WaitingVideoScene::StartWithRewardVideo(std::function<void(bool)> call_back) {
    Begin(true, "rewardAdWithLoading");
    flow_->reward_back = std::move(call_back);
    const std::shared_ptr<Flow> flow = flow_;
    GoogleAdHelper::RequestRewardVideo([flow](bool success) {
        if (!flow->valid) return;
        if (success) {
            GoogleAdHelper::ShowRewardVideo([flow](bool earned) {
                if (flow->Report(earned)) flow->ClosePopup();
            });
            return;
        }
        const float waited = engine::Time::RealtimeSinceStartup() - flow->requested;
        LoomHelper::QueueOnMainThread(
            [flow] {
                // Tested again because the player can skip during the queued delay; without it the
                // failure message would follow a skip.
                if (!flow->valid) return;
                // Must be set before the popup closes, or OnDestroy would report at once. The
                // report now waits for the message's button, so the caller's token, lock and flag
                // stay held until the player answers.
                flow->handed_to_message = true;
                flow->ClosePopup();
                MyAdHelper::ShowFailedMessage(MySceneManager::GetFront(),
                                              [flow] { flow->Report(false); });
            },
            std::max(kMinimumSeconds - waited, 0.0f));
    });
}

// Acts only when the button is really visible, so it cannot bypass the delay. Before Begin there
// is no flow and the result is false.
bool WaitingVideoScene::Skip() {
    engine::Button* skip = flow_ ? flow_->skip.Get() : nullptr;
    if (!skip || !skip->GetObject()->ActiveInHierarchy()) return false;
    skip->Press();
    return true;
}

bool WaitingVideoScene::SkipShown() const {
    engine::Button* skip = flow_ ? flow_->skip.Get() : nullptr;
    return skip && skip->GetObject()->ActiveInHierarchy();
}

void WaitingVideoScene::CloseSelf() {
    MySceneManager::GetFront()->Close(this, nullptr, nullptr, nullptr);
}

void WaitingVideoScene::Update() {
    BaseScene::Update();
    // The loading ring turns once a second on real time (the game may be paused).
    if (engine::Object* spinner =
            GetObject()->Find("main_canvas/background_button/loading/spinner")) {
        engine::Vec3 euler = spinner->Rect().local_euler;
        // fmod keeps the angle within one turn, so it does not grow and lose precision. From -350
        // with a 0.05 s frame it becomes -368, which is stored as -8.
        euler.z = std::fmod(euler.z - 360.0f * engine::Time::UnscaledDeltaTime(), 360.0f);
        spinner->Rect().SetLocalEuler(euler);
    }
}

// For a flow that already reported, the call below changes nothing; otherwise the caller hears
// false, even for a rewarded video.
void WaitingVideoScene::OnDestroy() {
    // Gone without a report (the front stack was navigated or cleared): the
    // caller still hears once, so its token, lock and flag are released.
    if (flow_ && !flow_->handed_to_message) flow_->Report(false);
    BaseScene::OnDestroy();
}
