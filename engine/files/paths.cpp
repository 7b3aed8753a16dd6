/*
 * Works out the two root folders on first use and remembers them for the rest of the run. Getters
 * and setters share one mutex-guarded PathState, and a setter replaces whatever was remembered.
 * The resources folder is derived from the shipped root on each call.
 */
#include "engine/files/paths.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace engine {
namespace {

struct PathState {
    std::mutex mutex;
    // Empty until first asked for or set; later changes to the environment then have no effect.
    std::optional<std::filesystem::path> data;
    std::optional<std::filesystem::path> shipped;
};

PathState& State() {
    static PathState* state = new PathState();  // read during exit by late writers
    return *state;
}

std::filesystem::path DefaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored and HOME is tried next: "/d" gives "/d/velmora", "d" does not
    // count.
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "velmora";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "velmora";
    }
    return std::filesystem::current_path() / "velmora-data";
}

}  // namespace

std::filesystem::path Paths::DataFolder() {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.data) state.data = DefaultDataFolder();
    // Returns a copy, so the caller needs no lock.
    return *state.data;
}

void Paths::SetDataFolder(const std::filesystem::path& folder) {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    state.data = folder;
}

std::filesystem::path Paths::ShippedFolder() {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.shipped) {
        const char* env = std::getenv("VELMORA_SHIPPED_DIR");
        if (env != nullptr && env[0] != '\0') {
            state.shipped = std::filesystem::path(env);
        } else {
            // ExecutableFolder takes no lock, so calling it with the mutex held cannot deadlock.
            state.shipped = ExecutableFolder() / "shipped";
        }
    }
    return *state.shipped;
}

void Paths::SetShippedFolder(const std::filesystem::path& folder) {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    state.shipped = folder;
}

std::filesystem::path Paths::ResourcesFolder() {
    return ShippedFolder() / "resources";
}

std::filesystem::path Paths::ExecutableFolder() {
    char* base = SDL_GetBasePath();  // works before SDL_Init
    if (base == nullptr) return std::filesystem::current_path();
    std::filesystem::path folder(base);
    // The path has its own copy of the text by now.
    SDL_free(base);
    return folder;
}

}  // namespace engine
