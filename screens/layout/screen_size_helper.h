#pragma once
// ScreenSizeHelper: the insets screens keep clear, in screen pixels.
//
// Top: what the safe area leaves above itself. Some tall phones (taller than
// 16:9) report no inset although a notch or camera hole is there; for those
// the per-model table PhoneSafeArea gives the usable height. A 16:9 or
// squarer screen never consults the table. On a desktop the safe area is
// the whole window unless a phone's insets are simulated
// (engine::Device::SetSimulatedInsets) and the model is a setting.
//
// Bottom: the safe area's lower edge (home indicator). Banner: the height of
// the ad banner, from the ad layer through SetBannerHeightSource (0 without).
#include <functional>

// Pixels, origin bottom-left (y up).
struct SafeRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class ScreenSizeHelper {
public:
    static float ScreenOffsetTop();
    static float ScreenOffsetBottom();
    static float GetHeightInPixels();

    // The safe area of the current screen (the window the app draws in).
    static SafeRect SafeArea();

    static void SetBannerHeightSource(std::function<float()> banner_height);
};
