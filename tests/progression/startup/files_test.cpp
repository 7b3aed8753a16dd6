// What start-up does on disk: the bundle-folder move for the device's memory
// class, and the notification stand-in's schedule in the data folder.
#include "engine/files/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/files/paths.h"
#include "engine/prefs/preference_store.h"
#include "engine/templates/component_registry.h"
#include "engine/templates/template_library.h"
#include "framework/localization/language_config.h"
#include "framework/localization/localization_helper.h"
#include "progression/startup/my_notification_helper.h"
#include "progression/startup/notification_plugin.h"
#include "progression/startup/solitaire_app.h"
#include "progression/startup/solitaire_splash.h"
#include "progression/startup/startup_hooks.h"
#include "shipped_content.h"

namespace {

namespace fs = std::filesystem;

// A fresh data folder per test, given back to the default afterwards.
class DataFolder : public ::testing::Test {
protected:
    // Gives each test an empty folder named after its suite and test, so cases cannot see one
    // another's files. The previous path is read before the new one is set, because TearDown needs
    // it to put things back.
    void SetUp() override {
        UseShippedContent();
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            "velmora_startup_" + std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterized tests carry slashes in their names, which would turn into nested folders:
        // "Cases/LowMemoryCopy" becomes "Cases_LowMemoryCopy".
        for (char& c : name) c = c == '/' ? '_' : c;
        folder_ = fs::temp_directory_path() / name;
        // An interrupted run may have left the folder behind; removing it first guarantees an
        // empty start.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        previous_ = engine::Paths::DataFolder();
        (void)engine::Prefs();  // the store stays in the default test folder
        engine::Paths::SetDataFolder(folder_);
    }
    // The path goes back to the previous folder before this one is deleted, so the engine is not
    // left pointing at a folder that is gone.
    void TearDown() override {
        engine::Paths::SetDataFolder(previous_);
        fs::remove_all(folder_);
    }
    // Creates missing parents first, so a nested name such as
    // "Velmora-Default-GooglePlay/sub/c.bin" works. The stream is a temporary and closes at the
    // end of its statement, so the file is complete on return. The content is arbitrary, since the
    // move tests look only at whether paths exist.
    static void Touch(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "bundle";
    }
    fs::path folder_;
    fs::path previous_;
};

// --- the bundle-folder move ---------------------------------------------------

constexpr const char* kLow = "Velmora-LowMemory-GooglePlay";
constexpr const char* kDefault = "Velmora-Default-GooglePlay";

// One row of the move table. The file lists are relative to the data folder. Entries in `after`
// must be regular files, while `missing` may also name a folder, which is how a row shows that a
// whole root is gone.
struct CopyCase {
    const char* name;
    const char* device_root;
    const char* default_root;
    std::vector<const char*> before;  // files in the data folder
    SolitaireSplash::CopyResult result;
    std::vector<const char*> after;    // files that must exist afterwards
    std::vector<const char*> missing;  // paths that must not
};

class LowMemoryCopy : public DataFolder, public ::testing::WithParamInterface<CopyCase> {};

// Builds the files of the row, makes one call and checks both the result code and the disk. In
// MovesTheDefaultRoot, b.bin and sub/c.bin start under the default root, must turn up under the
// device's root, and the default root itself must be gone, so a plain copy would fail.
TEST_P(LowMemoryCopy, MovesTheDefaultRootOnlyWhenTheDevicesIsMissing) {
    const CopyCase& c = GetParam();
    for (const char* file : c.before) Touch(folder_ / file);
    EXPECT_EQ(SolitaireSplash::LowMemoryCopy(folder_, c.device_root, c.default_root), c.result);
    for (const char* file : c.after) EXPECT_TRUE(fs::is_regular_file(folder_ / file)) << file;
    for (const char* path : c.missing) EXPECT_FALSE(fs::exists(folder_ / path)) << path;
}

using Result = SolitaireSplash::CopyResult;

// In the first row each root holds a different file, so the absence of b.bin under the device's
// root proves that the two were not merged. An empty name joined to the data folder would mean
// that folder itself, and "../elsewhere" would climb out of it; both give NoRootName and leave the
// default root in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, LowMemoryCopy,
    ::testing::Values(
        CopyCase{"DeviceRootExistsLeavesBothAlone",
                 kLow,
                 kDefault,
                 {"Velmora-LowMemory-GooglePlay/a.bin", "Velmora-Default-GooglePlay/b.bin"},
                 Result::RootExists,
                 {"Velmora-LowMemory-GooglePlay/a.bin", "Velmora-Default-GooglePlay/b.bin"},
                 {"Velmora-LowMemory-GooglePlay/b.bin"}},
        CopyCase{"DefaultMissingDoesNothing",
                 kLow,
                 kDefault,
                 {},
                 Result::NoDefault,
                 {},
                 {"Velmora-LowMemory-GooglePlay"}},
        CopyCase{"SameNameDoesNothing",
                 kDefault,
                 kDefault,
                 {},
                 Result::SameName,
                 {},
                 {"Velmora-Default-GooglePlay"}},
        CopyCase{"EmptyRootNameDoesNothing",
                 "",
                 kDefault,
                 {"Velmora-Default-GooglePlay/b.bin"},
                 Result::NoRootName,
                 {"Velmora-Default-GooglePlay/b.bin"},
                 {}},
        CopyCase{"MovesTheDefaultRoot",
                 kLow,
                 kDefault,
                 {"Velmora-Default-GooglePlay/b.bin", "Velmora-Default-GooglePlay/sub/c.bin"},
                 Result::Moved,
                 {"Velmora-LowMemory-GooglePlay/b.bin", "Velmora-LowMemory-GooglePlay/sub/c.bin"},
                 {"Velmora-Default-GooglePlay"}},
        CopyCase{"MoveCreatesAMissingParent",
                 "bundles/Velmora-LowMemory-GooglePlay",
                 kDefault,
                 {"Velmora-Default-GooglePlay/b.bin"},
                 Result::Moved,
                 {"bundles/Velmora-LowMemory-GooglePlay/b.bin"},
                 {"Velmora-Default-GooglePlay"}},
        CopyCase{"ARootNameLeavingTheFolderIsRefused",
                 "../elsewhere",
                 kDefault,
                 {"Velmora-Default-GooglePlay/b.bin"},
                 Result::NoRootName,
                 {"Velmora-Default-GooglePlay/b.bin"},
                 {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// --- the notification stand-in ------------------------------------------------------

using Notice = NotificationPlugin::Notice;
using Log = std::vector<std::string>;

// Adds the shipped English texts to the fresh data folder, so the tests can compare a posted
// notification word for word.
class Notification : public DataFolder {
protected:
    void SetUp() override {
        // The base runs first, so the schedule file of each test lands in that test's own folder.
        DataFolder::SetUp();
        // The shipped string tables: the texts must be there in the game's own bundle.
        engine::Bundles().UnloadAll(true);
        // A fatal failure here makes the framework skip the test body, so no test runs against
        // missing texts, while TearDown still runs.
        ASSERT_NE(engine::Bundles().LoadFromFile(kShipped / "local.assetbundle"), nullptr);
        // The language is fixed because the expected texts are English, whatever an earlier test
        // left in the preferences.
        engine::Prefs().SetString(Halcyra::Localization::LanguageConfig::kLanguagePreference,
                                  "English");
        Halcyra::Localization::LocalizationHelper::Clear();
    }
    // Bundles and texts are dropped before the base deletes the folder, so later tests do not
    // inherit this bundle.
    void TearDown() override {
        engine::Bundles().UnloadAll(true);
        Halcyra::Localization::LocalizationHelper::Clear();
        DataFolder::TearDown();
    }
    // The notice expected after a post with the shipped texts; its id also appears as text in log
    // lines such as "posted 8849124".
    const Notice kPosted{8849124, "Your game is waiting", "Come back and finish your Spider deal."};
};

// Pending notices are held by id, so the second post replaces the first and one remains, while the
// log gains a line for each call.
TEST_F(Notification, StartAdTapPostsTheOneNotificationWithItsTexts) {
    MyNotificationHelper::ShowNotification();
    MyNotificationHelper::ShowNotification();  // a second tap replaces it
    const auto schedule = NotificationPlugin::Read();
    EXPECT_EQ(schedule.pending, std::vector<Notice>{kPosted});
    EXPECT_EQ(schedule.log, (Log{"posted 8849124", "posted 8849124"}));
}

// One way of starting the game after a post, with `log` holding the complete log expected once
// that start is over.
struct NextStartCase {
    const char* name;
    bool from_notification;
    Log log;
};

class NotificationNextStart : public Notification,
                              public ::testing::WithParamInterface<NextStartCase> {};

// The boot removes the notification first thing; a start from the
// notification has already taken it out of the shade.
TEST_P(NotificationNextStart, LeavesNothingPending) {
    // The plain start goes from posted to removed. When the start comes from the notification,
    // opening it already empties the pending list, so the removals that follow find nothing and
    // the log ends at "opened 8849124".
    MyNotificationHelper::ShowNotification();
    if (GetParam().from_notification) MyNotificationHelper::OpenedFromNotification();
    MyNotificationHelper::RemoveNotifications();
    // The log is compared whole, so a second removal that wrote another line would fail the test.
    MyNotificationHelper::RemoveNotifications();  // every later return: nothing more to do
    const auto schedule = NotificationPlugin::Read();
    EXPECT_TRUE(schedule.pending.empty());
    EXPECT_EQ(schedule.log, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, NotificationNextStart,
    ::testing::Values(NextStartCase{"Plain", false, {"posted 8849124", "removed 8849124"}},
                      NextStartCase{
                          "FromTheNotification", true, {"posted 8849124", "opened 8849124"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The folder starts empty, so an existing file would mean that one of these calls wrote a schedule
// with nothing to change.
TEST_F(Notification, NothingPostedWritesNothing) {
    MyNotificationHelper::RemoveNotifications();
    MyNotificationHelper::OpenedFromNotification();
    EXPECT_FALSE(fs::exists(NotificationPlugin::FilePath()));
}

// With the bundle unloaded and the loaded texts cleared, the notice is still posted under its id,
// but title and message are empty strings.
TEST_F(Notification, MissingTextsAreEmptyNotTheirKeys) {
    engine::Bundles().UnloadAll(true);
    Halcyra::Localization::LocalizationHelper::Clear();
    MyNotificationHelper::ShowNotification();
    EXPECT_EQ(NotificationPlugin::Read().pending, (std::vector<Notice>{{8849124, "", ""}}));
}

// The ids 0 to 99 are all different, so nothing is replaced and all 100 notices stay pending. Only
// the log is capped: it loses its oldest lines and keeps the newest, "posted 99", at the back.
TEST_F(Notification, TheLogKeepsOnlyItsLastEntries) {
    for (int i = 0; i < 100; ++i) NotificationPlugin::showNotification("t", "m", i);
    const auto schedule = NotificationPlugin::Read();
    ASSERT_EQ(schedule.log.size(), NotificationPlugin::kLogLimit);
    EXPECT_EQ(schedule.log.back(), "posted 99");
    EXPECT_EQ(schedule.pending.size(), 100u);
}

class DamagedSchedule : public Notification, public ::testing::WithParamInterface<const char*> {};

// Parse must reject the text and Read must then report an empty schedule rather than fail. The
// next post starts from that empty state, so the log holds its single line and nothing of the
// damaged text survives.
TEST_P(DamagedSchedule, CountsAsEmptyAndIsWrittenAnew) {
    engine::Files::WriteText(NotificationPlugin::FilePath(), GetParam());
    EXPECT_FALSE(NotificationPlugin::Parse(GetParam()));
    EXPECT_TRUE(NotificationPlugin::Read().pending.empty());
    MyNotificationHelper::ShowNotification();
    const auto schedule = NotificationPlugin::Read();
    EXPECT_EQ(schedule.pending, std::vector<Notice>{kPosted});
    EXPECT_EQ(schedule.log, Log{"posted 8849124"});
}

// The rows go from text that is not JSON, through a wrong top-level type, to a single field of the
// wrong type, such as an id given as a string. One bad field is enough to reject the whole
// document. No name generator is given, so the cases are numbered 0 to 8.
INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedSchedule,
    ::testing::Values("", "not json", "[]", R"({"pending": 3})",
                      R"({"pending": [{"id": "8849124", "title": "", "message": ""}]})",
                      R"({"pending": [{"id": 1, "title": 2, "message": ""}]})",
                      R"({"pending": [7]})", R"({"log": [1]})", R"({"log": {}})"));

// --- the app template ------------------------------------------------------------

TEST(AppTemplate, CreatesTheOneProgramKeptAcrossScenes) {
    UseShippedContent();
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    engine::App app(engine::AppOptions::Headless());
    engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
    // The engine's components and SolitaireApp are registered, and the common bundle loaded,
    // before the hook is asked to create the object.
    SolitaireApp::RegisterComponents();
    ASSERT_NE(engine::Bundles().LoadFromFile(kShipped / "common.assetbundle"), nullptr);
    DefaultStartupHooks().create_app_object();
    // Unloading comes before the checks, so the created object must live on without its bundle.
    engine::Bundles().UnloadAll(true);
    // The cast gives null both when there is no program and when it is of another type, and the
    // assertion stops the test before the pointer is used.
    auto* program = dynamic_cast<SolitaireApp*>(Halcyra::Program::Get());
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->GetObject()->Persistent());
    // The name is compared exactly, in this spelling.
    EXPECT_EQ(program->GetObject()->Name(), "SoliatireApp");
}

}  // namespace
