/*
 * Checks the path rules, the file operations and the folder settings. Path names go through the
 * safe-path functions as plain text, while the file tests work on real files in a temporary folder
 * that is made before and deleted after each test. Failures come back as false or an empty
 * optional, and some are also logged as errors, which the tests collect through a log hook. Hooks
 * and folder settings are process-wide, so each test that changes them restores them itself.
 */
#include "engine/files/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/files/paths.h"
#include "engine/files/safe_path.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The folder name joins the process id and the test name, so tests running at the same time do not
// share files.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("velmora_files_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended early may have left a folder with the same name, and its files would
        // spoil checks for missing ones.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

struct PathCase {
    // A std::string and not a char pointer, because one case carries a zero byte in the middle.
    std::string text;
    bool safe_relative;
    bool safe_file_name;
};

TEST(SafePath, RefusesNamesThatLeaveTheirFolder) {
    // A file name is the stricter of the two: it must be a single component, so the bundle path
    // passes only as a relative path. Dots matter only when they are the whole component, which is
    // why "..hidden_but_fine" is accepted. Backslashes are refused although POSIX treats them as
    // ordinary characters. 256 characters is one above the usual file name limit of 255 bytes.
    const PathCase cases[] = {
        {"config.assetbundle", true, true},
        {"Velmora-Default-GooglePlay/config.assetbundle", true, false},
        {"play_levels_2024-05.csv", true, true},
        {"..hidden_but_fine", true, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"../prefs.sqlite", false, false},
        {"bundles/../../etc/passwd", false, false},
        {"bundles/..", false, false},
        {"/etc/passwd", false, false},
        {"a//b", false, false},
        {"a/", false, false},
        {"a/./b", false, false},
        {"..\\windows", false, false},
        {"a\\b", false, false},
        {std::string("ok\0.csv", 7), false, false},
        {"line\nbreak", false, false},
        {std::string(256, 'x'), false, false},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(IsSafeRelativePath(item.text), item.safe_relative) << item.text;
        EXPECT_EQ(IsSafeFileName(item.text), item.safe_file_name) << item.text;
        // The joins must agree with the predicates on every case, so that neither can be changed
        // without the other.
        EXPECT_EQ(SafeJoin("/data", item.text).has_value(), item.safe_relative) << item.text;
        EXPECT_EQ(SafeJoinFileName("/data", item.text).has_value(), item.safe_file_name)
            << item.text;
    }
}

TEST(SafePath, RefusalIsLoggedAsAnError) {
    int errors = 0;
    const auto token = Log::AddHook([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error && line.find("Refused") != std::string_view::npos) ++errors;
    });
    EXPECT_FALSE(SafeJoin("/data", "../x"));
    EXPECT_TRUE(SafeJoin("/data", "x/y"));
    // The hook refers to the local counter and has to go before the counter does. The count of one
    // also shows that the accepted path logged nothing.
    Log::RemoveHook(token);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(*SafeJoin("/data", "x/y"), fs::path("/data/x/y"));
}

using FilesTest = TempFolder;

TEST_F(FilesTest, WriteReplacesAtomicallyAndLeavesNoTemporaryFile) {
    // Neither folder exists yet, so the first write also has to create them.
    const fs::path file = root_ / "deep" / "folder" / "record.txt";
    ASSERT_TRUE(Files::WriteText(file, "first"));
    ASSERT_TRUE(Files::WriteText(file, "second, longer"));
    EXPECT_EQ(Files::ReadText(file), "second, longer");
    EXPECT_FALSE(Files::Exists(Files::TempPathFor(file)));

    const std::vector<std::uint8_t> bytes{0, 1, 2, 255};
    ASSERT_TRUE(Files::WriteBytes(root_ / "b.bin", bytes));
    EXPECT_EQ(Files::ReadBytes(root_ / "b.bin"), bytes);
}

TEST_F(FilesTest, FailedWriteKeepsTheOldFile) {
    const fs::path file = root_ / "keep.txt";
    ASSERT_TRUE(Files::WriteText(file, "saved"));
    // A folder squatting on the temporary name makes the write fail before the rename.
    fs::create_directories(Files::TempPathFor(file));
    // A writer that opened the target itself would already have truncated "saved" by the time it
    // noticed the failure.
    EXPECT_FALSE(Files::WriteText(file, "lost"));
    EXPECT_EQ(Files::ReadText(file), "saved");
}

TEST_F(FilesTest, MissingThingsGiveEmptyAnswersNotErrors) {
    EXPECT_FALSE(Files::ReadBytes(root_ / "none"));
    EXPECT_FALSE(Files::ReadText(root_ / "none"));
    EXPECT_FALSE(Files::Exists(root_ / "none"));
    EXPECT_TRUE(Files::ListFiles(root_ / "no_folder").empty());
    // Deleting something absent succeeds, since the wanted state is already reached.
    EXPECT_TRUE(Files::Delete(root_ / "none"));
}

// A file larger than its limit is refused rather than read into memory,
// also one whose size is not known up front (a device or a growing file).
TEST_F(FilesTest, ReadsStopAtTheirLimit) {
    ASSERT_TRUE(Files::WriteText(root_ / "settings.json", std::string(100, 'x')));
    std::vector<std::string> errors;
    const auto token = Log::AddHook([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    // The limit is inclusive: 100 bytes pass a limit of 100 and fail a limit of 99.
    EXPECT_EQ(Files::ReadText(root_ / "settings.json", 100)->size(), 100u);
    EXPECT_EQ(Files::ReadBytes(root_ / "settings.json", 100)->size(), 100u);
    EXPECT_FALSE(Files::ReadText(root_ / "settings.json", 99));
    // This device never ends and gives no useful size, so the limit has to be enforced while
    // reading, not just by asking for the size first.
    EXPECT_FALSE(Files::ReadBytes("/dev/zero", 1 << 20));
    // Removed before the ASSERT below, which could return early and leave a hook that refers to a
    // dead vector.
    Log::RemoveHook(token);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
              "Reading " + (root_ / "settings.json").string() + " failed: larger than 99 bytes");
    EXPECT_EQ(errors[1], "Reading /dev/zero failed: larger than 1048576 bytes");
}

TEST_F(FilesTest, MoveReplacesTargetAndListIsSorted) {
    ASSERT_TRUE(Files::WriteText(root_ / "a.tmp", "new"));
    ASSERT_TRUE(Files::WriteText(root_ / "out" / "a", "old"));
    ASSERT_TRUE(Files::Move(root_ / "a.tmp", root_ / "out" / "a"));
    EXPECT_EQ(Files::ReadText(root_ / "out" / "a"), "new");
    EXPECT_FALSE(Files::Exists(root_ / "a.tmp"));

    // Created as c before b, so the order checked below cannot simply be the order of creation.
    ASSERT_TRUE(Files::WriteText(root_ / "out" / "c", ""));
    ASSERT_TRUE(Files::WriteText(root_ / "out" / "b", ""));
    ASSERT_TRUE(Files::CreateFolders(root_ / "out" / "sub"));
    const auto listed = Files::ListFiles(root_ / "out");
    ASSERT_EQ(listed.size(), 3u);  // the sub-folder is not a file
    EXPECT_EQ(listed[0].filename(), "a");
    EXPECT_EQ(listed[2].filename(), "c");

    // Moving a whole folder (the bundle-root rename at start-up).
    ASSERT_TRUE(Files::Move(root_ / "out", root_ / "renamed" / "out"));
    // The target's parent folder did not exist, so the move had to create it, and the files went
    // along with their folder.
    EXPECT_TRUE(Files::IsFile(root_ / "renamed" / "out" / "b"));
    EXPECT_FALSE(Files::Move(root_ / "missing", root_ / "x"));
}

TEST(Paths, SettersWinOverDefaults) {
    // Saved first and put back at the end. The checks in between use EXPECT, which carries on
    // after a failure, so the restore still runs.
    const fs::path saved_data = Paths::DataFolder();
    const fs::path saved_shipped = Paths::ShippedFolder();
    Paths::SetDataFolder("/tmp/velmora-test-data");
    Paths::SetShippedFolder("/tmp/velmora-test-shipped");
    EXPECT_EQ(Paths::DataFolder(), fs::path("/tmp/velmora-test-data"));
    EXPECT_EQ(Paths::ResourcesFolder(), fs::path("/tmp/velmora-test-shipped/resources"));
    Paths::SetDataFolder(saved_data);
    Paths::SetShippedFolder(saved_shipped);
}

}  // namespace
}  // namespace engine
