#include "screens/layout/screen_size_helper.h"

#include <algorithm>
#include <cmath>

#include "engine/device/device.h"
#include "screens/layout/orientation_device.h"
#include "screens/layout/phone_safe_area.h"

namespace {

std::function<float()>& BannerHeight() {
    static std::function<float()> source;
    return source;
}

}  // namespace

SafeRect ScreenSizeHelper::SafeArea() {
    // The device facts compute the area over their own idea of the screen;
    // its insets are carried over to the screen the app really draws in.
    const engine::PixelSize facts = engine::Device::ScreenSize();
    const engine::WindowRect area = engine::Device::SafeArea();
    const ScreenExtent screen = OrientationDevice::ScreenSize();
    if (facts.width == screen.width && facts.height == screen.height) {
        return {area.x, area.y, area.width, area.height};
    }
    const int right = facts.width - area.x - area.width;
    const int top = facts.height - area.y - area.height;
    return {area.x, area.y, std::max(screen.width - area.x - right, 0),
            std::max(screen.height - area.y - top, 0)};
}

float ScreenSizeHelper::ScreenOffsetTop() {
    const ScreenExtent screen = OrientationDevice::ScreenSize();
    const SafeRect area = SafeArea();
    const float height = static_cast<float>(screen.height);
    const float width = static_cast<float>(screen.width);
    float top = height - static_cast<float>(area.height + area.y);
    if (top != 0 || !(width > 0) || !(height / width > 16.0f / 9.0f)) return top;
    const std::string model = engine::Device::Model();
    for (const PhoneSafeArea::resolution& entry : PhoneSafeArea::GetConfig().all_info) {
        if (model.find(entry.deviceModel) == std::string::npos) continue;
        // Only the first matching model counts, whether or not it lists this width.
        for (const PhoneSafeArea::SafeArea& size : entry.device_info) {
            if (size.width == width) {
                top = height - std::min(size.height, height);
                break;
            }
        }
        break;
    }
    return top;
}

float ScreenSizeHelper::ScreenOffsetBottom() {
    return static_cast<float>(SafeArea().y);
}

float ScreenSizeHelper::GetHeightInPixels() {
    const auto& source = BannerHeight();
    if (!source) return 0;
    const float height = source();
    // A stand-in that answers nonsense must not push panels off screen.
    return std::isfinite(height) && height > 0 ? height : 0;
}

void ScreenSizeHelper::SetBannerHeightSource(std::function<float()> banner_height) {
    BannerHeight() = std::move(banner_height);
}
