/*
 * Simulates a phone's orientation on a desktop with two separate codes: how the device is held and
 * what the screen was last fixed to. RotateDevice reads the current code through DeviceOrientation
 * and stores the next as held; SetScreenOrientation records its code and shapes the window, or the
 * virtual screen if there is none. Neither setter writes the other's code, so turning the device
 * changes no window until a caller passes the new code on.
 */
#include "screens/layout/orientation_device.h"

#include <algorithm>
#include <string>

#include "engine/app/app.h"
#include "engine/app/input.h"
#include "engine/base/log.h"
#include "engine/device/device.h"
#include "screens/layout/virtual_screen.h"

namespace {

struct DeviceState {
    int held = orientation_code::kUnknown;
    int screen = orientation_code::kUnknown;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

// Headless: every reader of the screen size sees the same virtual screen.
void ResizeVirtualScreen(ScreenExtent size) {
    engine::Device::SetHeadlessWindowSize({size.width, size.height});
    if (engine::App* app = engine::App::Current()) {
        app->SetScreenSize({static_cast<float>(size.width), static_cast<float>(size.height)});
    }
    layout_detail::ResizeUiScreen(size.width, size.height);
}

}  // namespace

int OrientationDevice::DeviceOrientation() {
    // A held code wins over the window's shape. Without one, only codes 1 and 3 can come out.
    if (State().held != orientation_code::kUnknown) return State().held;
    const ScreenExtent size = ScreenSize();
    return engine::Device::OrientationFor({size.width, size.height}) ==
                   engine::ScreenOrientation::Portrait
               ? orientation_code::kPortrait
               : orientation_code::kLandscapeLeft;
}

void OrientationDevice::SetHeldOrientation(int code) {
    // Everything outside 1 to 4 is stored as unknown, so 7 clears the held code just as 0 does.
    State().held = code >= 1 && code <= 4 ? code : orientation_code::kUnknown;
}

int OrientationDevice::HeldOrientation() {
    return State().held;
}

void OrientationDevice::RotateDevice() {
    using namespace orientation_code;
    int next = kPortrait;
    // The turn starts from the effective orientation, so a landscape window with nothing held
    // counts as 3 and goes to 2. From then on the held code decides, whatever shape the window
    // takes. The default case takes landscape right back to portrait.
    switch (DeviceOrientation()) {
        case kPortrait: next = kLandscapeLeft; break;
        case kLandscapeLeft: next = kPortraitUpsideDown; break;
        case kPortraitUpsideDown: next = kLandscapeRight; break;
        default: next = kPortrait; break;
    }
    SetHeldOrientation(next);
    engine::Log::Info("Device turned to orientation " + std::to_string(next));
}

void OrientationDevice::SetScreenOrientation(int code) {
    if (code < 1 || code > 4) {
        engine::Log::Warning("Ignored the screen orientation " + std::to_string(code) +
                             ": only 1 to 4 exist");
        return;
    }
    // Recorded before the window is shaped, so ScreenOrientation reports the code asked for even
    // if the window does not follow.
    State().screen = code;
    const bool portrait = orientation_code::IsPortrait(code);
    // This call must come before the Window() test: a window known only to the app would otherwise
    // be missed and the virtual screen resized instead.
    const ScreenExtent size = ScreenSize();  // also hands the window over
    if (engine::Device::Window()) {
        engine::Device::TurnWindow(portrait);
        return;
    }
    // A 1920 x 1080 screen becomes 1080 x 1920 for either portrait code. If the shape already
    // fits, or the screen is square, no resize follows.
    const int longer = std::max(size.width, size.height);
    const int shorter = std::min(size.width, size.height);
    const ScreenExtent wanted =
        portrait ? ScreenExtent{shorter, longer} : ScreenExtent{longer, shorter};
    if (!(wanted == size)) ResizeVirtualScreen(wanted);
}

int OrientationDevice::ScreenOrientation() {
    return State().screen;
}

ScreenExtent OrientationDevice::ScreenSize() {
    // The device facts learn the window only when someone hands it over; the
    // app always knows it.
    if (!engine::Device::Window()) {
        if (engine::App* app = engine::App::Current(); app && app->Window()) {
            engine::Device::SetWindow(app->Window());
        }
    }
    const engine::PixelSize size = engine::Device::ScreenSize();
    return {size.width, size.height};
}

void OrientationDevice::ResetForTests() {
    State() = {};
}

void DeviceRotationKey::Update() {
    if (engine::Input::RotateKeyDown()) OrientationDevice::RotateDevice();
}
