/*
 * Decides whether a full-screen ad may be shown and guards the time it is up. The start ad goes
 * through three calls in order: RequestStartAd begins the load, WaitForStartAd waits for it within
 * a time limit, and ShowStartAd shows it or falls back to the app-open ad. Interstitial and
 * rewarded flows take a release function from BeginFullAd, hand the wait to WaitingVideoScene and
 * release before they answer their caller. The static flags are shared by these paths without
 * locking.
 */
#include "services/ads/my_ad_helper.h"

#include <memory>
#include <utility>

#include "cardtable/records/game_data.h"
#include "engine/app/time.h"
#include "engine/base/log.h"
#include "framework/core/block_helper.h"
#include "framework/dialogs/message_scene.h"
#include "framework/localization/localization_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "services/ads/google_ad_helper.h"
#include "services/ads/waiting_video_scene.h"
#include "services/firebase/firebase_helper.h"

namespace {

using Halcyra::ScenesManager::MySceneManager;

// A function-local static is built on first use, so SetHooks works even when called during static
// initialisation.
MyAdHelper::Hooks& HookSlot() {
    static MyAdHelper::Hooks hooks;
    return hooks;
}

// Can return null, so each caller checks it and, on null, releases its flow and still answers.
WaitingVideoScene* OpenWaitingPopup() {
    return MySceneManager::GetFront()->Popup<WaitingVideoScene>(
        WaitingVideoScene::kTemplate, nullptr, nullptr, nullptr, MySceneManager::kGrayColor);
}

}  // namespace

void MyAdHelper::SetHooks(Hooks hooks) {
    HookSlot() = std::move(hooks);
}

int MyAdHelper::PlayWinNumber() {
    return GameData::Get().win_number;
}

void MyAdHelper::RequestStartAd(std::function<void()> call_back) {
    GameData& data = GameData::Get();
    // The player record's flag is copied and then cleared, so a second call finds it false and
    // turns the start ad off. The time is stamped before the early return and is the base for
    // WaitForStartAd's deadline.
    show_interstitial = data.first_player;
    realtimeSinceStartup = engine::Time::RealtimeSinceStartup();
    if (!show_interstitial) return;
    data.first_player = false;
    if (FirebaseHelper::GetStringValue("interstitialWithFirstAvailabe") == "Closed") {
        // Marks the load as over, so WaitForStartAd does not sit out its time limit for an ad that
        // was never requested.
        interstitial_completed = true;
        return;
    }
    if (call_back) call_back();
    if (GoogleAdHelper::admobInterstitialAd) {
        // The result is ignored on purpose: a failed load must end the wait as well. Whether there
        // is an ad to show is asked separately through IsInterstitialCanShowAd.
        GoogleAdHelper::RequestInterstitialAd([](bool) { interstitial_completed = true; },
                                              kStartAdKey);
    }
}

engine::Routine MyAdHelper::WaitForStartAd() {
    if (!show_interstitial) co_return;
    // The limit counts from the request, not from the start of this wait. With a request at 10 s
    // and a remote value of 5, a wait that begins at 12 s lasts at most 3 s.
    const float deadline =
        realtimeSinceStartup + FirebaseHelper::GetFloatValue("firstAdWithLoading");
    while (!GoogleAdHelper::IsInterstitialCanShowAd() && !interstitial_completed &&
           engine::Time::RealtimeSinceStartup() < deadline) {
        co_await engine::NextFrame();
    }
}

void MyAdHelper::ShowStartAd(std::function<void()> call_back) {
    if (GoogleAdHelper::IsInterstitialCanShowAd()) {
        FirebaseHelper::LogEvent("firstAd_start");
        // The callback sits in a shared holder because the closing notice needs it, yet it must be
        // recoverable when ShowInterstitialAd returns false. In that case it is moved back out
        // below and run on the fallback path.
        auto end = std::make_shared<std::function<void()>>(std::move(call_back));
        const bool shown = GoogleAdHelper::ShowInterstitialAd(
            [end] {
                FirebaseHelper::LogEvent("firstAd_complete");
                if (*end) (*end)();
            },
            [] {
                if (const auto& click = HookSlot().ad_click) {
                    click();
                } else {
                    engine::Log::Info("[Admob] the start ad was tapped");
                }
            });
        if (shown) return;
        call_back = std::move(*end);
    }
    GoogleAdHelper::DestroyInterstitialAd();
    ShowAppOpenAd();
    // Runs straight after the app-open request, without waiting for that ad to load or close.
    if (call_back) call_back();
}

void MyAdHelper::ShowAppOpenAd() {
    if (fullAd_showing) return;
    if (!GoogleAdHelper::admobOpenAppAd || GoogleAdHelper::openAd_showing ||
        PlayWinNumber() < FirebaseHelper::GetIntValue("openAdWithWinNumber")) {
        return;
    }
    // Start of the load time. The limit below is strict: with "openAdWithLoading" at 5, an ad that
    // took 4.9 s is shown and one that took 5 s is destroyed, so a late ad does not interrupt
    // play.
    const float requested = engine::Time::RealtimeSinceStartup();
    GoogleAdHelper::RequestAppOpenAd([requested](bool success) {
        if (!success) return;
        // A flow that began while this ad loaded, or an app-open ad shown by
        // an overlapping request, wins: never two full-screen ads at once.
        if (fullAd_showing || GoogleAdHelper::openAd_showing) {
            GoogleAdHelper::DestroyAppOpenAd();
            return;
        }
        const float took = engine::Time::RealtimeSinceStartup() - requested;
        if (FirebaseHelper::GetFloatValue("openAdWithLoading") > took) {
            GoogleAdHelper::ShowAppOpenAd();
        } else {
            GoogleAdHelper::DestroyAppOpenAd();
        }
    });
}

// The returned function may be copied freely: the copies share one `released` flag, so only the
// first call has an effect. Every path that calls this must end in a release, or the busy token,
// the rotation lock and the flag stay held.
std::function<void()> MyAdHelper::BeginFullAd() {
    std::string token;
    BlockHelper::AppendBusy(token);
    if (const auto& lock = HookSlot().orientation_disable) lock(token);
    fullAd_showing = true;
    auto released = std::make_shared<bool>(false);
    return [token, released] {
        if (*released) return;
        *released = true;
        // The hook is looked up at release time, so replacing the hooks during a flow sends the
        // unlock to the new one.
        if (const auto& unlock = HookSlot().orientation_recover) unlock(token);
        BlockHelper::RemoveBusy(token);
        fullAd_showing = false;
    };
}

void MyAdHelper::ShowInterstitialAdWithLoading(std::function<void()> call_back) {
    if (PlayWinNumber() < FirebaseHelper::GetIntValue("interstitialAdWithWinNumber") ||
        !GoogleAdHelper::admobInterstitialAd || GoogleAdHelper::interstitial_showing) {
        // A skipped ad still answers at once, so the caller can always continue from its callback.
        if (call_back) call_back();
        return;
    }
    std::function<void()> release = BeginFullAd();
    WaitingVideoScene* popup = OpenWaitingPopup();
    if (!popup) {
        release();
        if (call_back) call_back();
        return;
    }
    popup->StartWithInterstitialAd([release, call_back = std::move(call_back)] {
        // Released before the callback, so code it runs finds `fullAd_showing` clear and can start
        // another flow.
        release();
        if (call_back) call_back();
    });
}

void MyAdHelper::ShowRewardVideoWithLoading(std::function<void(bool)> call_back) {
    if (!GoogleAdHelper::admobRewardedAd) {
        // No flow has begun yet, so there is nothing to release; the caller hears false once the
        // message is answered.
        ShowFailedMessage(MySceneManager::GetDefault(), [call_back = std::move(call_back)] {
            if (call_back) call_back(false);
        });
        return;
    }
    std::function<void()> release = BeginFullAd();
    WaitingVideoScene* popup = OpenWaitingPopup();
    if (!popup) {
        release();
        if (call_back) call_back(false);
        return;
    }
    popup->StartWithRewardVideo([release, call_back = std::move(call_back)](bool earned) {
        release();
        if (call_back) call_back(earned);
    });
}

void MyAdHelper::ShowFailedMessage(MySceneManager* stack, std::function<void()> answered) {
    using Halcyra::ScenesManager::SceneEffects;
    const auto table = Halcyra::Localization::LocalizationHelper::Get();
    auto* box = stack->Popup<MessageScene>(kFailedTemplate, &SceneEffects::DownFadeInEffect,
                                           nullptr, nullptr, MySceneManager::kGrayColor);
    if (!box) {
        // Without the template the caller must still hear its answer.
        engine::Log::Warning("[Admob] " + table->GetString(kFailedMessage));
        if (answered) answered();
        return;
    }
    // The button callback may run after the box is gone, so it keeps a handle that then yields
    // null instead of a raw pointer.
    const engine::Handle<MessageScene> self = box->GetHandle<MessageScene>();
    auto once = std::make_shared<std::function<void()>>(std::move(answered));
    box->StartMessage(table->GetString(kFailedTitle), table->GetString(kFailedMessage),
                      table->GetString(kFailedButton), [stack, self, once](bool) {
                          // The box closes itself, not whatever is on top by now.
                          if (MessageScene* open = self.Get()) {
                              stack->Close(open, &SceneEffects::DownFadeOutEffect, nullptr,
                                           nullptr);
                          }
                          if (auto answer = std::move(*once)) answer();
                      });
}

void MyAdHelper::ResetForTests() {
    fullAd_showing = false;
    interstitial_completed = false;
    show_interstitial = false;
    realtimeSinceStartup = 0;
    HookSlot() = Hooks{};
}
