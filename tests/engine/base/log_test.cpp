/*
 * Checks the logger by what comes out of it: the text handed to hooks and the files left in a
 * temporary folder. The logger is driven through static calls, so its settings outlive a test, and
 * the fixture sets them before each of its tests and puts them back after. The cases cover quoting
 * and cutting of long text, rotation into one older file, and the time stamp that file lines carry
 * but hook messages do not.
 */
#include "engine/base/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written, so sizes can be compared with the cap.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        // The process id separates test runs going on at the same time, and the test name
        // separates cases within one run.
        folder_ = fs::temp_directory_path() /
                  ("velmora_log_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Old files would count towards the cap, so they go first. The folder is not made here:
        // SetFile has to create it.
        fs::remove_all(folder_);
    }
    void TearDown() override {
        engine::Log::SetFile("");
        // Without this the 1000-byte cap of the rotation test would carry over into later tests.
        engine::Log::SetFileCap(engine::Log::kDefaultFileCap);
        engine::Log::SetConsoleLevel(engine::LogLevel::Info);
        fs::remove_all(folder_);
    }
    fs::path folder_;
};

TEST_F(LogTest, QuotedInputIsCutToAShortPrefix) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    // Up to 64 bytes are quoted whole; from 65 on, the prefix is followed by the full length.
    // Control bytes turn into hex escapes, so a quoted text stays on one line.
    const std::vector<Case> cases = {
        {"1,button,click.ogg", "\"1,button,click.ogg\""},
        {"", "\"\""},
        {"tab\there\r\n", "\"tab\\x09here\\x0d\\x0a\""},
        {std::string(64, 'a'), "\"" + std::string(64, 'a') + "\""},
        {std::string(65, 'a'), "\"" + std::string(64, 'a') + "\"... (65 bytes)"},
        {std::string(250'000'000 / 1000, 'j'),
         "\"" + std::string(64, 'j') + "\"... (250000 bytes)"},
        // A cut never splits a character: 63 ASCII bytes, then a 2-byte one.
        {std::string(63, 'a') + "\xC3\xA9tail", "\"" + std::string(63, 'a') + "\"... (69 bytes)"},
    };
    // Prints the size on failure instead of the text, which can be 250,000 bytes long.
    for (const Case& c : cases) EXPECT_EQ(engine::Quote(c.text), c.quoted) << c.text.size();
}

TEST_F(LogTest, LongMessagesAreCut) {
    std::vector<std::string> seen;
    const auto token = engine::Log::AddHook(
        [&](engine::LogLevel, std::string_view line) { seen.emplace_back(line); });
    // A message of exactly the limit passes unchanged; only a longer one gets the suffix, which
    // gives its original length.
    engine::Log::Warning(std::string(engine::Log::kMaxMessageBytes, 'k'));
    engine::Log::Warning(std::string(1'000'000, 'z'));
    engine::Log::RemoveHook(token);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::string(engine::Log::kMaxMessageBytes, 'k'));
    EXPECT_EQ(seen[1],
              std::string(engine::Log::kMaxMessageBytes, 'z') + "... (cut, 1000000 bytes)");
}

TEST_F(LogTest, FileIsRotatedAtItsCap) {
    const fs::path file = folder_ / "velmora.log";
    engine::Log::SetFileCap(1000);
    ASSERT_TRUE(engine::Log::SetFile(file.string()));
    // 100 lines of 50 bytes: five caps' worth.
    for (int i = 0; i < 100; ++i) {
        std::string number = std::to_string(1000 + i);
        engine::Log::Info("line " + number + " " + std::string(35, '.'));
    }
    engine::Log::SetFile("");
    const std::string current = ReadAll(file);
    const std::string previous = ReadAll(file.string() + ".1");
    EXPECT_LE(current.size(), 1000u);
    EXPECT_LE(previous.size(), 1000u);
    // A file is rotated when the next line would not fit. Lines here are well under 100 bytes, so
    // a full file must hold over 900 of the 1000.
    EXPECT_GT(previous.size(), 900u) << "the rotated file was full";
    EXPECT_NE(current.find("line 1099"), std::string::npos) << "the newest line is kept";
    EXPECT_EQ(previous.find("line 1000"), std::string::npos) << "only one older file is kept";
    EXPECT_FALSE(fs::exists(file.string() + ".2"));
    // The two files hold the newest lines without a gap.
    const std::string both = previous + current;
    const std::size_t first = both.find("line ");
    ASSERT_NE(first, std::string::npos);
    // The older file comes first in the joined text, so the first match is the oldest line. Five
    // characters of "line " are skipped and four digits read, as the numbers run from 1000 to
    // 1099.
    const int oldest = std::stoi(both.substr(first + 5, 4));
    for (int i = oldest; i < 1100; ++i) {
        EXPECT_NE(both.find("line " + std::to_string(i)), std::string::npos) << i;
    }

    // A file opened again goes on counting from its size.
    ASSERT_TRUE(engine::Log::SetFile(file.string()));
    // With its prefix and newline this line alone passes the cap of 1000. It is still written
    // whole, after the existing content has moved to the older file.
    engine::Log::Info(std::string(990, 'n'));
    engine::Log::SetFile("");
    const std::string reopened = ReadAll(file);  // "[N ms] [info] nnn...\n"
    EXPECT_TRUE(reopened.starts_with("[")) << reopened.substr(0, 20);
    EXPECT_TRUE(reopened.ends_with(" ms] [info] " + std::string(990, 'n') + "\n"));
    EXPECT_EQ(ReadAll(file.string() + ".1"), current);
}

}  // namespace

namespace engine {
namespace {

// Each line of the log file opens with the milliseconds since start, so
// start-up can be read from the file; hooks still get the bare message.
TEST(Log, FileLinesCarryTheMillisecondsSinceStart) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmora_log_test_" + std::to_string(::getpid()));
    const std::filesystem::path path = folder / "stamp.log";
    std::filesystem::remove_all(folder);
    std::string hooked;
    const Log::HookToken token =
        Log::AddHook([&hooked](LogLevel, std::string_view message) { hooked = message; });
    ASSERT_TRUE(Log::SetFile(path.string()));
    // The two readings bracket the call, so the stamp in the file has to lie between them.
    const std::int64_t before = Log::MillisecondsSinceStart();
    Log::Warning("the felt is late");
    const std::int64_t after = Log::MillisecondsSinceStart();
    Log::SetFile("");
    Log::RemoveHook(token);
    std::ifstream in(path);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_THAT(line, ::testing::MatchesRegex("\\[[0-9]+ ms\\] \\[warning\\] the felt is late"));
    // Skips the opening bracket; stoll stops by itself at the space before "ms".
    const std::int64_t stamp = std::stoll(line.substr(1));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_EQ(hooked, "the felt is late");
    in.close();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine
