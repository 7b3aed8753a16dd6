/*
 * Moves or grows a rect by a screen inset when its component awakes. Awake passes the rect to the
 * subclass's Apply, which takes a pixel amount from ScreenSizeHelper, converts it with
 * ScreenDistanceInRect and adds it through one of the small rect helpers. The conversion refits
 * the root canvas first, so the result belongs to the current screen size. The changes are
 * relative: a second Apply would add the inset again.
 */
#include "screens/layout/inset_panels.h"

#include <cmath>

#include "cardtable/records/game_data.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "screens/layout/orientation_device.h"
#include "screens/layout/screen_size_helper.h"

namespace {

// The root canvas is fitted to the screen only before each draw; an object
// made from a template in this frame would see last frame's fit (or none).
void FitRootCanvas(engine::Object* object) {
    engine::Canvas* root = nullptr;
    // The walk goes on after a hit, so the topmost root canvas wins, and the object's own canvas
    // counts too.
    for (engine::Object* o = object; o; o = o->Parent()) {
        if (auto* canvas = o->GetComponent<engine::Canvas>(); canvas && canvas->IsRootCanvas()) {
            root = canvas;
        }
    }
    // A canvas with a target or in world space does not take its size from the screen, so it is
    // left as it is.
    if (!root || root->target || root->render_mode == engine::RenderMode::WorldSpace) return;
    engine::Vec2 screen{};
    if (engine::UiSystem* ui = engine::UiSystem::Current()) {
        screen = ui->ScreenSize();
    } else {
        const ScreenExtent size = OrientationDevice::ScreenSize();
        screen = {static_cast<float>(size.width), static_cast<float>(size.height)};
    }
    const auto* scaler = root->GetObject()->GetComponent<engine::CanvasScaler>();
    // A missing or disabled scaler counts as factor 1.
    root->SetScaleFactor(scaler && scaler->Enabled() ? scaler->FactorFor(screen.x, screen.y) : 1);
    root->FitToScreen(screen.x, screen.y);
}

void AddAnchoredY(engine::RectTransform& rect, float dy) {
    engine::Vec2 p = rect.anchored_position;
    p.y += dy;
    rect.SetAnchoredPosition(p);
}

void AddHeight(engine::RectTransform& rect, float dh) {
    engine::Vec2 s = rect.size_delta;
    s.y += dh;
    rect.SetSizeDelta(s);
}

// Moves the bottom edge down by dy (offset minimum y - dy keeps the top).
void AddOffsetMinY(engine::RectTransform& rect, float dy) {
    // offset_min.y = anchored.y - size.y * pivot.y; changing it alone keeps
    // offset_max, so size grows by -dy and the position shifts by dy * (1 - pivot).
    engine::Vec2 s = rect.size_delta;
    engine::Vec2 p = rect.anchored_position;
    // With pivot 0.5, height 100 and position 0, dy = 20 gives height 80 and position 10: the top
    // stays at 50 while the bottom goes from -50 to -30.
    s.y -= dy;
    p.y += dy * (1 - rect.pivot.y);
    rect.SetSizeDelta(s);
    rect.SetAnchoredPosition(p);
}

// Moves the top edge by dy and keeps the bottom. With pivot 0.5, height 100 and position 0, dy =
// -20 gives height 80 and position -10, so the bottom stays at -50 and the top goes from 50 to 30.
void AddOffsetMaxY(engine::RectTransform& rect, float dy) {
    engine::Vec2 s = rect.size_delta;
    engine::Vec2 p = rect.anchored_position;
    s.y += dy;
    p.y += dy * rect.pivot.y;
    rect.SetSizeDelta(s);
    rect.SetAnchoredPosition(p);
}

}  // namespace

float ScreenDistanceInRect(engine::Object* object, float pixels) {
    if (!object || pixels == 0) return 0;
    FitRootCanvas(object);
    const engine::Matrix to_local = engine::UiSystem::ScreenMatrixOf(object).Inverse();
    const float y0 = to_local.TransformPoint({0, 0}).y;
    // Two points are converted and subtracted so that the offset between screen and object cancels
    // out and only the scale counts. The absolute value below makes the distance non-negative, so
    // callers choose the direction by their own sign.
    const float y1 = to_local.TransformPoint({0, pixels}).y;
    const float d = std::fabs(y1 - y0);
    // An infinite or NaN distance becomes 0, which keeps it out of the rect's position and size.
    return std::isfinite(d) ? d : 0;
}

void InsetPanel::Awake() {
    Apply(Rect());
}

void BannerPositionPanenl::Apply(engine::RectTransform& rect) {
    AddAnchoredY(rect, ScreenDistanceInRect(GetObject(), ScreenSizeHelper::GetHeightInPixels()));
}
void BannerHalfPositionPanenl::Apply(engine::RectTransform& rect) {
    AddAnchoredY(rect,
                 ScreenDistanceInRect(GetObject(), ScreenSizeHelper::GetHeightInPixels()) * 0.5f);
}
void BannerSizePannel::Apply(engine::RectTransform& rect) {
    AddHeight(rect, ScreenDistanceInRect(GetObject(), ScreenSizeHelper::GetHeightInPixels()));
}
void BannerOffsetSizePannel::Apply(engine::RectTransform& rect) {
    AddOffsetMinY(rect, ScreenDistanceInRect(GetObject(), ScreenSizeHelper::GetHeightInPixels()));
}
void BottomPositionPannel::Apply(engine::RectTransform& rect) {
    AddAnchoredY(rect, ScreenDistanceInRect(GetObject(), ScreenSizeHelper::ScreenOffsetBottom()));
}
void BottomSizePannel::Apply(engine::RectTransform& rect) {
    AddHeight(rect, ScreenDistanceInRect(GetObject(), ScreenSizeHelper::ScreenOffsetBottom()));
}
void SafeAreaPositionPannel::Apply(engine::RectTransform& rect) {
    AddAnchoredY(rect, -ScreenDistanceInRect(GetObject(), ScreenSizeHelper::ScreenOffsetTop()));
}
void SafeAreaSizePannel::Apply(engine::RectTransform& rect) {
    AddHeight(rect, ScreenDistanceInRect(GetObject(), ScreenSizeHelper::ScreenOffsetTop()));
}
void SafeAreaOffsetSizePannel::Apply(engine::RectTransform& rect) {
    // The negative distance lowers the top edge, so the rect gets shorter while its bottom stays.
    AddOffsetMaxY(rect, -ScreenDistanceInRect(GetObject(), ScreenSizeHelper::ScreenOffsetTop()));
}
void ModePannel::Apply(engine::RectTransform& rect) {
    const GameType type = GameData::Get().gameType;
    if (type == GameType::Monthly_Game || type == GameType::Tutorial_Game) return;
    // Unlike the other panels, this adds a plain 30 in the rect's own units, with no conversion
    // from screen pixels.
    AddAnchoredY(rect, 30);
}
