#pragma once
// ThemeHelper: the game's look. Three independent parts (the card back, the
// table background and the card-face set) and the skins that name one of
// each; their catalogues (screens/themes/theme_configs.h), the player's
// choice of each part (kept in GameData), the routines that load a choice
// and put it on the live cards, the theme bundles to fetch and to unload,
// the card-face builder and the win flight.
//
// Selection. A part shows the entry GameData names, else the first entry;
// an entry whose bundle is not on the device shows the first entry; "-1"
// (card back, table) is the player's photo when its file exists. The
// fallback is never written back to GameData. When not even the first
// entry's bundle is on the device, or the catalogue is empty, the part keeps
// what it shows and logs: nothing at start-up waits for a bundle that is
// not there.
//
// Switching. UpdateTheme<Part> stops the part's running apply routine and
// starts a new one on the part's host object, so a newer choice replaces a
// load still in progress; routines of different parts may overlap. While any
// apply routine runs, the theme screen's close button is locked: each
// routine holds a guard on the screen's lock count (through a weak handle),
// released when the routine ends or is stopped, so overlapping routines
// unlock only when the last one is over.
//
// The live cards: every active NormalPoker under the roots registered with
// RegisterPokerRoot (the play screen's board). Their art comes through
// PokerArt::Current(), which InstallPokerArt points here: the back is
// poker_background_sprite, the face is built by UpdatePokerFront from the
// current set. Face sprites and templates are found by their full path
// under the set's textures_path / asset_path, so two loaded sets never mix.
//
// The win flight (LevelCompletedAnimationRunning): the cards leave one after
// another onto a stored path, run along it and fade out. A path unit is 100
// units of the design canvas (1080 x 1920) from its centre; a path wider on
// screen than the window less 72 pixels is shrunk in place, once. With no
// path, or 8 cards or fewer, the cards only fade.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/routine/behaviour.h"
#include "engine/routine/routine.h"
#include "framework/core/behaviour_script.h"
#include "framework/scenes/scene_effect.h"
#include "screens/themes/theme_bundles.h"
#include "screens/themes/theme_configs.h"

namespace engine {
class Object;
class Sprite;
}  // namespace engine
class NormalPoker;
class SolitaireBoard;

// The theme screen's close-button lock: a count, so that overlapping apply
// routines keep the button locked until the last ends. The screen sets
// `update_close_button` (false locks, true unlocks); ThemeHelper finds the
// screen through ThemeHelper::theme_scene.
class ThemeCloseButtonLock : public engine::Behaviour {
public:
    std::function<void(bool enabled)> update_close_button;
    int LockCount() const { return lock_count_; }
    void Lock();
    void Unlock();

private:
    int lock_count_ = 0;
};

class ThemeHelper {
public:
    static inline engine::Handle<BehaviourScript> poker_front_behaviour_script;
    static inline engine::Handle<BehaviourScript> poker_background_behaviour_script;
    static inline engine::Handle<BehaviourScript> play_background_behaviour_script;
    static inline ThemeConfigs::Animations poker_animations;
    static inline ThemeConfigs::PlayBackgrounds play_backgrounds;
    static inline ThemeConfigs::PokerBackgrounds poker_backgrounds;
    static inline ThemeConfigs::PokerFronts poker_fronts;
    static inline ThemeConfigs::ThemeSkins theme_skins;
    static inline std::shared_ptr<const engine::Sprite> poker_background_sprite;
    static inline std::shared_ptr<PokerBackgroundConfig> select_theme_config;
    static inline std::shared_ptr<PokerFrontConfig> current_theme_config;
    static inline engine::Handle<engine::Object> play_background_full_scene;
    static inline bool play_background_visable = true;
    static inline std::shared_ptr<PlayBackgroundConfig> select_play_background_config;
    // The open theme screen's lock, when a theme screen is open.
    static inline engine::Handle<ThemeCloseButtonLock> theme_scene;

    static constexpr std::string_view kPokerBackgroundPhoto = "pick_poker_background.png";
    static constexpr std::string_view kPlayBackgroundPhoto = "pick_play_background.jpg";
    static constexpr std::string_view kPlayBackgroundPhotoThumbnail =
        "pick_play_background_thumbnail.png";
    static constexpr std::string_view kFullSceneTemplate = "play_background_full_scene.prefab";

    // --- start-up and catalogues ---------------------------------------------
    // Reads every catalogue, applies the first-theme rule, creates the host
    // objects, fills empty selections and applies all three parts.
    static engine::Routine StartInitialized();
    // Makes every theme bundle ready on the device.
    static engine::Routine DownloadAssetbundles();
    // Every theme bundle in fetch order: per table its thumbnail then its
    // picture, per card back, per face set its thumbnail then its faces, per skin.
    static std::vector<std::string> ThemeBundleList();
    // With "first_theme_config" = "green_theme": table "1" and skin "3" are
    // shown as the green table 0 and skin 0 (GameData untouched).
    static void ApplyFirstThemeRule(std::string_view first_theme_config);

    // --- the theme screen ----------------------------------------------------
    // The theme screen is not built yet: logs and runs the completion.
    static void ViewThemeScene(const Halcyra::ScenesManager::SceneEffect& openEffect,
                               const Halcyra::ScenesManager::SceneEffect& closeEffect,
                               std::function<void()> completion);

    // --- switching -----------------------------------------------------------
    static void UpdateThemePokerBackground();
    static void UpdateThemePlayBackground();
    static void UpdateThemePokerFront();
    static engine::Routine UpdatePokerBackground();
    static engine::Routine UpdatePlayBackground();
    static engine::Routine UpdatePokerFront();

    // --- selection -----------------------------------------------------------
    static std::shared_ptr<const engine::Sprite> PokerBackground() {
        return poker_background_sprite;
    }
    // Null only when the catalogue is empty and no photo applies.
    static std::shared_ptr<PokerBackgroundConfig> PlayPokerBackground();
    static std::shared_ptr<PlayBackgroundConfig> PlayBackground();
    // The face set to show; null for an empty catalogue.
    static std::shared_ptr<PokerFrontConfig> PlayPokerFront();
    static std::shared_ptr<PlayBackgroundConfig> GetPlayBackgroundCameraConfig();
    static std::shared_ptr<PokerBackgroundConfig> GetPokerBackgroundCamera();
    template <class Config>
    static bool IsSameConfig(const std::shared_ptr<Config>& theme_start,
                             const std::shared_ptr<Config>& theme_limit) {
        return theme_start && theme_limit && theme_start->identifier == theme_limit->identifier;
    }

    // --- unloading -----------------------------------------------------------
    static void DestoryPorkerBackgroundBundles();
    static void DestoryPokerFrontBundles();
    static void DestoryPlayBackgroundBundles();
    static void DestoryThemeSkinBundles();
    // The names each of those unloads: every entry's bundle except the one in
    // use (by identifier, and by name when another entry shares it), once each.
    static std::vector<std::string> PokerBackgroundUnloadList();
    static std::vector<std::string> PokerFrontUnloadList();
    static std::vector<std::string> PlayBackgroundUnloadList();
    static std::vector<std::string> ThemeSkinUnloadList();

    static void UpdatePlayBackgroundVisable(bool background_visable);

    // --- card faces ------------------------------------------------------------
    // The face of card `poker_number` (1..52) from the current set under
    // `front_transform`; null when no set or template is loaded.
    static engine::Object* UpdatePokerFront(int poker_number, engine::Object* front_transform);
    static engine::Object* UpdatePokerFront(PokerFrontConfig& themeConfig, int poker_number,
                                            engine::Object* front_transform);
    // The sprite `name` ("Spade.png") of the set, by full path.
    static std::shared_ptr<const engine::Sprite> FindFaceSprite(PokerFrontConfig& themeConfig,
                                                                std::string_view name);

    // --- win flight --------------------------------------------------------------
    struct WinFlightPlan {
        float shrink = 1;                  // the factor applied to the path (1: fits)
        std::vector<engine::Vec3> points;  // the sample points, path units
        std::vector<int> start_index;      // per card, into `points`
        float card_scale = 0.6f;
    };
    // Shrinks `path` in place when it is too wide and lays the flight out.
    // `to_screen_x` maps a path x to window pixels. An empty path or 8 cards
    // or fewer give no points.
    static WinFlightPlan PlanWinFlight(std::vector<engine::Vec3>& path, int card_count,
                                       const std::function<float(float)>& to_screen_x,
                                       engine::Vec2 screen);
    static engine::Routine LevelCompletedAnimationRunning(
        SolitaireBoard& solitaire_board, std::vector<engine::Handle<NormalPoker>> cards);
    // The flight on any board object (the board's own routine host awaits it).
    static engine::Routine WinFlightRunning(engine::Handle<engine::Object> board,
                                            std::vector<engine::Handle<NormalPoker>> cards);
    static std::vector<engine::Vec3> CloneVector3(const std::vector<engine::Vec3>& running_paths,
                                                  int start_index) {
        return ThemeConfigs::CloneVector3(running_paths, start_index);
    }

    // --- wiring --------------------------------------------------------------
    // Points PokerArt::Current() at the theme (back sprite, face builder,
    // face sprites of the current set).
    static void InstallPokerArt();
    // Sets the board's win hook to the flight.
    static void InstallWinAnimation(SolitaireBoard& board);
    // Cards under this object are refreshed by the apply routines.
    static void RegisterPokerRoot(engine::Object* root);
    // Every active card under the live registered roots.
    static std::vector<NormalPoker*> ActivePokers();
    // The bundle delivery the theme uses (null: AssetbundleThemeBundles).
    static void SetBundles(ThemeBundles* bundles);
    static ThemeBundles& Bundles();
    static void ResetForTests();

private:
    static engine::Routine ApplyPokerFront(std::shared_ptr<PokerFrontConfig> set);
};
