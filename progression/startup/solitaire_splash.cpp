/*
 * Brings the app up from the first scene and, on the way, moves a bundle folder from its default
 * name to the one this device uses. Start launches the Starting routine, which runs its steps in
 * order and hands over to MyGameHelper. The move comes before the bundle hooks, so that they run
 * with the folder already in place. Its CopyResult is ignored by the boot, so a failed move does
 * not stop start-up.
 */
#include "progression/startup/solitaire_splash.h"

#include <string>

#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"
#include "engine/files/safe_path.h"
#include "engine/templates/component_registry.h"
#include "framework/assets/platform_helper.h"
#include "progression/startup/my_game_helper.h"
#include "progression/startup/startup_steps.h"

namespace {

using startup_steps::Await;
using startup_steps::LoadBundle;
using startup_steps::Run;

// A free function holds no pointer to the splash, so the action stays callable after the splash
// object is destroyed.
void CreateAppObject() {
    Run(MyGameHelper::Hooks().create_app_object);
}

}  // namespace

SolitaireSplash::CopyResult SolitaireSplash::LowMemoryCopy(const std::filesystem::path& data_folder,
                                                           std::string_view device_root,
                                                           std::string_view default_root) {
    if (device_root.empty()) return CopyResult::NoRootName;
    const auto root = engine::SafeJoin(data_folder, device_root);
    const auto fallback = engine::SafeJoin(data_folder, default_root);
    if (!root || !fallback) return CopyResult::NoRootName;  // a name that leaves the folder
    // An existing device root wins and nothing is merged into it. Because this check comes first,
    // SameName is returned only when the shared folder is missing.
    if (engine::Files::Exists(*root)) return CopyResult::RootExists;
    if (*fallback == *root) return CopyResult::SameName;
    if (!engine::Files::Exists(*fallback)) return CopyResult::NoDefault;
    // The move needs its target's parent: for a root such as "a/b", "a" is created first.
    if (!engine::Files::CreateFolders(root->parent_path()) ||
        !engine::Files::Move(*fallback, *root)) {
        return CopyResult::MoveFailed;  // logged by Files; the bundles are fetched again
    }
    engine::Log::Info("Moved the bundle folder '" + fallback->string() + "' to '" + root->string() +
                      "'");
    return CopyResult::Moved;
}

engine::Routine SolitaireSplash::LowMemoryCopy() {
    LowMemoryCopy(engine::Paths::DataFolder(),
                  Halcyra::Platform::PlatformHelper::GetBundleRootPath(),
                  Halcyra::Platform::PlatformHelper::GetBundleRootPathWithNormal());
    co_return;
}

void SolitaireSplash::Start() {
    StartRoutine(Starting());
}

engine::Routine SolitaireSplash::Starting() {
    Run(MyGameHelper::Hooks().set_culture);
    Run(MyGameHelper::Hooks().system_info_start);
    co_await engine::NextFrame();
    Run(MyGameHelper::Hooks().attribution_start);
    co_await LowMemoryCopy();
    co_await Await(&StartupHooks::orientation_start);
    co_await Await(&StartupHooks::assetbundle_start);
    co_await LoadBundle("local.assetbundle");
    co_await LoadBundle("config.assetbundle");
    co_await LoadBundle("play_shader.assetbundle");
    co_await Await(&StartupHooks::decrypt_start);
    co_await MyGameHelper::ApplicationStartWithInitSDK(&CreateAppObject);
    engine::Object::Destroy(GetObject());
}

void SolitaireSplash::RegisterComponents() {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    // The check makes a repeated call do nothing.
    if (!registry.Has("SolitaireSplash")) registry.Register<SolitaireSplash>("SolitaireSplash", {});
}
