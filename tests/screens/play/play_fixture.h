/*
 * Builds a complete headless app around one play screen before each test and takes it apart
 * afterwards. A test makes a record with Deal or Saved and passes it to Start or StartAndSettle,
 * which open the scene on the default stack and log its callbacks in order. It then acts through
 * Click, DragRun or Tap, and moves time on by calling Run. Game data, seams, tweens, input and
 * bundles are global to the process, so SetUp and TearDown reset them in a fixed order. Lookups
 * through Must end the program when something is missing, while TextAt answers with a marker
 * string.
 */
#pragma once
// A headless play screen from the shipped content: the scene stacks, the
// shipped templates of one family, card art, and a manual clock stepped by
// hand. Games come from seeded deals or explicit saved piles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cardtable/board/disable_system.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/poker_art.h"
#include "cardtable/board/score_system.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/records/game_data.h"
#include "cardtable/rules/deal.h"
#include "engine/app/app.h"
#include "engine/app/input.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/device/device.h"
#include "engine/files/paths.h"
#include "engine/prefs/preference_store.h"
#include "engine/templates/component_registry.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_runtime.h"
#include "engine/ui/widgets.h"
#include "framework/assets/sprite_helper.h"
#include "framework/localization/localization_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "screens/layout/layout_components.h"
#include "screens/layout/orientation_helper.h"
#include "screens/play/play_components.h"
#include "screens/play/play_scene.h"
#include "screens/play/resurrection_scene.h"

namespace play_test {

namespace fs = std::filesystem;
using Halcyra::ScenesManager::MySceneManager;

// Build output, so the content has to be built before the tests run; SetUp fails on the first
// bundle it cannot load from here.
inline const fs::path kShipped = fs::path(VELMORA_BINARY_DIR) / "app/shipped";

class PlayFixture : public ::testing::Test {
public:
    // Override this to run a suite on the other family. The window shape and the folder answer
    // both follow it, and any value but "vertical" gets the wide window.
    virtual std::string Family() const { return "vertical"; }
    virtual engine::PixelSize WindowSize() const {
        return Family() == "vertical" ? engine::PixelSize{540, 960} : engine::PixelSize{960, 540};
    }

    void SetUp() override {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        // Removes the folder when the process exits. The process id in its name keeps test
        // programs running side by side apart.
        struct Scratch {
            fs::path folder =
                fs::temp_directory_path() / ("velmora_play_test_" + std::to_string(::getpid()));
            ~Scratch() { fs::remove_all(folder); }
        };
        // Static, so every test in the process shares one folder, and files written by one test
        // are still there for the next.
        static const Scratch scratch;
        engine::Paths::SetDataFolder(scratch.folder);
        GameData::ResetForTests();
        OrientationHelper::ResetForTests();
        engine::FrameClock::Get().Reset();
        engine::TweenManager::Reset();
        engine::Input::Reset();
        engine::AppOptions options = engine::AppOptions::Headless();
        // The app's logical size and the device's window start out equal, and both are set before
        // the app is constructed.
        const engine::PixelSize size = WindowSize();
        options.logical_width = size.width;
        options.logical_height = size.height;
        engine::Device::SetHeadlessWindowSize(size);
        app_ = std::make_unique<engine::App>(options);
        ui_ = engine::UiRuntime::Attach(*app_);
        ASSERT_NE(ui_, nullptr);
        // The registry outlives a single test, so the engine's set is added only when "Canvas" is
        // not there yet.
        if (!engine::ComponentRegistry::Global().Has("Canvas")) {
            engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
        }
        // These two run in every SetUp without such a check, so they must bear being repeated.
        RegisterPlayComponents();
        RegisterLayoutComponents();
        for (const char* bundle :
             {"local.assetbundle", "common.assetbundle", "poker_fronts_001.assetbundle",
              "poker_backgrounds_1.assetbundle", "play_backgrounds_1.assetbundle"}) {
            ASSERT_NE(engine::Bundles().LoadFromFile(kShipped / bundle), nullptr) << bundle;
        }
        PokerArt::UseLoadedBundles();
        const std::string family = Family();
        // The family is captured by value because the lambda stays in a global after this function
        // has returned.
        Halcyra::ScenesManager::OrientationString() = [family] { return family; };
        Halcyra::Localization::LocalizationHelper::Clear();
        // Cleared first, then given the counter; the other way round would wipe it. The lambda
        // holds this fixture, which is why TearDown clears the seams again.
        PlayScene::seams() = {};
        PlayScene::seams().application_quit = [this] { ++quits; };
    }

    // The scenes go while the app still lives, because one more frame has to run to carry out
    // their destroys. It also runs after a failed assertion in SetUp, and app_ is already set by
    // the first of those.
    void TearDown() override {
        MySceneManager::DisposeAll();
        app_->RunFrame(0.01f);  // the deferred destroys
        PlayScene::seams() = {};
        // Attached to the app, so it is released before it.
        ui_.reset();
        app_.reset();
        engine::TweenManager::Reset();
        engine::Input::Reset();
        Halcyra::ScenesManager::OrientationString() = nullptr;
        Halcyra::Helpers::SpriteHelper::Clear();
        // Comes after the scenes and the sprite cache are gone, so neither is left using unloaded
        // content.
        engine::Bundles().UnloadAll(true);
        GameData::ResetForTests();
    }

    // A fresh game from a seeded shuffle.
    static SolitaireStart Deal(std::uint64_t seed, int suits = 1) {
        // The same seed gives the same deck, so a failing deal can be repeated.
        cardtable::rules::DealRandom random(seed);
        const auto deck = cardtable::rules::ShuffledDeck(random);
        SolitaireStart record;
        record.LoadNormalLevel(suits, std::vector<int>(deck.begin(), deck.end()));
        return record;
    }
    // A saved game from explicit piles (signed columns, as saved).
    static SolitaireStart Saved(std::vector<std::vector<int>> columns, std::vector<int> stock,
                                std::vector<std::vector<int>> foundations = {}, int suits = 1) {
        SolitaireStart record;
        record.suit_number = suits;
        // Short input is filled up with empty columns: seven given columns leave 7, 8 and 9 empty.
        // More than ten would be cut off. The last number in a column is its top card.
        columns.resize(10);
        record.normal_pokers = std::move(columns);
        record.next_hide_pokers = std::move(stock);
        foundations.resize(8);
        record.collect_pokers = std::move(foundations);
        record.reverse_clone_data = true;
        return record;
    }

    // Opens the play screen and starts the game; the callbacks log into `events`.
    PlayScene* Start(SolitaireStart record, bool with_callbacks = true) {
        scene_ = MySceneManager::GetDefault()->Navigation<PlayScene>(PlayScene::kTemplate, nullptr,
                                                                     nullptr);
        // Not an ASSERT, since that needs a function returning void; callers get null instead.
        EXPECT_NE(scene_, nullptr);
        if (!scene_) return nullptr;
        if (with_callbacks) {
            scene_->StartPlay(
                std::move(record), [this] { events.push_back("ready"); },
                [this] { events.push_back("start"); }, [this] { events.push_back("replay"); },
                [this](SolitaireBoard* board, const SolitaireResult& result) {
                    // Completed is asked before failed, and a result with neither flag is logged
                    // as "stuck".
                    events.push_back(result.level_completed ? "won"
                                     : result.level_faild   ? "failed"
                                                            : "stuck");
                    result_board = board;
                });
        } else {
            scene_->StartPlay(std::move(record), nullptr, nullptr, nullptr, nullptr);
        }
        return scene_;
    }
    // Starts and runs the deal or restore to the ready event, and a little past.
    PlayScene* StartAndSettle(SolitaireStart record, bool with_callbacks = true) {
        PlayScene* scene = Start(std::move(record), with_callbacks);
        // Waits at most 600 frames of 0.02, which is 12 seconds of game time. Running out is not
        // reported here, so a test that depends on it checks Ready itself.
        for (int i = 0; i < 600 && scene && !Ready(); ++i) Run(0.02f);
        Run(0.3f);
        return scene;
    }
    // Can be polled at any time: it is false before Start and while there is no board.
    bool Ready() const {
        SolitaireBoard* board = scene_ ? scene_->Board() : nullptr;
        return board && board->solitaire_start_playing && scene_->PlayReady();
    }

    void Run(float seconds, float delta = 0.02f) {
        // The half step absorbs float rounding in the sum. Run(0.06f) stops at 0.05, so t takes 0,
        // 0.02 and 0.04 and exactly three frames run.
        for (float t = 0; t < seconds - delta * 0.5f; t += delta) {
            app_->RunFrame(delta);
            clock += delta;
        }
    }

    // A piece the test cannot go on without: a missing one ends the program
    // with its name (and keeps the compiler's null checks quiet).
    template <class T>
    static T* Must(T* pointer, std::string_view what) {
        // Aborting skips TearDown and static destructors, so the scratch folder stays behind.
        if (!pointer) {
            std::fprintf(stderr, "missing: %.*s\n", static_cast<int>(what.size()), what.data());
            std::abort();
        }
        return pointer;
    }
    SolitaireBoard* Board() const { return Must(Must(scene_, "play screen")->Board(), "board"); }
    engine::Object* Part(const char* path) const {
        return Must(Must(scene_, "play screen")->GetObject()->Find(path), path);
    }
    engine::Button* ButtonAt(const char* path) const {
        return Must(Part(path)->GetComponent<engine::Button>(), path);
    }
    static engine::Object* Child(engine::Object* root, const char* path) {
        return Must(Must(root, "root")->Find(path), path);
    }
    std::string TextAt(engine::Object* root, const std::string& path) const {
        engine::Object* object = root ? root->Find(path) : nullptr;
        auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    std::string TextAt(const std::string& path) const {
        return TextAt(scene_ ? scene_->GetObject() : nullptr, path);
    }
    // Invokes the handler directly, past raycasts and the button's interactable flag. Use Tap
    // where the pointer's path matters.
    void Click(const char* path) { ButtonAt(path)->on_click.Invoke(); }
    static void Click(engine::Object* root, const char* path) {
        Must(Child(root, path)->GetComponent<engine::Button>(), path)->on_click.Invoke();
    }
    // The top scene of the default stack when it is of type T.
    template <class T>
    T* Top() const {
        // Null for an empty stack as well as for another type, so it also serves to check that no
        // popup is open.
        return dynamic_cast<T*>(MySceneManager::GetDefault()->GetTopScene());
    }

    // Drags the top `count` cards of column `from` onto column `to`.
    void DragRun(int from, int count, int to) {
        SolitaireBoard* board = Board();
        // Guards the table size only; from and to must be 0 to 9.
        if (board->normal_stacks.size() < 10) std::abort();
        board->normal_stacks[from]->DragRunOnto(static_cast<std::size_t>(count),
                                                *board->normal_stacks[to]);
    }
    // A real tap (down and up on two frames) at a screen point.
    void Tap(engine::Vec2 at) {
        engine::Input::InjectPointer(engine::PointerEvent::Kind::Down, at);
        Run(0.02f);
        engine::Input::InjectPointer(engine::PointerEvent::Kind::Up, at);
        Run(0.02f);
    }

    // Declared before ui_, so that members destroyed in reverse order also release the UI first.
    std::unique_ptr<engine::App> app_;
    std::unique_ptr<engine::UiRuntime> ui_;
    // Owned by the scene stack. After DisposeAll it is stale until the next Start.
    PlayScene* scene_ = nullptr;
    // Kept across several starts in one test; clear it where a loop counts entries.
    std::vector<std::string> events;
    SolitaireBoard* result_board = nullptr;
    int quits = 0;
    // Sum of the steps made by Run, for timing callbacks.
    float clock = 0;
};

}  // namespace play_test
