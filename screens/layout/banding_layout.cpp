/*
 * Applies the big-card and right-hand settings to a canvas scaler and to an object's position, and
 * runs layout groups at once. BandingCanvas and BandingTransform read GameData afresh on each
 * call, pick a bigger source if wanted and set, and fall back to the normal one. None of the
 * methods keeps state, so calls may be repeated.
 */
#include "screens/layout/banding_layout.h"

#include <cmath>

#include "cardtable/records/game_data.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_system.h"

void BandingCanvas::UpdateLayouts() {
    auto* scaler = GetObject()->GetComponent<engine::CanvasScaler>();
    if (!scaler) return;
    const engine::CanvasScaler* preset = nullptr;
    if (GameData::Get().big_card) preset = bigger_banding_canvas.Get();
    if (!preset) preset = normal_banding_canvas.Get();
    // Without a preset the scaler keeps its present values. A preset may also be the object's own
    // scaler, and then there is nothing to copy.
    if (!preset || preset == scaler) return;
    scaler->SetScaleMode(preset->scale_mode);
    scaler->SetReferenceResolution(preset->reference_resolution);
    scaler->SetMatchMode(preset->match_mode);
    scaler->SetMatch(preset->match);
}

void BandingTransform::UpdateLayouts() {
    const GameData& data = GameData::Get();
    const bool right = data.right_hand_mode_setting;
    engine::Object* marker = nullptr;
    if (data.big_card) {
        marker = right ? bigger_right_banding_transform.Get() : bigger_left_banding_transform.Get();
    }
    if (!marker) {
        marker = right ? normal_right_banding_transform.Get() : normal_left_banding_transform.Get();
    }
    if (!marker) return;
    Rect().SetWorldPosition(marker->Rect().WorldPosition());
}

void LayoutFixPannel::UpdateLayouts() {
    // Without a current UI system the groups are still laid out, with a null renderer.
    engine::Renderer* renderer = nullptr;
    if (engine::UiSystem* ui = engine::UiSystem::Current()) renderer = ui->GetRenderer();
    for (engine::LayoutGroup* group : GetObject()->GetComponents<engine::LayoutGroup>()) {
        group->LayoutNow(renderer);
    }
}
