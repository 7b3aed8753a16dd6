#pragma once
// Where the program keeps things on disk.
//
// Two roots, never mixed: the data folder is the one place the program writes
// (preferences, downloaded bundles, cached event levels, the player's photos);
// the shipped folder is read-only content installed next to the executable
// (shipped bundles as ShippedFolder()/<name>.assetbundle, built-in resources in
// ShippedFolder()/resources/). Anything named by content or by the network is
// joined onto a root through SafeJoin (engine/files/safe_path.h), never with
// a plain operator/.
//
// Both roots are read from any thread; set them before the first use (the app
// does it while parsing its command line).

#include <filesystem>

namespace engine {

class Paths {
public:
    // The persistent data folder: the one given by --data-dir when the app
    // called SetDataFolder, else $XDG_DATA_HOME/velmora, else
    // ~/.local/share/velmora, else ./velmora-data when even HOME is unset.
    // The folder is not created here; writers create what they need.
    static std::filesystem::path DataFolder();
    static void SetDataFolder(const std::filesystem::path& folder);

    // The read-only shipped content: $VELMORA_SHIPPED_DIR when set and not
    // empty, else <folder of the executable>/shipped, unless SetShippedFolder
    // chose another (tests point it at a temporary folder).
    static std::filesystem::path ShippedFolder();
    static void SetShippedFolder(const std::filesystem::path& folder);

    // ShippedFolder()/resources: built-in resources, looked up by name without extension.
    static std::filesystem::path ResourcesFolder();

    // The folder holding the running executable (from SDL_GetBasePath, else
    // the current folder).
    static std::filesystem::path ExecutableFolder();
};

}  // namespace engine
