/*
 * Shows the cloud record beside this device's and carries out the player's choice between them.
 * StartSynchronize fills the labels, keeps the cloud record and the end action, and wires the two
 * buttons to the Choose methods. Those methods and the listener set up in Awake all go through
 * chosen_, so whichever comes first, a pick or a close, decides the outcome and the others do
 * nothing.
 */
#include "services/gameservices/synchronize_scene.h"

#include <limits>
#include <utility>

#include "engine/base/datetime.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/templates/template_library.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "framework/localization/localization_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "services/gameservices/game_center_helper.h"

namespace {

using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;
using Halcyra::ScenesManager::SceneEffects;

constexpr const char* kServerPanel = "main_canvas/root/server_data";
constexpr const char* kLocalPanel = "main_canvas/root/local_data";

// A label missing from the template is logged and skipped; the rest of the popup still works.
void SetLabel(engine::Object* root, const std::string& path, const std::string& text) {
    if (auto* label = engine::FindComponent<engine::Text>(root, path)) {
        label->SetText(text);
    } else {
        engine::Log::Warning("SynchronizeScene: the template has no label \"" + path + "\"");
    }
}

}  // namespace

std::string SynchronizeScene::CountLabel(std::string_view key, std::int64_t count) {
    const auto table = Halcyra::Localization::LocalizationHelper::Get();
    return engine::Format("{0}: {1}", table->GetString(key), count);
}

// The sum is widened because two entries of 2,000,000,000 wins already exceed a 32-bit int.
std::int64_t SynchronizeScene::WinCount(const GameData& data) {
    std::int64_t sum = 0;
    for (const SolitaireResultPolymeric& result : data.polymeric_solitaire_results) {
        sum += result.win_count;
    }
    return sum;
}

void SynchronizeScene::Awake() {
    BaseScene::Awake();
    // A pick sets chosen_ before it closes the popup, so the close it causes returns here and does
    // not count as closing without a choice.
    AddListener([this](const std::string& state, BaseScene*) {
        if (state != BaseScene::_Closed || chosen_) return;
        chosen_ = true;  // a popup closes once; nothing after this may pick
        // Moved into a local first, so the callback can be run even if it changes or clears the
        // member.
        if (auto closed = std::move(OnClosedWithoutChoice)) closed();
    });
}

void SynchronizeScene::StartSynchronize(const GameData& server_data, const GameData& local_data,
                                        std::function<void()> call_back) {
    // The cloud record is copied because it is needed when a button is pressed, long after the
    // caller's reference may have ended. The local record is only read for its labels. A second
    // call replaces the record, the end action and the labels, but does not reset chosen_.
    server_data_ = server_data;
    call_back_ = std::move(call_back);
    engine::Object* root = GetObject();
    const std::string server(kServerPanel);
    const std::string local(kLocalPanel);
    SetLabel(root, server + "/play_date_label",
             engine::DateTime(server_data.data_ticks).ToString("D"));
    SetLabel(root, server + "/play_number_label",
             CountLabel("statistics_total_play", server_data.play_number));
    SetLabel(root, server + "/won_number_label",
             CountLabel("statistics_total_win", WinCount(server_data)));
    SetLabel(root, local + "/play_number_label",
             CountLabel("statistics_total_play", local_data.play_number));
    SetLabel(root, local + "/won_number_label",
             CountLabel("statistics_total_win", WinCount(local_data)));

    if (listening_) return;  // started again (the developer panel): one listener per button
    listening_ = true;
    // The listeners hold a handle, not this, so a click arriving after the scene is gone resolves
    // to null and does nothing.
    const engine::Handle<SynchronizeScene> self = GetHandle<SynchronizeScene>();
    auto wire = [&](const std::string& path, void (SynchronizeScene::*pick)()) {
        auto* button = engine::FindComponent<engine::Button>(root, path);
        // A missing button leaves the other one usable. It is not looked for again on a later
        // start, as listening_ is already set.
        if (!button) {
            engine::Log::Warning("SynchronizeScene: the template has no button \"" + path + "\"");
            return;
        }
        button->on_click.AddListener([self, pick] {
            if (SynchronizeScene* scene = self.Get()) (scene->*pick)();
        });
    };
    wire(server + "/sure_button", &SynchronizeScene::ChooseCloud);
    wire(local + "/sure_button", &SynchronizeScene::ChooseDevice);
}

// True for the first caller only, so a double click or a press on the second button while the
// popup fades has no effect. Dropping OnClosedWithoutChoice also releases what it captured.
bool SynchronizeScene::Pick() {
    if (chosen_) return false;
    chosen_ = true;
    OnClosedWithoutChoice = nullptr;
    return true;
}

void SynchronizeScene::CloseSelf() {
    MySceneManager::GetFront()->Close(this, &SceneEffects::DownFadeOutEffect, nullptr, nullptr);
}

// The order matters: the record is replaced before the restart, which rebuilds the game from it,
// and the end action comes last. server_data_ and call_back_ are read after CloseSelf, so the
// scene object has to outlive the Close call.
void SynchronizeScene::ChooseCloud() {
    if (!Pick()) return;
    CloseSelf();
    GameData::LoadGameData(server_data_);
    GameCenterHelper::RunShortRestart();
    if (auto call_back = std::move(call_back_)) call_back();
}

// The record in use is already this device's, so nothing is loaded and no restart is needed.
void SynchronizeScene::ChooseDevice() {
    if (!Pick()) return;
    CloseSelf();
    if (auto call_back = std::move(call_back_)) call_back();
}
