// The notification a tapped start ad left behind, at the next start of the
// game itself: started plainly, the boot removes it; started from it
// (--from-notification), it left the shade as it was tapped. Either way
// nothing stays pending.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// What the start-ad tap wrote in the last run.
constexpr const char* kPosted =
    R"({"pending": [{"id": 8849124, "title": "Your game is waiting",
                    "message": "Come back and finish your Spider deal."}],
        "log": ["posted 8849124"]})";

// Runs the game once in a child process for a bounded 120 frames and blocks until it ends, so the
// schedule file can be read straight afterwards. The optional flag is the last real argument: when
// it is null, that null itself ends the argument list and the game starts plainly. A failed exec
// exits with 127, which the caller's check for exit code 0 turns into a test failure.
int RunGame(const fs::path& data_dir, bool from_notification) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
        quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
        ::execl(VELMORA_EXE, VELMORA_EXE, "--headless", "--frames", "120", "--data-dir",
                data_dir.c_str(), from_notification ? "--from-notification" : nullptr,
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The raw waitpid status, to be unpacked with WIFEXITED and WEXITSTATUS.
    return status;
}

struct StartCase {
    // Becomes part of the test name and of the scratch folder, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    bool from_notification;
    std::vector<std::string> log;
};

class NextStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(NextStart, LeavesNothingPending) {
    const StartCase& c = GetParam();
    // Removes the folder in a destructor because a failed ASSERT returns from the test early.
    struct Scratch {
        fs::path folder;
        ~Scratch() { fs::remove_all(folder); }
    } scratch{fs::temp_directory_path() /
              ("velmora_notification_" + std::string(c.name) + "_" + std::to_string(::getpid()))};
    const fs::path& data_dir = scratch.folder;
    fs::remove_all(data_dir);
    fs::create_directories(data_dir);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game starts.
    std::ofstream(data_dir / "notifications.json") << kPosted;

    const int status = RunGame(data_dir, c.from_notification);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(data_dir / "notifications.json");
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, broken text gives a discarded value, which the object check below
    // reports along with the text.
    const Json schedule = Json::parse(text.str(), nullptr, false);
    ASSERT_TRUE(schedule.is_object()) << text.str();
    EXPECT_TRUE(schedule["pending"].empty()) << text.str();
    // Compares the whole log in order, so a repeated or additional entry fails too.
    EXPECT_EQ(schedule["log"].get<std::vector<std::string>>(), c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, NextStart,
    ::testing::Values(StartCase{"Plain", false, {"posted 8849124", "removed 8849124"}},
                      StartCase{"FromTheNotification", true, {"posted 8849124", "opened 8849124"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
