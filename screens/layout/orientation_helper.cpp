/*
 * Chooses the template family and keeps it in step with the requested orientation.
 * StartInitialized fixes the screen, sets the family and starts Watch on a host object; Watch
 * polls deviceOrientation, fixes the screen again on a change and, when the family changes, waits
 * for the window and calls the rebuild callback. All of it shares one static OrientationState,
 * which the locks, OrientationString and ShowBanner use too. A change held back by a lock or an
 * open front stack leaves last_orientation alone, so a later poll picks it up.
 */
#include "screens/layout/orientation_helper.h"

#include <algorithm>

#include "cardtable/records/game_data.h"
#include "engine/app/time.h"
#include "engine/base/log.h"
#include "engine/core/world.h"
#include "framework/core/behaviour_script.h"
#include "framework/scenes/my_scene_manager.h"
#include "screens/layout/orientation_device.h"
#include "services/firebase/firebase_helper.h"

namespace {

struct OrientationState {
    // The family in use. It can differ from the window's real shape while a resize is still
    // pending or was refused.
    bool screen_horizontal = false;
    std::vector<std::string> screen_fixeds;
    // The last code acted on, not the last one seen. Storing a code that was held back would lose
    // the change.
    int last_orientation = orientation_code::kUnknown;
    engine::Handle<engine::Object> host;
    std::function<void()> join_play_scene;
    std::function<bool()> front_stack_open;
    std::function<void()> show_banner;
    std::function<void()> destroy_banner;
};

OrientationState& State() {
    static OrientationState state;
    return state;
}

bool FrontStackOpen() {
    // A query that was set replaces the scene manager's answer; the two are not combined.
    if (const auto& query = State().front_stack_open) return query();
    const auto* front = Halcyra::ScenesManager::MySceneManager::GetFront();
    return front && front->SceneCount() > 0;
}

// A square screen counts as landscape here and as portrait in ScreenIsPortrait, so a wait for
// either shape ends on it.
bool ScreenIsLandscape() {
    const ScreenExtent size = OrientationDevice::ScreenSize();
    return size.width >= size.height;
}

bool ScreenIsPortrait() {
    const ScreenExtent size = OrientationDevice::ScreenSize();
    return size.height >= size.width;
}

engine::Routine WaitForShape(bool landscape) {
    // With the clock at 10 s the wait ends at 12 s at the latest.
    const float deadline =
        engine::Time::RealtimeSinceStartup() + OrientationHelper::kResizeWaitSeconds;
    auto matches = [landscape] { return landscape ? ScreenIsLandscape() : ScreenIsPortrait(); };
    co_await engine::WaitUntil([matches, deadline] {
        return matches() || engine::Time::RealtimeSinceStartup() >= deadline;
    });
    // The wait ends for either of two reasons, so the shape is tested again; only a real miss is
    // logged.
    if (!matches()) {
        engine::Log::Warning(std::string("The window did not take the ") +
                             (landscape ? "landscape" : "portrait") + " shape within " +
                             std::to_string(OrientationHelper::kResizeWaitSeconds) +
                             " s; the play screen is rebuilt in the new family anyway");
    }
}

}  // namespace

int OrientationHelper::deviceOrientation() {
    // The setting's numbers are not orientation codes: setting 1 gives code 3 and setting 2 gives
    // code 1. The setting is read on each call, so the watcher also notices when the player
    // changes it.
    switch (GameData::Get().orientation_number) {
        case 1: return orientation_code::kLandscapeLeft;
        case 2: return orientation_code::kPortrait;
        default: return OrientationDevice::DeviceOrientation();
    }
}

engine::Routine OrientationHelper::StartInitialized() {
    // From now on every template the scene stacks open comes from our family.
    Halcyra::ScenesManager::OrientationString() = [] { return OrientationString(); };
    OrientationState& state = State();
    const int requested = deviceOrientation();
    state.last_orientation = requested;
    // Landscape keeps the requested side, left or right, while the other branch fixes the screen
    // to upright portrait.
    if (requested == orientation_code::kLandscapeRight ||
        requested == orientation_code::kLandscapeLeft) {
        OrientationDevice::SetScreenOrientation(requested);
        state.screen_horizontal = true;
    } else {
        OrientationDevice::SetScreenOrientation(orientation_code::kPortrait);
        state.screen_horizontal = false;
    }
    co_await engine::NextFrame();
    engine::Object* host = state.host.Get();
    if (!host) {
        host = engine::Object::Create(kHostName);
        host->SetPersistent(true);
        // Added only when the host is created. A second copy on a reused host would turn the
        // device two steps for one key press.
        host->AddComponent<DeviceRotationKey>();
        state.host = host->GetHandle();
    }
    auto* script = host->GetComponent<BehaviourScript>();
    if (!script) script = host->AddComponent<BehaviourScript>();
    // Stops an earlier watcher before starting a new one, so a repeated StartInitialized on the
    // same host does not leave two polling the same state.
    script->StopAllRoutines();
    script->StartRoutine(Watch());
}

engine::Routine OrientationHelper::Watch() {
    using namespace orientation_code;
    OrientationState& state = State();
    while (true) {
        // The wait stands at the head of the loop so that every continue below passes through it;
        // a pass that skipped it could spin without ever giving up control.
        co_await engine::WaitForSeconds(kPollSeconds);
        const int a = deviceOrientation();
        // With a front-stack scene open even a turn within the family waits.
        if (a == state.last_orientation || FrontStackOpen()) continue;
        // Within the family the screen follows the device at once.
        if (state.screen_horizontal ? IsLandscape(a) : IsPortrait(a)) {
            // This happens before the locks are looked at, so a turn from 3 to 4 is followed even
            // while a lock is held.
            OrientationDevice::SetScreenOrientation(a);
            state.last_orientation = a;
        }
        // A lock stops only the change of family. Since last_orientation still differs, the change
        // is tried again at the next poll after the lock is released.
        if (!state.screen_fixeds.empty()) continue;
        if (IsPortrait(a) && state.screen_horizontal) {
            OrientationDevice::SetScreenOrientation(kPortrait);
            // The family flips before the wait, so templates opened while the window is still
            // resizing already come from the new family.
            state.screen_horizontal = false;
            state.last_orientation = a;
            co_await engine::NextFrame();
            co_await WaitForShape(false);
        } else if (IsLandscape(a) && !state.screen_horizontal) {
            OrientationDevice::SetScreenOrientation(a);
            state.screen_horizontal = true;
            state.last_orientation = a;
            // If the window is already landscape, the rebuild below follows without a further
            // wait.
            if (!ScreenIsLandscape()) co_await WaitForShape(true);
        } else {
            // A turn within the family ends here, because it needs no rebuild.
            continue;
        }
        engine::Log::Info("Orientation family is now " + OrientationString());
        if (state.join_play_scene) state.join_play_scene();
    }
}

void OrientationHelper::OrientationDisable(std::string_view string_fixed) {
    auto& fixeds = State().screen_fixeds;
    if (std::find(fixeds.begin(), fixeds.end(), string_fixed) == fixeds.end()) {
        fixeds.emplace_back(string_fixed);
    }
}

void OrientationHelper::OrientationRecover(std::string_view string_fixed) {
    auto& fixeds = State().screen_fixeds;
    std::erase(fixeds, string_fixed);
}

const std::vector<std::string>& OrientationHelper::screen_fixeds() {
    return State().screen_fixeds;
}

std::string OrientationHelper::OrientationString() {
    return State().screen_horizontal ? "horizontal" : "vertical";
}

bool OrientationHelper::screen_horizontal() {
    return State().screen_horizontal;
}

void OrientationHelper::ShowBanner() {
    const int wins_needed = FirebaseHelper::GetIntValue(kBannerWinKey);
    OrientationState& state = State();
    if (state.screen_horizontal) {
        // In the landscape family the number of wins plays no part.
        if (state.destroy_banner) state.destroy_banner();
    } else if (GameData::Get().win_number >= wins_needed) {
        if (state.show_banner) state.show_banner();
    }
}

void OrientationHelper::SetJoinPlayScene(std::function<void()> join_play_scene) {
    State().join_play_scene = std::move(join_play_scene);
}

void OrientationHelper::SetFrontStackOpen(std::function<bool()> front_stack_open) {
    State().front_stack_open = std::move(front_stack_open);
}

void OrientationHelper::SetBannerControls(std::function<void()> show_banner,
                                          std::function<void()> destroy_banner) {
    State().show_banner = std::move(show_banner);
    State().destroy_banner = std::move(destroy_banner);
}

engine::Object* OrientationHelper::Host() {
    return State().host.Get();
}

void OrientationHelper::ResetForTests() {
    // An old host would keep a second watcher polling the fresh state.
    engine::Object::Destroy(State().host.Get());
    State() = {};
}
