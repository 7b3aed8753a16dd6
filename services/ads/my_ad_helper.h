#pragma once
// MyAdHelper: when a full-screen ad is shown.
//
//   start ad      only in the run that made the player record, unless the
//                 remote "interstitialWithFirstAvailabe" is "Closed": an
//                 interstitial under "interstitialWithFirst", waited for at
//                 most "firstAdWithLoading" s; shown when it can be, else the
//                 app-open rule applies
//   app-open      at launch and on return: no full-screen flow running, an
//                 app-open adapter, no cool-down, games won >=
//                 "openAdWithWinNumber"; shown only when it loaded in less
//                 than "openAdWithLoading" s
//   interstitial  between games: games won >= "interstitialAdWithWinNumber"
//                 and no cool-down, behind WaitingVideoScene
//   rewarded      on the player's request, behind WaitingVideoScene; without
//                 a rewarded adapter the failed-video message, then false
//
// While an interstitial or rewarded flow runs, a restart-veto token
// (BlockHelper) is held, the rotation is locked under that token and
// `fullAd_showing` is set; its one report releases all three.
//
// Remote values are read at the moment of use. Games won is
// GameData::win_number.
//
// Seams wired at start-up (each may be left unset):
//   orientation_disable / orientation_recover  the named rotation lock
//                                              (OrientationHelper)
//   ad_click          the start ad was tapped (the local notification);
//                     unset: logged
//
// Main thread only.
#include <functional>
#include <string>
#include <string_view>

#include "engine/routine/routine.h"

namespace Halcyra::ScenesManager {
class MySceneManager;
}

class MyAdHelper {
public:
    static constexpr const char* kStartAdKey = "interstitialWithFirst";
    static constexpr const char* kFailedTitle = "faild_reward_video_title";
    static constexpr const char* kFailedMessage = "faild_reward_video_message";
    static constexpr const char* kFailedButton = "button_ok";
    static constexpr const char* kFailedTemplate = "message_scene.prefab";

    struct Hooks {
        std::function<void(std::string_view)> orientation_disable;
        std::function<void(std::string_view)> orientation_recover;
        std::function<void()> ad_click;
    };

    static inline bool fullAd_showing = false;
    static inline bool interstitial_completed = false;
    static inline bool show_interstitial = false;
    static inline float realtimeSinceStartup = 0;

    static void SetHooks(Hooks hooks);

    static void RequestStartAd(std::function<void()> call_back);
    static engine::Routine WaitForStartAd();
    static void ShowStartAd(std::function<void()> call_back);
    static void ShowAppOpenAd();
    static void ShowInterstitialAdWithLoading(std::function<void()> call_back);
    static void ShowRewardVideoWithLoading(std::function<void(bool)> call_back);

    static int PlayWinNumber();

    // --- for the waiting popup
    // Opens the failed-video message box on `stack`; its button closes that
    // box and then runs `answered` (once).
    static void ShowFailedMessage(Halcyra::ScenesManager::MySceneManager* stack,
                                  std::function<void()> answered);

    static void ResetForTests();

private:
    // Token, lock and flag for one flow; the returned release frees them once.
    static std::function<void()> BeginFullAd();
};
