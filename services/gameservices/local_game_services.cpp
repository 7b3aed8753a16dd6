/*
 * Keeps saved games as single files on local disk and answers requests from one worker thread. A
 * service call reads the switches and, where it names a saved game, resolves the path on the
 * caller's thread, then queues a job; the worker runs jobs in queue order, does the saved-game
 * file work and calls done. So a read queued after a commit finds what that commit wrote. The
 * queue and the stop flag are shared under one mutex; the saved-game files need no lock because
 * only jobs touch them.
 */
#include "services/gameservices/local_game_services.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "cardtable/records/game_data.h"
#include "engine/base/datetime.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"

namespace services {

namespace {

constexpr std::uint8_t kMagic[4] = {'V', 'G', 'S', '1'};
// Ten million ticks to the second, times 3600.
constexpr std::int64_t kTicksPerHour = 36'000'000'000;

// Lowest byte first, whatever the machine's own order: 300 is written as 2C 01 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Compares against max - more because value + more could itself overflow. That needs more to be
// zero or positive, as the 12 and 7 passed here are.
int AddClamped(int value, int more) {
    return value > std::numeric_limits<int>::max() - more ? std::numeric_limits<int>::max()
                                                          : value + more;
}

// The name becomes part of a path, so separators are kept out and a saved game cannot land outside
// its folder.
bool ValidName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

}  // namespace

LocalGameServicesSettings LocalGameServicesSettings::Parse(std::string_view text,
                                                           std::string* error) {
    LocalGameServicesSettings settings;
    // Blank text counts as no settings at all, so it gives the defaults without an error.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return settings;
    const std::optional<engine::Json> json = engine::ParseJson(text, kFileName);
    if (!json || !json->is_object()) {
        if (error) *error = "the game-services settings are not a JSON object; using the defaults";
        return settings;
    }
    // A switch absent from the object keeps its default: signed_in stays true, the others false.
    settings.signed_in = engine::GetBool(*json, "signed_in", settings.signed_in);
    settings.open_fails = engine::GetBool(*json, "open_fails", false);
    settings.read_fails = engine::GetBool(*json, "read_fails", false);
    settings.commit_fails = engine::GetBool(*json, "commit_fails", false);
    settings.another_device = engine::GetBool(*json, "another_device", false);
    return settings;
}

std::vector<std::uint8_t> SavedGameFile::ToBytes() const {
    engine::Json meta = engine::Json::object();
    meta["description"] = description;
    meta["saved_ticks"] = saved_ticks;
    meta["device"] = device;
    // The replace handler substitutes invalid UTF-8 in the description or device; the default
    // handler would throw.
    const std::string text = meta.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

std::optional<SavedGameFile> ReadSavedGameFile(std::span<const std::uint8_t> bytes,
                                               std::string* error) {
    auto fail = [error](std::string why) -> std::optional<SavedGameFile> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // The size test has to come first: it keeps the magic comparison inside the buffer and stops
    // the size() - 8 below from wrapping around.
    if (bytes.size() < 8 || !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
        return fail("not a saved-game file (no header)");
    }
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(bytes[4 + i]) << (8 * i);
    // Compares with what is left after the header instead of adding 8 to an untrusted length. In a
    // 30-byte file 22 bytes remain, so a length of 25 is refused.
    if (length > SavedGameFile::kMaxMetadataBytes || length > bytes.size() - 8) {
        return fail("the metadata length " + std::to_string(length) + " runs past the file");
    }
    // Cannot wrap, since length is now known to fit. A 100-byte file with 40 bytes of metadata has
    // 52 bytes of content.
    if (bytes.size() - 8 - length > SavedGameFile::kMaxContentBytes) {
        return fail("the content is larger than a saved game may be");
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data() + 8), length);
    const std::optional<engine::Json> meta = engine::ParseJson(text, "saved-game metadata");
    if (!meta || !meta->is_object()) return fail("the metadata is not a JSON object");
    SavedGameFile file;
    file.description = engine::GetString(*meta, "description");
    file.saved_ticks = engine::GetLong(*meta, "saved_ticks");
    file.device = engine::GetString(*meta, "device");
    file.content.assign(bytes.begin() + 8 + length, bytes.end());
    return file;
}

LocalGameServices::LocalGameServices(std::filesystem::path folder,
                                     std::filesystem::path settings_file)
    : folder_(std::move(folder)), settings_file_(std::move(settings_file)) {
    // Started in the body, when the mutex, the condition and the queue that WorkerLoop uses are
    // already constructed.
    worker_ = std::thread([this] { WorkerLoop(); });
}

// The flag is set under the mutex so the worker cannot miss it between testing its condition and
// going to sleep. The lock is released before the join because the worker needs it to drain the
// queue. Callbacks still queued run during this call, so what they refer to must still exist, and
// the object must not be destroyed from inside an answer: the worker would be joining itself.
LocalGameServices::~LocalGameServices() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::unique_ptr<LocalGameServices> LocalGameServices::InDataFolder() {
    const std::filesystem::path data = engine::Paths::DataFolder();
    return std::make_unique<LocalGameServices>(data / "game_services",
                                               data / LocalGameServicesSettings::kFileName);
}

std::optional<std::filesystem::path> LocalGameServices::FileFor(std::string_view name) const {
    if (!ValidName(name)) return std::nullopt;
    return folder_ / (std::string(name) + ".save");
}

// Called on the caller's thread, before the job is posted. last_settings_error_ is not covered by
// mutex_, so calls into the service must not overlap.
LocalGameServicesSettings LocalGameServices::Settings() {
    const std::optional<std::string> text =
        engine::Files::IsFile(settings_file_)
            ? engine::Files::ReadText(settings_file_, engine::JsonLimits{}.max_bytes)
            : std::nullopt;
    std::string error;
    LocalGameServicesSettings settings =
        LocalGameServicesSettings::Parse(text.value_or(""), &error);
    // Read at every call: say a broken file once, not once per call.
    if (error != last_settings_error_) {
        if (!error.empty()) engine::Log::Warning("LocalGameServices: " + error);
        last_settings_error_ = error;
    }
    return settings;
}

void LocalGameServices::Post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void LocalGameServices::WorkerLoop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The condition is tested before sleeping, so a job posted while the worker was busy
            // is not lost.
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, with everything answered
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs with the mutex released, so an answer may call the service again, which posts
        // another job, without deadlocking. A slow callback holds up every job behind it.
        job();
    }
}

void LocalGameServices::Authenticate(std::function<void(bool)> done) {
    // The switch is sampled at the call, not when the job runs; flipping it afterwards affects
    // only later calls.
    const bool signed_in = Settings().signed_in;
    Post([done = std::move(done), signed_in] { done(signed_in); });
}

void LocalGameServices::OpenSavedGame(
    std::string name, std::function<void(SavedGameStatus, SavedGameMetadata)> done) {
    const LocalGameServicesSettings settings = Settings();
    const std::optional<std::filesystem::path> file = FileFor(name);
    Post([done = std::move(done), name = std::move(name), settings, file] {
        SavedGameMetadata game;
        game.name = name;
        if (!settings.signed_in) return done(SavedGameStatus::AuthenticationError, game);
        if (settings.open_fails) return done(SavedGameStatus::TimeoutError, game);
        if (!file) return done(SavedGameStatus::BadInputError, game);
        // A missing, unreadable or malformed file still opens with Success, with only the name
        // filled in and last_modified_ticks at 0. Nothing is created on disk here; the first write
        // makes the file.
        if (const auto bytes =
                engine::Files::IsFile(*file) ? engine::Files::ReadBytes(*file) : std::nullopt) {
            if (const auto stored = ReadSavedGameFile(*bytes)) {
                game.description = stored->description;
                game.last_modified_ticks = stored->saved_ticks;
                game.device = stored->device;
            }
        }
        done(SavedGameStatus::Success, game);
    });
}

// Runs on the worker as part of a read, so no commit can come between loading the copy and
// replacing it. With no usable stored copy it starts from a default GameData. Once its own copy is
// in place, further reads leave it alone until a commit marks the file as this device's again.
void LocalGameServices::ServeAnotherDevice(const std::filesystem::path& file) {
    std::optional<SavedGameFile> stored;
    if (engine::Files::IsFile(file)) {
        if (const auto bytes = engine::Files::ReadBytes(file)) stored = ReadSavedGameFile(*bytes);
    }
    if (stored && stored->device == kOtherDevice) return;  // already the other device's copy

    GameData other;
    if (stored) {
        if (auto record = GameData::LoadBytes(stored->content)) other = std::move(*record);
    }
    // An existing player_id is kept, so the copy still belongs to the same player and differs by
    // device.
    if (other.player_id.empty()) other.player_id = "velmora-stand-in-player";
    other.device_id = std::string(kOtherDeviceId);
    // The stored copy is outside input: its counts may sit at their limits.
    const std::int64_t now = engine::DateTime::Now().Ticks();
    // Checked before adding, so the sum cannot pass kMaxTicks; negative ticks are refused as well.
    const bool room =
        other.data_ticks >= 0 && other.data_ticks < engine::DateTime::kMaxTicks - kTicksPerHour;
    // The later of the stored time plus one hour and now. A record 30 minutes old ends up 30
    // minutes ahead, one 3 hours old becomes now, and one without room also becomes now.
    other.data_ticks = std::max(room ? other.data_ticks + kTicksPerHour : 0, now);
    other.play_number = AddClamped(other.play_number, 12);
    // The counts below go into the first entry, so an empty list gets one. The reference is taken
    // after the push, which could otherwise invalidate it.
    if (other.polymeric_solitaire_results.empty()) {
        other.polymeric_solitaire_results.push_back(SolitaireResultPolymeric{});
        other.polymeric_solitaire_results.back().suit_number = 1;
    }
    SolitaireResultPolymeric& first = other.polymeric_solitaire_results.front();
    first.play_count = AddClamped(first.play_count, 12);
    first.win_count = AddClamped(first.win_count, 7);
    // Raised by the same 7 as the entry's win_count, as play_number and play_count both rise by
    // 12; 40 played and 15 won becomes 52 and 22.
    other.win_number = AddClamped(other.win_number, 7);

    SavedGameFile written;
    written.description = "Saved at " + engine::DateTime(other.data_ticks).ToString();
    written.saved_ticks = other.data_ticks;
    written.device = std::string(kOtherDevice);
    written.content = GameData::StreamOf(other);
    // On failure the read goes on with whatever the file then holds.
    if (!engine::Files::WriteBytes(file, written.ToBytes())) {
        engine::Log::Warning("LocalGameServices: the copy from another device was not written");
    }
}

void LocalGameServices::ReadSavedGame(
    const SavedGameMetadata& game,
    std::function<void(SavedGameStatus, std::vector<std::uint8_t>)> done) {
    // Of the metadata only the name is used; the content comes from the file as it stands when the
    // job runs, which may be newer than what the open reported.
    const LocalGameServicesSettings settings = Settings();
    const std::optional<std::filesystem::path> file = FileFor(game.name);
    Post([this, done = std::move(done), settings, file] {
        if (!settings.signed_in) return done(SavedGameStatus::AuthenticationError, {});
        if (settings.read_fails) return done(SavedGameStatus::InternalError, {});
        if (!file) return done(SavedGameStatus::BadInputError, {});
        // Comes before the existence test because it can create the file.
        if (settings.another_device) ServeAnotherDevice(*file);
        // Never committed is a success with no bytes, so callers must tell empty content from a
        // record.
        if (!engine::Files::IsFile(*file)) return done(SavedGameStatus::Success, {});
        const auto bytes = engine::Files::ReadBytes(*file);
        if (!bytes) return done(SavedGameStatus::InternalError, {});
        std::string error;
        std::optional<SavedGameFile> stored = ReadSavedGameFile(*bytes, &error);
        // Unlike an open, a read reports a damaged file as an error, so it is not mistaken for an
        // empty saved game.
        if (!stored) {
            engine::Log::Warning("LocalGameServices: " + file->filename().string() + ": " + error);
            return done(SavedGameStatus::InternalError, {});
        }
        done(SavedGameStatus::Success, std::move(stored->content));
    });
}

void LocalGameServices::CommitSavedGame(const SavedGameMetadata& game,
                                        std::vector<std::uint8_t> bytes, std::string description,
                                        std::function<void(SavedGameStatus)> done) {
    const LocalGameServicesSettings settings = Settings();
    const std::optional<std::filesystem::path> file = FileFor(game.name);
    // The time of the request, not of the write, which may wait behind other jobs.
    const std::int64_t now = engine::DateTime::Now().Ticks();
    Post([done = std::move(done), bytes = std::move(bytes), description = std::move(description),
          settings, file, now]() mutable {
        if (!settings.signed_in) return done(SavedGameStatus::AuthenticationError);
        if (settings.commit_fails) return done(SavedGameStatus::InternalError);
        if (!file) return done(SavedGameStatus::BadInputError);
        // The same limit ReadSavedGameFile enforces, so oversized content is refused before it
        // replaces a copy that can be read.
        if (bytes.size() > SavedGameFile::kMaxContentBytes) {
            return done(SavedGameStatus::BadInputError);
        }
        SavedGameFile written;
        written.description = std::move(description);
        written.saved_ticks = now;
        written.device = std::string(kThisDevice);
        written.content = std::move(bytes);
        done(engine::Files::WriteBytes(*file, written.ToBytes()) ? SavedGameStatus::Success
                                                                 : SavedGameStatus::InternalError);
    });
}

}  // namespace services
