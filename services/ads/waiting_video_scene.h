#pragma once
// WaitingVideoScene: the popup on the front stack that covers the screen
// while a between-games interstitial or a rewarded video loads, offers its
// skip button after the remote delay, shows the ad and reports exactly once.
//
// Whichever of the ad's end, the load failure (no sooner than 2 s after the
// request) or the skip comes first reports; the validity flag is cleared
// before the report runs, so a report that opens something or skips again
// can never report twice. The popup closes only itself, never whatever else
// sits on the front stack above it. A popup destroyed before it reported
// (a navigation of the front stack) reports then: interstitial done, reward
// not earned.
//
// A rewarded load failure closes the popup and shows the failed-video
// message on the front stack; its button reports false.
#include <functional>
#include <memory>
#include <string>

#include "framework/scenes/base_scene.h"

class WaitingVideoScene : public Halcyra::ScenesManager::BaseScene {
public:
    static constexpr const char* kTemplate = "waiting_video_scene.prefab";
    static constexpr const char* kSkipButton = "main_canvas/background_button/skip_button";
    static constexpr float kMinimumSeconds = 2.0f;

    void StartWithInterstitialAd(std::function<void()> call_back);
    void StartWithRewardVideo(std::function<void(bool)> call_back);

    // Presses skip as the player would; false while it is hidden.
    bool Skip();
    bool SkipShown() const;

    struct Flow;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Begin(bool rewarded, const char* delay_key);
    void CloseSelf();

    std::shared_ptr<Flow> flow_;
};
