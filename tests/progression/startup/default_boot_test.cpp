// The start-up over the table's own entries and the shipped content: a new
// player's boot reaches the app object with nothing wired from above.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cardtable/records/game_data.h"
#include "engine/app/app.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/files/paths.h"
#include "engine/templates/component_registry.h"
#include "engine/templates/template_library.h"
#include "framework/core/loom_helper.h"
#include "framework/dialogs/dialog_components.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_components.h"
#include "progression/popups/my_stack_helper.h"
#include "progression/startup/my_game_helper.h"
#include "progression/startup/notification_plugin.h"
#include "progression/startup/solitaire_app.h"
#include "progression/startup/solitaire_splash.h"
#include "screens/layout/layout_components.h"
#include "services/bundles/assetbundle_helper.h"
#include "shipped_content.h"

namespace {

namespace fs = std::filesystem;

// Boots a headless app from a bare splash component over the shipped content and runs frames until
// a SolitaireApp turns up in the world. It then checks what the boot leaves behind: the app
// object, the splash, the pending notifications and the scene stack. The data folder, hooks,
// bundles and helpers are reached through static calls and outlast the app, so they are set up
// before the first frame and put back at the end.
TEST(DefaultBoot, ANewPlayerReachesTheAppObjectWithTheShippedContent) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    const fs::path data = fs::temp_directory_path() / "velmora_startup_default_boot";
    // The folder name is fixed, so data kept from an earlier run would otherwise make this an old
    // player.
    fs::remove_all(data);
    const fs::path previous_data = engine::Paths::DataFolder();
    UseShippedContent();
    engine::Paths::SetDataFolder(data);
    engine::FrameClock::Get().Reset();
    GameData::ResetForTests();
    MyStackHelper::ResetForTests();
    {
        // The inner block ends the app's life before the loom threads are joined and the data
        // folder is deleted.
        engine::App app(engine::AppOptions::Headless());
        LoomHelper::Initialize();
        engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
        Halcyra::ScenesManager::RegisterSceneComponents();
        Halcyra::Dialogs::RegisterDialogComponents();
        RegisterLayoutComponents();
        SolitaireApp::RegisterComponents();
        MyGameHelper::SetHooks(DefaultStartupHooks());
        // A notification left from the last run is gone once the boot has begun.
        NotificationPlugin::showNotification("t", "m", 8849124);

        // A handle rather than a pointer, because the boot destroys the splash and the check below
        // must then read null instead of a dangling address.
        const engine::Handle<engine::Object> splash = engine::Object::Create("splash")->GetHandle();
        splash.Get()->AddComponent<SolitaireSplash>();
        const auto app_object = [&app] { return app.GetWorld().FindFirst<SolitaireApp>(); };
        int frames = 0;
        // The cap is 1200 frames of 0.05 s, which is 60 simulated seconds; the loop ends sooner
        // once the object exists.
        for (; frames < 1200 && !app_object(); ++frames) app.RunFrame(0.05f);
        SolitaireApp* created = app_object();
        ASSERT_NE(created, nullptr) << "no app object after " << frames << " frames";
        EXPECT_EQ(Halcyra::Program::Get(), created);
        EXPECT_TRUE(created->GetObject() && created->GetObject()->Persistent());
        // The loop stops on the very frame that brings the app object, so one more frame runs
        // before the splash is expected to be gone.
        app.RunFrame(0.05f);
        EXPECT_EQ(splash.Get(), nullptr);
        EXPECT_TRUE(NotificationPlugin::Read().pending.empty());
        // The new player's loading screen is closed once the first game is launched.
        EXPECT_EQ(Halcyra::ScenesManager::MySceneManager::GetFront()->GetTopScene(), nullptr);
        Halcyra::ScenesManager::MySceneManager::DisposeAll();
        AssetbundleHelper::ResetForTests();
        engine::Bundles().UnloadAll(true);
        MyGameHelper::SetHooks(StartupHooks{});
    }
    // The path is restored and the folder deleted only after the threads have been joined.
    LoomHelper::JoinThreads();
    LoomHelper::ResetForTests();
    engine::Paths::SetDataFolder(previous_data);
    fs::remove_all(data);
}

}  // namespace
