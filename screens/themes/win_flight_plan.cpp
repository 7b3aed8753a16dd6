// The win flight's layout, apart from its routine so the path fuzzer builds
// it without the step routines.
#include <algorithm>
#include <cmath>

#include "engine/tween/path_curve.h"
#include "screens/themes/theme_helper.h"

// Lays out the flight without moving a card: the caller's path is shrunk if needed, then sampled
// into n = card_count - 8 points, and each card gets a starting point.
ThemeHelper::WinFlightPlan ThemeHelper::PlanWinFlight(
    std::vector<engine::Vec3>& path, int card_count, const std::function<float(float)>& to_screen_x,
    engine::Vec2 screen) {
    WinFlightPlan plan;
    // Set before the early return, so a plan without points still carries a card scale.
    plan.card_scale = screen.y > screen.x ? 0.6f : 0.3f;
    const int n = card_count - 8;
    if (path.empty() || n <= 0) return plan;
    const auto [low, high] = std::minmax_element(
        path.begin(), path.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    const float width = to_screen_x(high->x) - to_screen_x(low->x);
    const float room = screen.x - 72;
    if (std::isfinite(width) && width > room && width > 0) {
        // The factor 0.95 leaves a margin: with 1080 pixels the room is 1008, so a 1200-pixel path
        // gets 1008 / 1200 * 0.95 = 0.798.
        plan.shrink = room / width * 0.95f;
        for (auto& point : path) {
            point = {point.x * plan.shrink, point.y * plan.shrink, point.z * plan.shrink};
        }
    }
    const engine::PathCurve curve = engine::PathCurve::Of(path, engine::PathType::CatmullRom);
    plan.points.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        // Since i starts at 1, the curve's start is left out and its end is included.
        plan.points.push_back(curve.At<engine::Vec3>(static_cast<float>(i) / n));
    }
    plan.start_index.reserve(static_cast<std::size_t>(card_count));
    // With 52 cards n is 44, so cards 44 to 51 wrap round to points 0 to 7.
    for (int k = 0; k < card_count; ++k) plan.start_index.push_back(k % n);
    return plan;
}
