// The game-services stand-in for real: its files, its switches, its worker
// thread, and a commit that survives a kill.
#include "services/gameservices/local_game_services.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

#include "cardtable/records/game_data.h"
#include "engine/base/log.h"
#include "engine/files/files.h"

namespace {

using services::LocalGameServices;
using services::LocalGameServicesSettings;
using services::ReadSavedGameFile;
using services::SavedGameFile;
using services::SavedGameMetadata;
using services::SavedGameStatus;

// Each test works in a scratch folder of its own, holding a saves folder and a settings.json. The
// helpers turn the services' callback calls into plain blocking ones and take the object by
// reference, so a test can pass several objects over the same files in turn.
class LocalServices : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        // The process id keeps programs running at once apart, and the counter keeps the tests
        // within one process apart. It is raised before use, so the first folder ends in _1.
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("velmora_local_services_" + std::to_string(::getpid()) + "_" +
                 std::to_string(++counter));
        // Process ids are reused, so a run that was killed before TearDown may have left a folder
        // of this very name.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Each call builds a new object over the same two paths, so whatever a second object knows
    // about an earlier commit must have come from disk.
    std::unique_ptr<LocalGameServices> Make() {
        return std::make_unique<LocalGameServices>(root_ / "saves", root_ / "settings.json");
    }
    // Replaces the whole file, so switches from an earlier call are gone. Tests call this while a
    // services object is alive and expect its next call to obey the new text. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    void Settings(const std::string& text) {
        ASSERT_TRUE(engine::Files::WriteText(root_ / "settings.json", text));
    }

    // The calls answer on the worker thread; these wait for the answer.
    static SavedGameMetadata Open(LocalGameServices& s, SavedGameStatus* status = nullptr) {
        // Empty until the callback fills it. Wait returns only after done() has run, and done()
        // comes after emplace, so the dereferences below find a value.
        std::optional<std::pair<SavedGameStatus, SavedGameMetadata>> answer;
        Wait([&](auto done) {
            // The locals may be captured by reference because Wait keeps this frame alive until
            // the answer is in. The done parameter belongs to the short-lived outer lambda, so it
            // is captured by copy.
            s.OpenSavedGame("velmora_2024_data",
                            [&, done](SavedGameStatus st, SavedGameMetadata m) {
                                answer.emplace(st, std::move(m));
                                done();
                            });
        });
        if (status) *status = answer->first;
        return answer->second;
    }
    static std::pair<SavedGameStatus, std::vector<std::uint8_t>> Read(LocalGameServices& s) {
        // Reading needs the metadata that opening hands out. The status of the open is dropped
        // here, so a test about a failing open must call Open itself.
        const SavedGameMetadata game = Open(s);
        std::pair<SavedGameStatus, std::vector<std::uint8_t>> answer;
        Wait([&](auto done) {
            s.ReadSavedGame(game, [&, done](SavedGameStatus st, std::vector<std::uint8_t> bytes) {
                answer = {st, std::move(bytes)};
                done();
            });
        });
        return answer;
    }
    static SavedGameStatus Commit(LocalGameServices& s, std::vector<std::uint8_t> bytes,
                                  std::string description = "Saved at now") {
        const SavedGameMetadata game = Open(s);
        // Starts as a failure, so Success can only come from the callback.
        SavedGameStatus answer = SavedGameStatus::InternalError;
        Wait([&](auto done) {
            s.CommitSavedGame(game, std::move(bytes), std::move(description),
                              [&, done](SavedGameStatus st) {
                                  answer = st;
                                  done();
                              });
        });
        return answer;
    }
    // Hands the call a done function and blocks until that has run. There is no time limit: a
    // callback that never comes hangs the test.
    template <class Call>
    static void Wait(Call call) {
        std::mutex mutex;
        std::condition_variable cv;
        bool finished = false;
        call([&] {
            // Notifying under the lock matters because the mutex and the condition variable live
            // on this stack frame: the waiter cannot see finished and leave the frame before
            // notify_one has returned.
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
            cv.notify_one();
        });
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers an answer that arrived before the wait began, as well as a spurious
        // wake-up.
        cv.wait(lock, [&] { return finished; });
    }

    std::filesystem::path root_;
};

TEST(LocalGameServicesSettings, SwitchesAndFallbacks) {
    struct Case {
        const char* text;
        bool signed_in, open_fails, another_device, error;
    };
    // Empty text and an empty object give the defaults without an error. Text that is cut short,
    // or whose top level is not an object, gives the defaults with one.
    const Case cases[] = {
        {"", true, false, false, false},
        {"{}", true, false, false, false},
        {R"({"signed_in": false, "open_fails": true})", false, true, false, false},
        {R"({"another_device": true})", true, false, true, false},
        {R"({"signed_in": "no"})", true, false, false, false},  // wrong kind: the default
        {"[true]", true, false, false, true},
        {"{\"signed_in\": fal", true, false, false, true},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto settings = LocalGameServicesSettings::Parse(c.text, &error);
        EXPECT_EQ(settings.signed_in, c.signed_in) << c.text;
        EXPECT_EQ(settings.open_fails, c.open_fails) << c.text;
        EXPECT_EQ(settings.another_device, c.another_device) << c.text;
        EXPECT_EQ(!error.empty(), c.error) << c.text;
    }
}

TEST(SavedGameFileReader, RoundTripAndDamage) {
    SavedGameFile file;
    file.description = "Saved at 3/5/2024 4:07:09 PM";
    file.saved_ticks = 638451748290000000;
    file.device = "this_device";
    // The 0 and the 255 show that content is neither ended by a zero byte nor changed by a sign
    // conversion.
    file.content = {1, 2, 3, 0, 255};
    const std::vector<std::uint8_t> bytes = file.ToBytes();
    const auto back = ReadSavedGameFile(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->description, file.description);
    EXPECT_EQ(back->saved_ticks, file.saved_ticks);
    EXPECT_EQ(back->device, file.device);
    EXPECT_EQ(back->content, file.content);

    // Changes a fresh copy of the good bytes, so a case carries its own damage and no other.
    auto with = [&](auto change) {
        std::vector<std::uint8_t> b = bytes;
        change(b);
        return b;
    };
    const std::vector<std::uint8_t> damaged[] = {
        {},
        {'V', 'G', 'S'},
        with([](auto& b) { b[0] = 'X'; }),
        with([](auto& b) {
            // Bytes 4 to 7 hold the metadata length, lowest byte first, and the metadata starts at
            // byte 8. Two 0xFF here make the length at least 65535, far more than the file holds;
            // 0x7F in byte 7 below makes it at least 2130706432.
            b[4] = 0xFF;
            b[5] = 0xFF;
        }),                                                            // metadata runs past the end
        with([](auto& b) { b[7] = 0x7F; }),                            // a length of 2^31 scale
        with([](auto& b) { b[8] = '['; }),                             // metadata not an object
        std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12),  // cut in the metadata
    };
    for (const auto& d : damaged) {
        std::string error;
        EXPECT_FALSE(ReadSavedGameFile(d, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(LocalServices, ACommitIsReadBackByteForByteInAFreshProcess) {
    std::vector<std::uint8_t> content(70000);
    // 31 is odd, so the pattern runs through all 256 byte values before it repeats, and a lost or
    // shifted byte shows up in the comparison.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 31);
    {
        auto services = Make();
        ASSERT_EQ(Commit(*services, content, "Saved at 1/2/2026 3:04:05 AM"),
                  SavedGameStatus::Success);
    }
    // The block above has ended the first object by now. A fork copies only the calling thread, so
    // an object taken along into the child would have no worker to answer it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code alone. Leaving with _exit keeps it out of TearDown,
    // which would delete the folder under the parent.
    if (child == 0) {
        auto services = Make();
        const auto [status, bytes] = Read(*services);
        const SavedGameMetadata game = Open(*services);
        ::_exit(status == SavedGameStatus::Success && bytes == content &&
                        game.description == "Saved at 1/2/2026 3:04:05 AM"
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child exited by itself and was not ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LocalServices, AKillMidCommitLeavesTheOldCopyWhole) {
    // The two copies differ in size and in value, 1000 sevens against 8 MiB of nines, so a mixture
    // or a cut copy matches neither.
    const std::vector<std::uint8_t> old_copy(1000, 7);
    {
        auto services = Make();
        ASSERT_EQ(Commit(*services, old_copy), SavedGameStatus::Success);
    }
    // Kill points spread over the commit of a large copy.
    for (int delay_us : {0, 200, 800, 2000, 5000}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto services = Make();
            // Commits without end, so the child is still busy whenever the kill comes. With a
            // short delay it may not have finished its first commit, which is why the old copy
            // counts as a good outcome too.
            for (;;) Commit(*services, std::vector<std::uint8_t>(8 * 1024 * 1024, 9));
        }
        ::usleep(static_cast<useconds_t>(delay_us));  // a kill point, not a wait for a result
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped it can no longer write, so the read below sees a settled state.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        auto services = Make();
        const auto [read, bytes] = Read(*services);
        ASSERT_EQ(read, SavedGameStatus::Success) << delay_us;
        const bool old_whole = bytes == old_copy;
        const bool new_whole =
            bytes.size() == 8u * 1024 * 1024 &&
            std::all_of(bytes.begin(), bytes.end(), [](auto b) { return b == 9; });
        EXPECT_TRUE(old_whole || new_whole) << delay_us << ": " << bytes.size() << " bytes";
        // Puts the small copy back, since the child may have completed a commit, and the next
        // delay must start from the same state.
        ASSERT_EQ(Commit(*services, old_copy), SavedGameStatus::Success);
    }
}

TEST_F(LocalServices, SwitchesFailTheirCallAndKeepThePreviousCopy) {
    auto services = Make();
    ASSERT_EQ(Commit(*services, {1, 2, 3}), SavedGameStatus::Success);
    Settings(R"({"commit_fails": true})");
    EXPECT_EQ(Commit(*services, {4, 5, 6}), SavedGameStatus::InternalError);
    Settings(R"({"read_fails": true})");
    EXPECT_EQ(Read(*services).first, SavedGameStatus::InternalError);
    Settings(R"({"open_fails": true})");
    SavedGameStatus open = SavedGameStatus::Success;
    Open(*services, &open);
    EXPECT_EQ(open, SavedGameStatus::TimeoutError);
    Settings(R"({"signed_in": false})");
    // Starts as true, so the false expected below must come from the callback.
    bool signed_in = true;
    Wait([&](auto done) {
        services->Authenticate([&, done](bool ok) {
            signed_in = ok;
            done();
        });
    });
    EXPECT_FALSE(signed_in);
    // Text that does not parse means the defaults, with no failure switched on. The read then
    // succeeds and shows that {4, 5, 6} from the failed commit was never stored.
    Settings("not json");
    const auto [status, bytes] = Read(*services);
    EXPECT_EQ(status, SavedGameStatus::Success);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(LocalServices, AnotherDeviceServesANewerCopyOfTheSamePlayer) {
    GameData mine;
    mine.player_id = "player-1";
    mine.device_id = "this-device-id";
    mine.play_number = 4;
    mine.data_ticks = 638451748290000000;
    auto services = Make();
    // The commit has to be a real game data stream, because the other device's copy is expected to
    // carry the same player id.
    ASSERT_EQ(Commit(*services, GameData::StreamOf(mine)), SavedGameStatus::Success);
    Settings(R"({"another_device": true})");
    const auto [status, bytes] = Read(*services);
    ASSERT_EQ(status, SavedGameStatus::Success);
    const auto theirs = GameData::LoadBytes(bytes);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->player_id, "player-1");
    EXPECT_EQ(theirs->device_id, LocalGameServices::kOtherDeviceId);
    EXPECT_GT(theirs->data_ticks, mine.data_ticks);
    EXPECT_EQ(theirs->play_number, 16);
    // Until this device commits again, the other device's copy stays as it is.
    EXPECT_EQ(Read(*services).second, bytes);
}

TEST_F(LocalServices, NamesThatAreNotPlainHaveNoFile) {
    auto services = Make();
    EXPECT_TRUE(services->FileFor("velmora_2024_data"));
    // The name becomes part of a path, so separators and ".." could lead out of the saves folder.
    for (const char* bad : {"", "..", "a/b", "../x", "x\\y", "a b"}) {
        EXPECT_FALSE(services->FileFor(bad)) << bad;
    }
}

}  // namespace
