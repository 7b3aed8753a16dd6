/*
 * Runs the level-completed popup: it pays the coin reward, then plays the screen's animations side
 * by side. Popup creates the scene from a template and passes it to StartLevelCompleted, which
 * updates the game data first and then starts the fireworks, the score report, the result rows,
 * the title and the level-beat figure. These parts do not wait for one another; each keeps time
 * with its own delays. Rows, labels and the icon are held by handle across those delays, as they
 * may be gone afterwards. RegisterComponents makes the scene class known to templates, so it
 * belongs before the first Popup.
 */
#include "progression/completed/level_completed_scene.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "cardtable/records/game_data.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/templates/component_registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "framework/extensions/normal_extensions.h"
#include "framework/extensions/string_extension.h"
#include "framework/extensions/tween_shortcuts.h"
#include "framework/extensions/ui_extensions.h"
#include "framework/localization/localization_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_components.h"
#include "framework/ui/ui_canvas.h"
#include "progression/statistics/level_beat_helper.h"
#include "progression/statistics/statistics_helper.h"
#include "screens/device/my_audio_helper.h"
#include "screens/effects/my_effect_helper.h"
#include "screens/effects/particle_system_helper.h"
#include "services/firebase/firebase_helper.h"
#include "services/gameservices/game_center_helper.h"

namespace {

using Halcyra::Extensions::TweenShortcuts::ScaleTo;
using Halcyra::Localization::LocalizationHelper;

constexpr float kRowSeconds = 0.25f;
constexpr const char* kRoot = "main_canvas/root/";

// One hook shared by all scenes. While it is empty, ReportRunning sends the score to
// GameCenterHelper.
LevelCompletedScene::ReportScore& ReportHook() {
    static LevelCompletedScene::ReportScore hook;
    return hook;
}

// A null parent, a path that leads nowhere and an object without a Text all give null, so callers
// need a single check.
engine::Text* TextAt(engine::Object* parent, std::string_view path) {
    engine::Object* o = parent ? parent->Find(path) : nullptr;
    return o ? o->GetComponent<engine::Text>() : nullptr;
}

void SetScale(engine::Object* object, float scale) {
    if (object) object->Rect().SetLocalScale({scale, scale, 1});
}

// Shows or hides a row's new-best mark.
void ShowRecord(engine::Object* row, bool record) {
    // A row without a mark is fine, but `row` itself must not be null.
    if (engine::Object* mark = row->Find("record")) mark->SetActive(record);
}

// `object` must not be null. Both lambdas hold a handle, so a tween that outlives its object reads
// 0 and writes nothing.
engine::Tween RotateTo(engine::Object* object, float degrees, float duration) {
    engine::Handle<engine::Object> handle = object->GetHandle();
    return engine::Tween::To<float>(
               [handle] {
                   engine::Object* o = handle.Get();
                   return o ? o->Rect().local_euler.z : 0.0f;
               },
               [handle](const float& v) {
                   if (engine::Object* o = handle.Get()) o->Rect().SetRotationZ(v);
               },
               degrees, duration)
        .SetTarget(handle);
}

// Texts that carry a key get their localized text; a key the table lacks
// keeps the authored text.
void LocalizeTexts(engine::Object* root) {
    auto table = LocalizationHelper::Get("normal_regions");
    for (engine::Text* text : root->GetComponentsInChildren<engine::Text>(true)) {
        if (!text->localization_key.empty()) {
            text->SetText(table->GetString(text->localization_key, text->text));
        }
    }
}

}  // namespace

// Minutes do not roll over into hours: 754 gives "12:34" and 3725 gives "62:05". Negative input
// counts as 0 and gives "00:00".
std::string LevelCompletedScene::TimeLabel(int play_second) {
    const int seconds = std::max(play_second, 0);
    return engine::Format("{0:D2}:{1:D2}", seconds / 60, seconds % 60);
}

// Passing an empty function brings back the default report through GameCenterHelper.
void LevelCompletedScene::SetReportScore(ReportScore report_score) {
    ReportHook() = std::move(report_score);
}

// Paths are relative to kRoot, so "quit_game_button" looks up "main_canvas/root/quit_game_button"
// below this object. Callers have to expect null.
engine::Object* LevelCompletedScene::Child(std::string_view path) const {
    return GetObject()->Find(std::string(kRoot) + std::string(path));
}

void LevelCompletedScene::StartLevelCompleted(GameType gameType,
                                              const SolitaireResult& solitaire_result,
                                              CloseAction close_action) {
    close_action_ = std::move(close_action);
    LocalizeTexts(GetObject());
    // Paid before anything is shown, so leaving early keeps the reward. A
    // negative remote value would take coins away; it pays nothing instead.
    GameData& data = GameData::Get();
    data.level_easy = false;
    const int reward = std::max(0, FirebaseHelper::GetIntValue(kRewardKey));
    // Added in 64 bits and capped, since an int sum could overflow: 2147483600 coins plus 100
    // would be 2147483700 and is stored as 2147483647.
    data.booster_coins = static_cast<int>(std::min<std::int64_t>(
        std::int64_t{data.booster_coins} + reward, std::numeric_limits<int>::max()));
    // Logs the new balance, not the reward.
    FirebaseHelper::LogEvent(kCoinsEvent, data.booster_coins);
    MyAudioHelper::PlaySound(kVictorySound);

    StartRoutine(FireworksRunning(0.5f));
    StartRoutine(ReportRunning());
    // The reward is handed over rather than read again, so the label counts up to the amount that
    // was used for the payment.
    StartRoutine(MainRunning(gameType, solitaire_result, reward));
    StartTitle();
    StartRoutine(LevelBeatRunning(solitaire_result.play_second));
}

// `result` is a copy because the routine goes on after the caller's reference may have ended. With
// every part present, the reward box starts to grow at 1.0 s, the time row at 1.25, the moves at
// 1.5, the score at 1.75 and the button at 2.0, and the reward starts counting at 2.25. A missing
// row drops its own wait too, so what follows moves up by 0.25 s.
engine::Routine LevelCompletedScene::MainRunning(GameType gameType, SolitaireResult result,
                                                 int reward) {
    engine::Object* time_row = Child("default_layouts/play_time");
    engine::Object* moves_row = Child("default_layouts/play_moves");
    engine::Object* score_row = Child("default_layouts/play_score");
    engine::Object* reward_box = Child("reward_booster_coins");
    engine::Object* button_object = Child("quit_game_button");
    engine::Text* reward_label = TextAt(reward_box, "label");
    // The raw pointers above are good only until the first wait. From there on, each part is
    // reached through its handle, and one that has been destroyed is skipped.
    const engine::Handle<engine::Object> time_handle = time_row ? time_row->GetHandle() : nullptr;
    const engine::Handle<engine::Object> moves_handle =
        moves_row ? moves_row->GetHandle() : nullptr;
    const engine::Handle<engine::Object> score_handle =
        score_row ? score_row->GetHandle() : nullptr;
    const engine::Handle<engine::Object> box_handle =
        reward_box ? reward_box->GetHandle() : nullptr;
    const engine::Handle<engine::Object> button_handle =
        button_object ? button_object->GetHandle() : nullptr;
    const engine::Handle<engine::Text> reward_label_handle =
        reward_label ? reward_label->GetHandle<engine::Text>() : nullptr;

    if (button_object) {
        if (auto* button = button_object->GetComponent<engine::Button>()) {
            const engine::Handle<LevelCompletedScene> self = GetHandle<LevelCompletedScene>();
            // close_action_ is read at the moment of the click, through a handle, so a click that
            // arrives after the scene is gone does nothing.
            button->on_click.AddListener([self] {
                LevelCompletedScene* scene = self.Get();
                if (scene && scene->close_action_) scene->close_action_(scene);
            });
        }
        // Daily and monthly games get the "continue" wording, the other types "new game".
        const bool continues =
            gameType == GameType::Daily_Challenges || gameType == GameType::Monthly_Game;
        if (engine::Text* label = TextAt(button_object, "label")) {
            label->SetText(
                LocalizationHelper::Get("normal_regions")
                    ->GetString(continues ? "level_completed_continue" : "level_completed_new_game",
                                ""));
        }
    }
    if (reward_label) reward_label->SetText("+0");
    // Everything starts at scale 0 and grows to 1 later. SetScale ignores null, so parts that the
    // template lacks need no check here.
    for (engine::Object* o : {reward_box, time_row, moves_row, score_row, button_object}) {
        SetScale(o, 0);
    }

    co_await engine::WaitForSeconds(1.0f);
    if (engine::Object* box = box_handle.Get()) ScaleTo(box, 1, kRowSeconds);
    co_await engine::WaitForSeconds(kRowSeconds);

    if (engine::Object* row = time_handle.Get()) {
        if (engine::Text* label = TextAt(row, "label"))
            label->SetText(TimeLabel(result.play_second));
        ShowRecord(row, result.play_second_record);
        ScaleTo(row, 1, kRowSeconds);
        co_await engine::WaitForSeconds(kRowSeconds);
    }
    if (engine::Object* row = moves_handle.Get()) {
        if (engine::Text* label = TextAt(row, "label")) {
            label->SetText(std::to_string(result.play_moves));
        }
        ShowRecord(row, result.play_moves_record);
        ScaleTo(row, 1, kRowSeconds);
        co_await engine::WaitForSeconds(kRowSeconds);
    }
    if (engine::Object* row = score_handle.Get()) {
        engine::Text* label = TextAt(row, "label");
        if (label) {
            label->SetText(Halcyra::Extensions::StringExtension::ToLongString(result.play_score));
        }
        ShowRecord(row, result.play_score_record);
        engine::Text* target = reward_label_handle.Get();
        // The coins start from the score text, or from the row when it has no text. The target is
        // null when the reward label is missing or gone.
        MyEffectHelper::Get()->FlyRewardCoins(label ? label->GetObject() : row,
                                              target ? target->GetObject() : nullptr, 0.4f);
        ScaleTo(row, 1, kRowSeconds);
        co_await engine::WaitForSeconds(kRowSeconds);
    }
    if (engine::Object* button = button_handle.Get()) ScaleTo(button, 1, kRowSeconds);
    co_await engine::WaitForSeconds(kRowSeconds);
    // Display only: the coins were already added in StartLevelCompleted, so closing the screen
    // before this point does not change the balance.
    if (engine::Text* label = reward_label_handle.Get()) {
        Halcyra::Extensions::UIExtensions::DOText(label, 0, reward, 1.0f);
    }
}

// Effects and points are shuffled separately, so both the pairing and the order vary. With a
// spacing of 0.5 the first one appears at 0.5 s, the next at 1.0 and so on.
engine::Routine LevelCompletedScene::FireworksRunning(float spacing) {
    co_await engine::WaitForSeconds(spacing);
    auto& random = Halcyra::Extensions::NormalExtensions::SharedRandom();
    std::vector<std::string> effects;
    for (int i = 1; i <= kFireworkCount; ++i) {
        effects.push_back(engine::Format("effect_firework_{0}.prefab", i));
    }
    random.Shuffle(effects.begin(), effects.end());
    std::vector<engine::Vec3> points;
    for (int i = 1; i <= kFireworkCount; ++i) {
        engine::Object* point = Child(engine::Format("fireworks_point_{0}", i));
        // A template may have fewer points than kFireworkCount; the gaps are simply left out.
        if (!point) continue;
        // The jitter is in the point's own canvas units, so it looks the
        // same on every window size.
        const engine::Vec2 offset{random.Range(-0.5f, 0.5f) * kSceneUnit,
                                  random.Range(-0.5f, 0.5f) * kSceneUnit};
        // The offset, up to half a kSceneUnit either way on each axis, passes through the point's
        // matrix as a vector and is then added to the point's position.
        const engine::Vec2 world =
            point->Rect().WorldPosition() + point->Rect().WorldMatrix().TransformVector(offset);
        points.push_back({world.x, world.y, 0});
    }
    random.Shuffle(points.begin(), points.end());
    // The shorter list decides: with two points missing, two of the shuffled effects stay unused.
    const int count = static_cast<int>(std::min(effects.size(), points.size()));
    for (int i = 0; i < count; ++i) {
        const auto order = static_cast<std::int16_t>(GetLayer() - 1);
        engine::Object* effect =
            ParticleSystemHelper::Instantiate(effects[i], GetObject(), points[i], order);
        SetScale(effect, 0.6f);
        // No wait after the last effect, as nothing follows it.
        if (i + 1 < count) co_await engine::WaitForSeconds(spacing);
    }
}

engine::Routine LevelCompletedScene::ReportRunning() {
    co_await engine::WaitForSeconds(0.5f);
    const std::int64_t wins = StatisticsHelper::PlayWinNumber();
    // The hook replaces the game-centre report; a score never goes to both.
    if (ReportHook()) {
        ReportHook()(wins, kLeaderboardId);
    } else {
        GameCenterHelper::ReportScore(wins, kLeaderboardId);
    }
}

void LevelCompletedScene::StartTitle() {
    engine::Object* title = Child("title_background");
    if (!title) return;
    // The first call fetches the orientation provider and the second runs it. With no provider
    // set, the name becomes "vertical_level_completed.prefab".
    const std::string family = Halcyra::ScenesManager::OrientationString()
                                   ? Halcyra::ScenesManager::OrientationString()()
                                   : std::string("vertical");
    engine::Object* effect = ParticleSystemHelper::Instantiate(
        family + "_level_completed.prefab", title, static_cast<std::int16_t>(GetLayer() - 1));
    // If the prefab could not be created, the skeleton on the title object itself is used, if it
    // has one.
    auto* skeleton = effect ? effect->GetComponentInChildren<engine::SkeletonAnimation>(true)
                            : title->GetComponent<engine::SkeletonAnimation>();
    if (!skeleton) return;
    // The effect was created after StartLevelCompleted had localized the scene, so its texts need
    // a pass of their own.
    if (effect) LocalizeTexts(effect);
    skeleton->ClearTrack(0);
    skeleton->SetAnimation(0, "play", false);
    const engine::Handle<engine::SkeletonAnimation> handle =
        skeleton->GetHandle<engine::SkeletonAnimation>();
    // "play" runs once and then hands over to the looping idle animation. The check on the name
    // keeps the end of an idle pass from starting the idle animation again.
    skeleton->complete.AddListener([handle](int track, const std::string& name) {
        engine::SkeletonAnimation* s = handle.Get();
        if (s && track == 0 && name == "play") s->SetAnimation(0, "idle_henfu", true);
    });
}

engine::Routine LevelCompletedScene::LevelBeatRunning(int play_second) {
    engine::Object* box = Child("level_beat_background");
    if (!box) co_return;
    if (!LevelBeatHelper::UpdateLevelBeat(static_cast<float>(play_second), TextAt(box, "label"))) {
        // No band to draw from: no figure rather than a made-up one.
        box->SetActive(false);
        co_return;
    }
    engine::Object* icon = box->Find("icon");
    if (!icon) co_return;
    const engine::Handle<engine::Object> handle = icon->GetHandle();
    SetScale(icon, 0);
    // The icon stays at scale 0 for half a second, then appears at full size, tilts to 20 degrees
    // by 0.75 s and is back at 0 by about 1.0 s.
    co_await engine::WaitForSeconds(0.5f);
    if (engine::Object* o = handle.Get()) {
        SetScale(o, 1);
        o->Rect().SetRotationZ(0);
        RotateTo(o, 20, 0.25f);
    }
    co_await engine::WaitForSeconds(0.25f);
    if (engine::Object* o = handle.Get()) RotateTo(o, 0, 0.25f);
}

LevelCompletedScene* LevelCompletedScene::Popup(std::string_view template_name, GameType gameType,
                                                const SolitaireResult& solitaire_result,
                                                CloseAction close_action) {
    using Halcyra::ScenesManager::MySceneManager;
    using Halcyra::ScenesManager::SceneEffects;
    auto* scene = MySceneManager::GetDefault()->Popup<LevelCompletedScene>(
        template_name, &SceneEffects::ScaleFadeInEffect, nullptr, nullptr,
        MySceneManager::kGrayColor);
    // When no scene was created, null is returned, no reward is paid and `close_action` is dropped
    // without being called.
    if (scene) scene->StartLevelCompleted(gameType, solitaire_result, std::move(close_action));
    return scene;
}

namespace {

// Like Ref in the widget registration, this queues the path and sets the handle later. The member
// belongs to BaseScene, but the cast is to LevelCompletedScene, so the setter has no effect on
// other scene classes.
engine::Property CanvasRef(
    engine::Handle<Halcyra::UI::UIs::UICanvas> Halcyra::ScenesManager::BaseScene::*member) {
    return {[member](engine::Component& c, const nlohmann::json& v, engine::TemplateContext& ctx) {
                if (!v.is_string()) return false;
                engine::Handle<engine::Component> self(&c);
                ctx.ResolveLater(v.get<std::string>(), [self, member](engine::Object* target) {
                    if (auto* scene = dynamic_cast<LevelCompletedScene*>(self.Get())) {
                        scene->*member = engine::Handle<Halcyra::UI::UIs::UICanvas>(
                            target->GetComponent<Halcyra::UI::UIs::UICanvas>());
                    }
                });
                return true;
            },
            {}};
}

}  // namespace

void LevelCompletedScene::RegisterComponents() {
    Halcyra::ScenesManager::RegisterSceneComponents();
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    // Checked apart from the scene's own name, because the skeleton components may already have
    // been registered elsewhere. The check below makes a repeated call harmless.
    if (!registry.Has("SkeletonAnimation")) engine::RegisterSkeletonComponents(registry);
    if (registry.Has("LevelCompletedScene")) return;
    using Halcyra::ScenesManager::BaseScene;
    registry.Register<LevelCompletedScene>(
        "LevelCompletedScene", {{"UICanvas", CanvasRef(&BaseScene::UICanvas)},
                                {"BackgroundCanvasUI", CanvasRef(&BaseScene::BackgroundCanvasUI)}});
}
