#pragma once
// OrientationHelper: which template family the game lays out from, and
// when that may change.
//
// Every screen template exists twice, under "vertical/" (portrait family)
// and "horizontal/" (landscape family). The family is chosen at start-up
// from the player's setting (GameData::orientation_number: 0 follow the
// device, 1 landscape, 2 portrait) or the device, and re-checked every 0.5 s
// of game time by a watcher routine on the hidden object "MyLayoutHelper".
// Within a family the screen simply follows the device (upside down, left
// and right); a change of family rebuilds the play screen, so it waits
// until nothing holds an orientation lock and no front-stack scene (loading
// screen, ad wait, cloud choice) is open.
//
// Locks are a set of names, not a count: "default_fixed" (play-screen set-up,
// the deal, win, failure and magic sequences), "play_tutorial" (the tutorial
// game) and the ad layer's own key. Two holders of one key share it, and the
// first release frees it; that is what the callers expect, since each
// sequence that takes "default_fixed" ends before the next one starts.
//
// After a family change the watcher waits for the window to take the new
// shape, at most kResizeWaitSeconds of real time: a window manager that
// refuses the resize must not stop the watcher for good. The rebuild then
// goes ahead anyway (logged), since templates already come from the new family.
//
// Seams for layers above (each may be left unset):
//   SetJoinPlayScene     rebuilds the play screen (MyGameHelper::JoinPlayScene)
//   SetFrontStackOpen    whether a front-stack scene is open (unset: the
//                        front scene stack of the scene manager is asked)
//   SetBannerControls    show / destroy the banner (GoogleAdHelper)
//
// Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/routine/routine.h"

class OrientationHelper {
public:
    enum class OrientationStyle { Unknown = 0, Portrait = 1, Landscape = 2 };

    static constexpr std::string_view kHostName = "MyLayoutHelper";
    static constexpr std::string_view kDefaultFixed = "default_fixed";
    static constexpr std::string_view kPlayTutorial = "play_tutorial";
    static constexpr std::string_view kBannerWinKey = "bannerAdWithWinNumber";
    static constexpr float kPollSeconds = 0.5f;
    static constexpr float kResizeWaitSeconds = 2.0f;

    // Makes the scene manager open templates from our family, fixes the
    // screen from the requested orientation, waits one frame and starts the
    // watcher on "MyLayoutHelper". Awaited at start-up.
    static engine::Routine StartInitialized();

    static void OrientationDisable(std::string_view string_fixed);  // take a lock (no duplicates)
    static void OrientationRecover(std::string_view string_fixed);  // release it (absent: nothing)
    static const std::vector<std::string>& screen_fixeds();

    // "horizontal" in the landscape family, else "vertical".
    static std::string OrientationString();
    static bool screen_horizontal();
    static OrientationStyle screen_orientation() { return OrientationStyle::Unknown; }

    // The requested orientation code: 3 for the landscape setting, 1 for the
    // portrait setting, else how the device is held.
    static int deviceOrientation();

    // Landscape family: the banner is destroyed. Portrait: shown once the
    // player has won at least the remote int "bannerAdWithWinNumber" games;
    // otherwise left as it is.
    static void ShowBanner();

    static void SetJoinPlayScene(std::function<void()> join_play_scene);
    static void SetFrontStackOpen(std::function<bool()> front_stack_open);
    static void SetBannerControls(std::function<void()> show_banner,
                                  std::function<void()> destroy_banner);

    // The host of the watcher (null before StartInitialized).
    static engine::Object* Host();
    // Locks, family, seams and the watcher's memory back to their start.
    static void ResetForTests();

private:
    static engine::Routine Watch();
};
