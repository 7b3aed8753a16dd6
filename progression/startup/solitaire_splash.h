#pragma once
// SolitaireSplash: the one behaviour of the first scene. On its first frame
// it brings the app up, each step after the previous one has finished:
//
//   1. culture "en-US", the device class, one frame
//   2. install attribution (not awaited), LowMemoryCopy
//   3. orientation and the first read of the player record
//   4. the bundle tables, then "local", "config" and "play_shader" bundles
//   5. the level-line key
//   6. MyGameHelper::ApplicationStartWithInitSDK with the action that creates
//      the app object from "SoliatireApp.prefab"
//   7. destroys its own object: the boot ends when it hands over to the
//      start ad, so the splash is gone before the app object exists.
//
// Calls go through MyGameHelper::Hooks().
#include <filesystem>
#include <string_view>

#include "engine/routine/behaviour.h"
#include "engine/routine/routine.h"

class SolitaireSplash : public engine::Behaviour {
public:
    static constexpr std::string_view kAppTemplate = "SoliatireApp.prefab";

    // What one LowMemoryCopy pass did.
    enum class CopyResult { NoRootName, RootExists, SameName, NoDefault, Moved, MoveFailed };

    // Moves the "-Default-" bundle root to the root this device uses when
    // the device's is missing and the default one exists under another name.
    static engine::Routine LowMemoryCopy();
    // One pass over `data_folder` with the two root names.
    static CopyResult LowMemoryCopy(const std::filesystem::path& data_folder,
                                    std::string_view device_root, std::string_view default_root);

    static void RegisterComponents();

protected:
    void Start() override;

private:
    engine::Routine Starting();
};
