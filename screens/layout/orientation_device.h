#pragma once
// OrientationDevice: the phone notions of "how the device is held" and "the
// screen orientation", answered on a desktop.
//
// The window is the device. How it is held is read from the window's shape
// (taller than wide: portrait, code 1; else landscape left, code 3), unless a
// held orientation was set: the developer key turns the simulated device a
// quarter turn at a time (1 -> 3 -> 2 -> 4 -> 1), which also reaches the
// upside-down and landscape-right codes a window shape cannot express.
// Fixing the screen to an orientation gives the window that shape (the
// longer side becomes the height or the width); headless, the virtual screen
// (app, device facts and software renderer alike) takes the new size at once.
// The window manager may answer a resize late or not at all; callers that
// wait for the new shape bound their wait (see OrientationHelper).
//
// Orientation codes are the platform's: 1 portrait, 2 portrait upside down,
// 3 landscape left, 4 landscape right; 0 means unknown.
//
// Main thread only.
#include "engine/core/component.h"

// Screen pixels, in types of this header's own so that UI code including it
// does not pull in the device facts.
struct ScreenExtent {
    int width = 0;
    int height = 0;
    friend bool operator==(ScreenExtent, ScreenExtent) = default;
};

namespace orientation_code {
inline constexpr int kUnknown = 0;
inline constexpr int kPortrait = 1;
inline constexpr int kPortraitUpsideDown = 2;
inline constexpr int kLandscapeLeft = 3;
inline constexpr int kLandscapeRight = 4;
constexpr bool IsPortrait(int code) {
    return code == kPortrait || code == kPortraitUpsideDown;
}
constexpr bool IsLandscape(int code) {
    return code == kLandscapeLeft || code == kLandscapeRight;
}
}  // namespace orientation_code

class OrientationDevice {
public:
    // How the device is held now (1..4).
    static int DeviceOrientation();
    // 1..4 sets a held orientation; anything else follows the window's shape again.
    static void SetHeldOrientation(int code);
    static int HeldOrientation();
    // The developer key: a quarter turn from how the device is held now.
    static void RotateDevice();

    // Fixes the screen: records the code and shapes the window (or the
    // virtual screen) for its family. Codes outside 1..4 are ignored (logged).
    static void SetScreenOrientation(int code);
    // The code last fixed (0 before any).
    static int ScreenOrientation();
    static ScreenExtent ScreenSize();

    static void ResetForTests();
};

// Turns the simulated device when the developer key (F8) goes down.
class DeviceRotationKey : public engine::Component {
protected:
    void Update() override;
};
