// Which entry each part shows, the first-theme rule, the bundle lists, and
// switching while loads are still in flight.
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/poker_art.h"
#include "engine/templates/template_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "theme_fixture.h"

namespace {

// Runs StartInitialized over no bundles at all: the catalogues stay empty,
// the host objects are made, and nothing waits.
void StartWithNothing(ThemeTest* test, engine::App& app) {
    (void)test;
    bool done = false;
    auto* host = engine::Object::Create("start_host")->AddComponent<BehaviourScript>();
    struct Run {
        // The flag is passed as a parameter because a coroutine keeps its parameters in its own
        // frame, while a lambda's captures would live only as long as the lambda object.
        static engine::Routine Go(bool* flag) {
            co_await ThemeHelper::StartInitialized();
            *flag = true;
        }
    };
    host->StartRoutine(Run::Go(&done));
    // Ends as soon as the routine is done; the limit of 20 frames turns a start that hangs into a
    // failure below.
    for (int i = 0; i < 20 && !done; ++i) app.RunFrame(1.0f / 60);
    // A fatal failure returns from this helper only, so the calling test goes on with its next
    // line.
    ASSERT_TRUE(done);
}

// Where each catalogue is read from: "v2/" before the plain folder, the
// local skin file only when neither has one, the paths from the plain folder.
TEST_F(ThemeTest, CataloguesComeFromTheirFolders) {
    // The catalogues differ in where their files lie: backs have a v2 and a plain file, tables
    // only a plain one, faces only a v2 one and skins only the local one. The paths have both, yet
    // the plain file must be read.
    LoadTextBundle("catalogues.assetbundle",
                   {{"assets/builds/config/v2/theme_poker_background_config.csv", "v2,v2.png"},
                    {"assets/builds/config/theme_poker_background_config.csv", "old,old.png"},
                    {"assets/builds/config/theme_play_background_config.csv", "t,t.png,t.png"},
                    {"assets/builds/config/v2/theme_poker_front_config.csv", "f,5"},
                    {"assets/builds/local/theme_skin_config.csv", "h\nlocal,t,v2,f,40"},
                    {"assets/builds/config/v2/poker_paths_config.csv", "v2.txt,x,1"},
                    {"assets/builds/config/poker_paths_config.csv", "p.txt,x,1\nv2.txt,x,1"},
                    {"assets/builds/config/paths/p.txt", "540 960 640 960"},
                    {"assets/builds/config/paths/v2.txt", "1 2 3 4"}});
    StartWithNothing(this, app_);
    ASSERT_EQ(ThemeHelper::poker_backgrounds.size(), 1u);
    EXPECT_EQ(ThemeHelper::poker_backgrounds[0]->identifier, "v2");
    ASSERT_EQ(ThemeHelper::play_backgrounds.size(), 1u);
    EXPECT_EQ(ThemeHelper::play_backgrounds[0]->identifier, "t");
    ASSERT_EQ(ThemeHelper::poker_fronts.size(), 1u);
    EXPECT_EQ(ThemeHelper::poker_fronts[0]->asset_bundle, "poker_fronts_005.assetbundle");
    ASSERT_EQ(ThemeHelper::theme_skins.size(), 1u);
    EXPECT_EQ(ThemeHelper::theme_skins[0]->identifier, "local");
    EXPECT_EQ(ThemeHelper::theme_skins[0]->booster_coins, 40);
    // The plain file lists two paths and the v2 file one, so the count shows which was read.
    ASSERT_EQ(ThemeHelper::poker_animations.size(), 2u) << "the paths have no v2 file";
    EXPECT_EQ(ThemeHelper::poker_animations[0]->identifier, "p.txt");
    // Empty selections take the first entries.
    EXPECT_EQ(GameData::Get().select_poker_background, "v2");
    EXPECT_EQ(GameData::Get().select_play_background, "t");
    EXPECT_EQ(GameData::Get().select_poker_front, "f");
    EXPECT_TRUE(ThemeHelper::poker_front_behaviour_script.Get());
    EXPECT_TRUE(ThemeHelper::poker_background_behaviour_script.Get());
    EXPECT_TRUE(ThemeHelper::play_background_behaviour_script.Get());

    // A skin file in the config folder wins over the local one.
    LoadTextBundle("catalogues_2.assetbundle",
                   {{"assets/builds/config/theme_skin_config.csv", "h\nplain,t,v2,f"}});
    // A second start reads the catalogues again and replaces the lists: the count stays at one, so
    // the old "local" skin is not kept beside the new one.
    StartWithNothing(this, app_);
    ASSERT_EQ(ThemeHelper::theme_skins.size(), 1u);
    EXPECT_EQ(ThemeHelper::theme_skins[0]->identifier, "plain");
}

// A selection is used when its entry is listed and its bundle is on the device. Otherwise the
// first entry is taken, even if its own bundle is absent, as the case with "2" and an empty set
// shows. "-1" stands for the player's photo on backs and tables; faces have no photo, so they fall
// to "1".
TEST_F(ThemeTest, SelectionOfEachPart) {
    struct Case {
        const char* selected;
        std::set<std::string, std::less<>> on_device;
        bool photo;
        const char* back;  // identifier shown
        const char* table;
        const char* faces;
    };
    const Case cases[] = {
        {"2",
         {"poker_backgrounds_2.assetbundle", "play_backgrounds_2.assetbundle",
          "poker_fronts_002.assetbundle"},
         false,
         "2",
         "2",
         "2"},
        // Chosen bundle not on the device: the first entry.
        {"2", {}, false, "1", "1", "1"},
        {"", {"poker_backgrounds_2.assetbundle"}, false, "1", "1", "1"},
        {"9", {}, false, "1", "1", "1"},
        // The photo needs only its file, no bundle.
        {"-1", {}, true, "-1", "-1", "1"},
        {"-1", {}, false, "1", "1", "1"},
    };
    ThemeHelper::poker_backgrounds = ThemeConfigs::ReadPokerBackgrounds("1,1.png\n2,2.png");
    ThemeHelper::play_backgrounds =
        ThemeConfigs::ReadPlayBackgrounds("1,1.png,1.png\n2,2.png,2.png");
    ThemeHelper::poker_fronts = ThemeConfigs::ReadPokerFronts("1,1\n2,2");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + (c.photo ? " with photo" : ""));
        // bundles_ and GameData keep their values between cases, so each pass sets what it depends
        // on anew.
        bundles_.on_device = c.on_device;
        bundles_.files.clear();
        if (c.photo) {
            bundles_.files = {"pick_poker_background.png", "pick_play_background.jpg"};
        }
        GameData::Get().select_poker_background = c.selected;
        GameData::Get().select_play_background = c.selected;
        GameData::Get().select_poker_front = c.selected;
        EXPECT_EQ(ThemeHelper::PlayPokerBackground()->identifier, c.back);
        EXPECT_EQ(ThemeHelper::PlayBackground()->identifier, c.table);
        EXPECT_EQ(ThemeHelper::PlayPokerFront()->identifier, c.faces);
        // The fallback is never written back.
        EXPECT_EQ(GameData::Get().select_poker_background, c.selected);
    }
    // The last case left no photo files, so these entries must come from fixed names whether or
    // not the files exist.
    const auto photo = ThemeHelper::GetPlayBackgroundCameraConfig();
    EXPECT_EQ(photo->asset_path, "pick_play_background.jpg");
    EXPECT_EQ(photo->asset_path_thumbnail, "pick_play_background_thumbnail.png");
    // The empty name also matters for the unload lists: it equals no listed bundle, so a photo in
    // use holds none back.
    EXPECT_TRUE(photo->asset_bundle.empty());
    EXPECT_EQ(ThemeHelper::GetPokerBackgroundCamera()->asset_path, "pick_poker_background.png");
}

// Without entries there is no first one to fall back to, so callers of these three get null and
// must be ready for it.
TEST_F(ThemeTest, EmptyCataloguesChooseNothing) {
    GameData::Get().select_poker_background = "1";
    EXPECT_EQ(ThemeHelper::PlayPokerBackground(), nullptr);
    EXPECT_EQ(ThemeHelper::PlayBackground(), nullptr);
    EXPECT_EQ(ThemeHelper::PlayPokerFront(), nullptr);
}

// The rule edits the loaded entries in place: the first table "1" and the first skin "3" both
// become "0", along with their bundle names. The match is exact, so a capital letter or the bare
// "green" changes nothing.
TEST_F(ThemeTest, GreenRuleOnlyForGreenTheme) {
    for (const char* value : {"green_theme", "", "Green_theme", "green"}) {
        SCOPED_TRACE(value);
        // Read anew for each value, because a green pass leaves changed entries behind. Table "2"
        // comes first so that the fallback can be told from the renamed entry, and "1" appears
        // twice to show that the rule stops at one match.
        ThemeHelper::play_backgrounds =
            ThemeConfigs::ReadPlayBackgrounds("2,2.png,2.png\n1,1.png,1.png\n1,1.png,1.png");
        ThemeHelper::theme_skins = ThemeConfigs::ReadThemeSkins("h\n3,1,3,3,500\n3,1,3,3,500");
        GameData::Get().select_play_background = "1";
        ThemeHelper::ApplyFirstThemeRule(value);
        const bool green = std::string(value) == "green_theme";
        const auto& table = *ThemeHelper::play_backgrounds[1];
        EXPECT_EQ(table.identifier, green ? "0" : "1");
        EXPECT_EQ(table.asset_path, green ? "assets/builds/themes/play_backgrounds/0.png"
                                          : "assets/builds/themes/play_backgrounds/1.png");
        EXPECT_EQ(table.asset_bundle,
                  green ? "play_backgrounds_0.assetbundle" : "play_backgrounds_1.assetbundle");
        EXPECT_EQ(table.asset_bundle_thumbnail, green ? "play_backgrounds_thumbnail_0.assetbundle"
                                                      : "play_backgrounds_thumbnail_1.assetbundle");
        // Only the first match changes.
        EXPECT_EQ(ThemeHelper::play_backgrounds[2]->identifier, "1");
        // The skin's link to the table must follow the table's new identifier, while its back and
        // price stay as read.
        const auto& skin = *ThemeHelper::theme_skins[0];
        EXPECT_EQ(skin.identifier, green ? "0" : "3");
        EXPECT_EQ(skin.play_background, green ? "0" : "1");
        EXPECT_EQ(skin.asset_bundle,
                  green ? "theme_skins_000.assetbundle" : "theme_skins_003.assetbundle");
        EXPECT_EQ(skin.poker_background, "3");
        EXPECT_EQ(skin.booster_coins, 500);
        EXPECT_EQ(ThemeHelper::theme_skins[1]->identifier, "3");
        EXPECT_EQ(GameData::Get().select_play_background, "1");
        if (green) {
            // Table "1" is no longer listed: the player sees the first entry.
            bundles_.on_device = {"play_backgrounds_2.assetbundle"};
            // The third table still has the identifier "1", but its bundle is not on the device,
            // so the choice falls to the first entry, "2".
            EXPECT_EQ(ThemeHelper::PlayBackground()->identifier, "2");
        }
    }
}

// The order is tables, backs, faces, skins, and a thumbnail bundle stands before the full one of
// its entry. The comparison is by position, so a changed order fails.
TEST_F(ThemeTest, BundleListOrder) {
    ThemeHelper::play_backgrounds = ThemeConfigs::ReadPlayBackgrounds("1,t.png,p.png");
    ThemeHelper::poker_backgrounds = ThemeConfigs::ReadPokerBackgrounds("1,b.png");
    ThemeHelper::poker_fronts = ThemeConfigs::ReadPokerFronts("1,4");
    ThemeHelper::theme_skins = ThemeConfigs::ReadThemeSkins("h\n2,1,1,1");
    EXPECT_EQ(ThemeHelper::ThemeBundleList(),
              (std::vector<std::string>{
                  "play_backgrounds_thumbnail_t.assetbundle", "play_backgrounds_p.assetbundle",
                  "poker_backgrounds_b.assetbundle", "poker_fronts_004_thumbnail.assetbundle",
                  "poker_fronts_004.assetbundle", "theme_skins_002.assetbundle"}));
}

// The parts differ in what they hold back: backs compare bundle names, faces compare identifiers.
// Unloading by the wrong key could take away the picture on show.
TEST_F(ThemeTest, UnloadListsKeepTheBundleInUse) {
    // Entries 1 and 3 share a picture, so they share a bundle.
    ThemeHelper::poker_backgrounds =
        ThemeConfigs::ReadPokerBackgrounds("1,a.png\n2,b.png\n3,a.png");
    // Entry "3" is in use and shares poker_backgrounds_a with entry "1". Comparing identifiers
    // would list that bundle because of entry "1".
    ThemeHelper::select_theme_config = ThemeHelper::poker_backgrounds[2];
    EXPECT_EQ(ThemeHelper::PokerBackgroundUnloadList(),
              (std::vector<std::string>{"poker_backgrounds_b.assetbundle"}));
    ThemeHelper::DestoryPorkerBackgroundBundles();
    EXPECT_EQ(bundles_.unloaded, (std::vector<std::string>{"poker_backgrounds_b.assetbundle"}));

    ThemeHelper::poker_fronts = ThemeConfigs::ReadPokerFronts("1,1\n2,2\n1,3");
    // The third row has identifier "1" but bundle 003, so it is held back too, which leaves 002
    // alone in the list.
    ThemeHelper::current_theme_config = ThemeHelper::poker_fronts[0];
    // By identifier: the set in use, and another entry of the same identifier.
    EXPECT_EQ(ThemeHelper::PokerFrontUnloadList(),
              (std::vector<std::string>{"poker_fronts_002.assetbundle"}));

    ThemeHelper::play_backgrounds =
        ThemeConfigs::ReadPlayBackgrounds("1,1.png,1.png\n2,2.png,2.png");
    EXPECT_EQ(ThemeHelper::PlayBackgroundUnloadList(),
              (std::vector<std::string>{"play_backgrounds_1.assetbundle",
                                        "play_backgrounds_2.assetbundle"}))
        << "nothing in use yet";
    ThemeHelper::select_play_background_config = ThemeHelper::GetPlayBackgroundCameraConfig();
    EXPECT_EQ(ThemeHelper::PlayBackgroundUnloadList().size(), 2u) << "the photo has no bundle";

    // Two rows name skin "1", yet its bundle is listed once, at its first place.
    ThemeHelper::theme_skins = ThemeConfigs::ReadThemeSkins("h\n1,1,1,1\n2,1,1,1\n1,1,1,1");
    EXPECT_EQ(
        ThemeHelper::ThemeSkinUnloadList(),
        (std::vector<std::string>{"theme_skins_001.assetbundle", "theme_skins_002.assetbundle"}));
}

TEST_F(ThemeTest, NewerFaceChoiceReplacesALoadInFlight) {
    StartWithNothing(this, app_);
    // Set after the start, which fills the catalogues itself and would replace this list.
    ThemeHelper::poker_fronts = ThemeConfigs::ReadPokerFronts("1,1\n2,2\n3,3");
    bundles_.on_device = {"poker_fronts_001.assetbundle", "poker_fronts_002.assetbundle",
                          "poker_fronts_003.assetbundle"};
    bundles_.load_frames = 5;
    GameData::Get().select_poker_front = "2";
    ThemeHelper::UpdateThemePokerFront();
    // Two of the five frames have passed, so the load of set 002 is still running when the choice
    // changes.
    Frames(2);
    GameData::Get().select_poker_front = "3";
    ThemeHelper::UpdateThemePokerFront();
    // Ten frames would be enough for both loads, so set 002 would show up in loads if its routine
    // had not been stopped.
    Frames(10);
    ASSERT_NE(ThemeHelper::current_theme_config, nullptr);
    EXPECT_EQ(ThemeHelper::current_theme_config->identifier, "3");
    EXPECT_EQ(bundles_.loads, (std::vector<std::string>{"poker_fronts_003.assetbundle"}));
}

// The lock is a counter and the callback hears only its edges: false on the way from 0 to 1, true
// on the way back to 0. While routines overlap, the button is thus switched once each way.
TEST_F(ThemeTest, CloseButtonLockCountsOverlappingRoutines) {
    StartWithNothing(this, app_);
    ThemeHelper::poker_fronts = ThemeConfigs::ReadPokerFronts("1,1");
    ThemeHelper::poker_backgrounds = ThemeConfigs::ReadPokerBackgrounds("1,1.png");
    bundles_.on_device = {"poker_fronts_001.assetbundle", "poker_backgrounds_1.assetbundle"};
    bundles_.load_frames = 5;
    auto* lock = engine::Object::Create("theme_scene")->AddComponent<ThemeCloseButtonLock>();
    std::vector<bool> calls;
    lock->update_close_button = [&](bool enabled) { calls.push_back(enabled); };
    ThemeHelper::theme_scene = engine::Handle<ThemeCloseButtonLock>(lock);

    ThemeHelper::UpdateThemePokerFront();
    ThemeHelper::UpdateThemePokerBackground();
    // Both holds are taken inside the calls, before a frame has run, so the button is locked at
    // once.
    EXPECT_EQ(lock->LockCount(), 2);
    Frames(2);
    // Cancelling the face routine releases its hold; the new one takes another.
    ThemeHelper::UpdateThemePokerFront();
    EXPECT_EQ(lock->LockCount(), 2);
    // That makes six frames for the back, past its five, but only four for the restarted faces.
    Frames(4);
    EXPECT_EQ(lock->LockCount(), 1) << "the back is loaded, the faces are not";
    EXPECT_EQ(calls, (std::vector<bool>{false}));
    Frames(4);
    EXPECT_EQ(lock->LockCount(), 0);
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));

    // A screen closed while a routine runs is simply not unlocked.
    ThemeHelper::UpdateThemePokerFront();
    // The raw pointer must not be used after this, so the check below goes through the handle,
    // which gives null for a destroyed object. The eight frames let the routine end and release
    // its hold with no screen left.
    engine::Object::Destroy(lock->GetObject());
    Frames(8);
    EXPECT_EQ(ThemeHelper::theme_scene.Get(), nullptr);
}

// The choosing functions return the first entry even if its bundle is absent, so the update
// routines have to check for the bundle themselves before they start a load.
TEST_F(ThemeTest, NothingOnTheDeviceKeepsWhatIsShownAndNeverWaits) {
    GameData::Get().select_poker_background = "2";
    ThemeHelper::poker_backgrounds = ThemeConfigs::ReadPokerBackgrounds("1,1.png\n2,2.png");
    ThemeHelper::poker_fronts = ThemeConfigs::ReadPokerFronts("1,1");
    ThemeHelper::play_backgrounds = ThemeConfigs::ReadPlayBackgrounds("1,1.png,1.png");
    bundles_.load_frames = 1000;  // a load would never end within the test
    auto kept = std::make_shared<engine::Sprite>();
    ThemeHelper::poker_background_sprite = kept;
    bool done = false;
    struct Run {
        static engine::Routine Go(bool* flag) {
            co_await ThemeHelper::UpdatePokerBackground();
            co_await ThemeHelper::UpdatePlayBackground();
            co_await ThemeHelper::UpdatePokerFront();
            *flag = true;
        }
    };
    Host()->StartRoutine(Run::Go(&done));
    // The three routines run one after another; if just one of them began a load of 1000 frames,
    // done would still be false.
    Frames(2);
    EXPECT_TRUE(done);
    EXPECT_EQ(ThemeHelper::poker_background_sprite, kept);
    EXPECT_EQ(ThemeHelper::select_theme_config, nullptr);
    EXPECT_EQ(ThemeHelper::current_theme_config, nullptr);
    EXPECT_FALSE(ThemeHelper::play_background_full_scene.Get());
    EXPECT_TRUE(bundles_.loads.empty());
}

TEST_F(ThemeTest, PhotoBackReachesTheLiveCards) {
    auto bundle = engine::Bundles().LoadFromFile(engine::Paths::ShippedFolder() /
                                                 "poker_backgrounds_3.assetbundle");
    ASSERT_NE(bundle, nullptr);
    const auto png = bundle->ReadEntry("assets/builds/themes/poker_backgrounds/3.png");
    ASSERT_TRUE(png);
    engine::Object* root = engine::Object::Create("play_scene");
    auto* card = engine::Object::Create("card", root)->AddComponent<NormalPoker>();
    card->StartPoker(5);
    // The card sits under root, and registering root is how the helper reaches cards that are
    // already on the table.
    ThemeHelper::RegisterPokerRoot(root);
    ThemeHelper::InstallPokerArt();
    ThemeHelper::poker_backgrounds = ThemeConfigs::ReadPokerBackgrounds("1,1.png");
    GameData::Get().select_poker_background = "-1";
    bundles_.files = {"pick_poker_background.png"};

    struct Case {
        std::vector<std::uint8_t> bytes;
        bool decodes;
    };
    const Case cases[] = {{*png, true}, {{'n', 'o', 't', ' ', 'p', 'n', 'g'}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decodes ? "a picture" : "not a picture");
        bundles_.file_bytes["pick_poker_background.png"] = c.bytes;
        // A fresh sprite in each pass, so that comparing pointers tells whether the routine
        // replaced it.
        auto before = std::make_shared<engine::Sprite>();
        ThemeHelper::poker_background_sprite = before;
        struct Run {
            static engine::Routine Go() { co_await ThemeHelper::UpdatePokerBackground(); }
        };
        Host()->StartRoutine(Run::Go());
        Frames(1);
        ASSERT_NE(ThemeHelper::select_theme_config, nullptr);
        EXPECT_EQ(ThemeHelper::select_theme_config->identifier, "-1");
        if (c.decodes) {
            ASSERT_NE(ThemeHelper::poker_background_sprite, before);
            EXPECT_EQ(ThemeHelper::poker_background_sprite->Width(), 165);
        } else {
            EXPECT_EQ(ThemeHelper::poker_background_sprite, before) << "the back stays";
        }
        engine::Object* back = card->poker_background->Find("background");
        auto* image = back ? back->GetComponent<engine::Image>() : nullptr;
        ASSERT_NE(image, nullptr);
        // In the second pass this is the new before sprite, so the card is brought up to date even
        // when the photo cannot be decoded.
        EXPECT_EQ(image->sprite, ThemeHelper::poker_background_sprite);
    }
}

TEST_F(ThemeTest, TableBackgroundFillsTheScreenAndHidesOnRequest) {
    ASSERT_NE(engine::Bundles().LoadFromFile(engine::Paths::ShippedFolder() / "common.assetbundle"),
              nullptr);
    bundles_.open_shipped = true;
    bundles_.on_device = {"play_backgrounds_1.assetbundle", "play_backgrounds_3.assetbundle"};
    ThemeHelper::play_backgrounds =
        ThemeConfigs::ReadPlayBackgrounds("1,1.png,1.png\n3,3.png,3.png");
    struct Run {
        static engine::Routine Go() { co_await ThemeHelper::UpdatePlayBackground(); }
    };
    GameData::Get().select_play_background = "3";
    Host()->StartRoutine(Run::Go());
    // Read without running a frame: the routine has already made the scene by the time
    // StartRoutine returns.
    engine::Object* scene = ThemeHelper::play_background_full_scene.Get();
    ASSERT_NE(scene, nullptr);
    auto* image = engine::FindComponent<engine::Image>(scene, "background");
    auto* scaler = scene->GetComponent<engine::CanvasScaler>();
    auto* canvas = scene->GetComponent<engine::Canvas>();
    ASSERT_TRUE(image && scaler && canvas);
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->Rect().size_delta.x, 1080);
    EXPECT_EQ(image->Rect().size_delta.y, 1920);
    EXPECT_EQ(scaler->reference_resolution.x, 1080);
    EXPECT_EQ(scaler->reference_resolution.y, 1920);
    // The felt covers a landscape window too: cropped, never letterboxed.
    EXPECT_EQ(scaler->match_mode, engine::ScreenMatchMode::Shrink);
    EXPECT_LT(canvas->sorting_order, 0) << "behind the play canvas";
    EXPECT_TRUE(canvas->Enabled());

    // A full page over the play screen hides it; a new table keeps it hidden.
    ThemeHelper::UpdatePlayBackgroundVisable(false);
    // Only the canvas is switched off; the scene object lives on and is reused below.
    EXPECT_FALSE(canvas->Enabled());
    GameData::Get().select_play_background = "1";
    Host()->StartRoutine(Run::Go());
    EXPECT_EQ(ThemeHelper::play_background_full_scene.Get(), scene) << "made once";
    // A new picture must not bring the canvas back by itself; that is left to the next call that
    // asks for it to be visible.
    EXPECT_FALSE(canvas->Enabled());
    ThemeHelper::UpdatePlayBackgroundVisable(true);
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_EQ(ThemeHelper::select_play_background_config->identifier, "1");
}

// Only the backs are filled, so the full list of theme bundles has a single name and the request
// must match it.
TEST_F(ThemeTest, DownloadAsksForEveryThemeBundle) {
    ThemeHelper::poker_backgrounds = ThemeConfigs::ReadPokerBackgrounds("1,1.png");
    bool done = false;
    struct Run {
        static engine::Routine Go(bool* flag) {
            co_await ThemeHelper::DownloadAssetbundles();
            *flag = true;
        }
    };
    Host()->StartRoutine(Run::Go(&done));
    // No frame is run here, so the routine has to end inside StartRoutine when the bundles are
    // ready at once.
    EXPECT_TRUE(done);
    EXPECT_EQ(bundles_.readied, (std::vector<std::string>{"poker_backgrounds_1.assetbundle"}));
}

}  // namespace
