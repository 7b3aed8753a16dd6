#pragma once
// LocalGameServices: the game-services stand-in. It really runs: saved games
// live under a folder of the data folder, one file per saved game, and every
// answer comes from its own worker thread, as a platform SDK's would.
//
// A saved game's file ("<name>.save") holds the metadata and the content in
// one piece, so a commit is one atomic replace (engine::Files writes a
// ".tmp" and renames it): a process killed mid-commit leaves the previous
// copy whole. Layout (ReadSavedGameFile checks every length):
//
//   "VGS1" | metadata length (u32, little-endian, <= 64 KiB) | metadata JSON
//   {"description": text, "saved_ticks": int, "device": text} | content
//
// Switches, read from the settings file at every call so they can be flipped
// while the game runs (a missing file means all defaults; a malformed one is
// logged once and read as the defaults):
//
//   {"signed_in": true, "open_fails": false, "read_fails": false,
//    "commit_fails": false, "another_device": false}
//
// "another_device": a read finds a newer copy written elsewhere: while the
// stored copy was last committed by this device, the read first replaces it
// with a copy of it from another device (later data_ticks, more games played
// and won, same player).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "services/gameservices/game_services.h"

namespace services {

struct LocalGameServicesSettings {
    static constexpr std::string_view kFileName = "game_services_settings.json";

    bool signed_in = true;
    bool open_fails = false;
    bool read_fails = false;
    bool commit_fails = false;
    bool another_device = false;

    // Defaults for empty text; defaults and an error in `error` for text that
    // is not a JSON object of these switches.
    static LocalGameServicesSettings Parse(std::string_view text, std::string* error = nullptr);
};

struct SavedGameFile {
    static constexpr std::size_t kMaxMetadataBytes = 64 * 1024;
    static constexpr std::size_t kMaxContentBytes = 16 * 1024 * 1024;

    std::string description;
    std::int64_t saved_ticks = 0;
    std::string device;
    std::vector<std::uint8_t> content;

    std::vector<std::uint8_t> ToBytes() const;
};

// Nothing (with the reason in `error`) for bytes that are not a whole saved-game file.
std::optional<SavedGameFile> ReadSavedGameFile(std::span<const std::uint8_t> bytes,
                                               std::string* error = nullptr);

class LocalGameServices : public GameServices {
public:
    // The device name written with each commit.
    static constexpr std::string_view kThisDevice = "this_device";
    static constexpr std::string_view kOtherDevice = "another_device";
    // The id the copies "from another device" carry as their device_id.
    static constexpr std::string_view kOtherDeviceId = "velmora-stand-in-other-device";

    // Saved games in `folder`; switches from `settings_file`.
    LocalGameServices(std::filesystem::path folder, std::filesystem::path settings_file);
    // Answers every call still queued, then joins the worker.
    ~LocalGameServices() override;
    LocalGameServices(const LocalGameServices&) = delete;
    LocalGameServices& operator=(const LocalGameServices&) = delete;

    // Under DataFolder(): "game_services/" and the settings file.
    static std::unique_ptr<LocalGameServices> InDataFolder();

    void Authenticate(std::function<void(bool)> done) override;
    void OpenSavedGame(std::string name,
                       std::function<void(SavedGameStatus, SavedGameMetadata)> done) override;
    void ReadSavedGame(
        const SavedGameMetadata& game,
        std::function<void(SavedGameStatus, std::vector<std::uint8_t>)> done) override;
    void CommitSavedGame(const SavedGameMetadata& game, std::vector<std::uint8_t> bytes,
                         std::string description,
                         std::function<void(SavedGameStatus)> done) override;

    // The file a saved game of that name lives in (names outside
    // [A-Za-z0-9_.-] have none).
    std::optional<std::filesystem::path> FileFor(std::string_view name) const;

private:
    LocalGameServicesSettings Settings();
    void Post(std::function<void()> job);
    void WorkerLoop();
    void ServeAnotherDevice(const std::filesystem::path& file);

    std::filesystem::path folder_;
    std::filesystem::path settings_file_;
    std::string last_settings_error_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace services
