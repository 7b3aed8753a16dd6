#pragma once
// GameServices: the platform's game services as the cloud save uses them:
// sign-in and one kind of saved game (open by name, read it whole, commit new
// bytes with a description). No leaderboard or achievement call exists.
//
// Answers come later and may come on any thread; callers hand them to the
// main thread themselves (GameCenterHelper does, through LoomHelper). Every
// call answers exactly once.
//
// LocalGameServices (local_game_services.h) is the stand-in used on this
// platform.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

enum class SavedGameStatus {
    Success,
    TimeoutError,
    InternalError,
    AuthenticationError,
    BadInputError,
};

// The status as it is logged ("Success", "InternalError", ...).
std::string_view StatusName(SavedGameStatus status);

// What an open answers with and what read and commit act on.
struct SavedGameMetadata {
    std::string name;
    std::string description;
    std::int64_t last_modified_ticks = 0;  // 0 for a saved game never committed
    std::string device;                    // where the last commit came from
};

class GameServices {
public:
    virtual ~GameServices() = default;

    // done(true) once the player is signed in.
    virtual void Authenticate(std::function<void(bool)> done) = 0;
    // Opens (or creates) the saved game from the network only; when two cloud
    // versions conflict, the most recently saved one wins.
    virtual void OpenSavedGame(std::string name,
                               std::function<void(SavedGameStatus, SavedGameMetadata)> done) = 0;
    // The saved game's whole content (empty when none was ever committed).
    virtual void ReadSavedGame(
        const SavedGameMetadata& game,
        std::function<void(SavedGameStatus, std::vector<std::uint8_t>)> done) = 0;
    // Replaces the content and the description.
    virtual void CommitSavedGame(const SavedGameMetadata& game, std::vector<std::uint8_t> bytes,
                                 std::string description,
                                 std::function<void(SavedGameStatus)> done) = 0;
};

}  // namespace services
