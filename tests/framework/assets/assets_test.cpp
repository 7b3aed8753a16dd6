// Asset lookup, file helpers, shipped-file lists, the platform string table
// and the JSON config records.
#include <optional>
#include <string>
#include <vector>

#include "bundle_fixture.h"
#include "engine/device/device.h"
#include "framework/assets/file_helper.h"
#include "framework/assets/loader_helper.h"
#include "framework/assets/platform_helper.h"
#include "framework/assets/server_config.h"
#include "framework/assets/stream_asset_helper.h"

namespace {

using Halcyra::Helpers::FileHelper;
using Halcyra::Helpers::LoaderHelper;
using Halcyra::Platform::PlatformHelper;

// Turns a missing asset into the string "<null>", so a lookup table can state a hit and a miss in
// the same expected column and a failure prints readable text instead of a pointer.
template <class T>
std::string TextOf(const std::shared_ptr<T>& asset) {
    return asset ? std::string(asset->Text()) : "<null>";
}

// --- LoaderHelper: lookup order across bundles and built-in resources -----------

class LoaderTest : public fixture::BundleFixture {
protected:
    // The load order is part of the test data. local.assetbundle goes in after config.assetbundle,
    // so its shared.csv hides the older one for a request by bare file name. The base SetUp has to
    // run before any bundle or resource is added.
    void SetUp() override {
        BundleFixture::SetUp();
        LoadBundle("config.assetbundle", {{"assets/builds/config/shared.csv", "old shared"},
                                          {"assets/builds/config/only_config.txt", "config"}});
        LoadBundle("local.assetbundle",
                   {{"assets/builds/local/shared.csv", "new shared"},
                    {"assets/builds/local/vertical/loading_scene.prefab", "{\"vertical\":1}"},
                    {"assets/builds/local/localization/normal_regions/english.json", "{\"a\":1}"},
                    {"assets/builds/local/localization/streak_regions/english.json", "{\"b\":2}"}});
        WriteResource("builtin_only.txt", "builtin");
        WriteResource("nested/deep.txt", "deep");
        // Has the same base name as the bundled shared.csv, so a request for "shared" shows
        // whether bundles or built-in resources are asked first.
        WriteResource("shared.txt", "builtin shared");
    }
};

// Plain goes through GetAsset and Broad through GetAssetByBroad. The two differ for requests that
// name only the tail of a path.
enum class Lookup { Plain, Broad };

// One request and the text it must yield. as_template chooses between TemplateAsset and TextAsset,
// which matters because the requested type decides whether an extension is appended to the name.
struct LookupCase {
    const char* request;
    Lookup how;
    bool as_template;
    const char* expected;  // text, or "<null>"
};

TEST_F(LoaderTest, LookupTable) {
    // Rows come in contrasting pairs where a rule has two sides. "normal_regions/English.json"
    // misses in the plain lookup and hits in the broad one, ignoring case. "regions/english.json"
    // misses even in the broad one: both english.json paths end with that text, but the character
    // before it is "_", so the match would start in the middle of a folder name.
    const std::vector<LookupCase> cases = {
        {"shared.csv", Lookup::Plain, false, "new shared"},  // newest bundle first
        {"shared", Lookup::Plain, false, "new shared"},      // bundles before resources
        {"only_config.txt", Lookup::Plain, false, "config"},
        {"assets/builds/config/shared.csv", Lookup::Plain, false, "old shared"},  // full path
        {"loading_scene", Lookup::Plain, true, "{\"vertical\":1}"},
        // ".prefab" appended to the template name makes the suffix match work...
        {"vertical/loading_scene", Lookup::Broad, true, "{\"vertical\":1}"},
        // ...and a text request gets nothing appended, so the same name misses.
        {"vertical/loading_scene", Lookup::Broad, false, "<null>"},
        // A partial folder path is a suffix match: only the broad lookup has it.
        {"normal_regions/English.json", Lookup::Plain, false, "<null>"},
        {"normal_regions/English.json", Lookup::Broad, false, "{\"a\":1}"},
        {"streak_regions/ENGLISH.JSON", Lookup::Broad, false, "{\"b\":2}"},
        {"regions/english.json", Lookup::Broad, false, "<null>"},  // no "/" before the suffix
        {"builtin_only", Lookup::Plain, false, "builtin"},
        {"builtin_only.txt", Lookup::Plain, false, "builtin"},  // extension dropped for resources
        {"nested/deep.txt", Lookup::Broad, false, "deep"},      // folder part kept
        {"../resources/builtin_only", Lookup::Plain, false, "<null>"},  // refused, never read
        {"", Lookup::Plain, false, "<null>"},
        {"", Lookup::Broad, true, "<null>"},
        {"missing", Lookup::Broad, false, "<null>"},
    };
    for (const LookupCase& c : cases) {
        std::string got;
        if (c.as_template) {
            got = TextOf(c.how == Lookup::Plain
                             ? LoaderHelper::GetAsset<engine::TemplateAsset>(c.request)
                             : LoaderHelper::GetAssetByBroad<engine::TemplateAsset>(c.request));
        } else {
            got = TextOf(c.how == Lookup::Plain
                             ? LoaderHelper::GetAsset<engine::TextAsset>(c.request)
                             : LoaderHelper::GetAssetByBroad<engine::TextAsset>(c.request));
        }
        // The suffixes tell apart rows that share a request, such as the three for
        // "vertical/loading_scene" and "normal_regions/English.json" that differ only in lookup or
        // type.
        EXPECT_EQ(got, c.expected) << c.request << (c.how == Lookup::Broad ? " (broad)" : "")
                                   << (c.as_template ? " (template)" : "");
    }
}

// Naming a bundle limits the search to it, so shared.csv gives "old shared" here although the
// unscoped lookup gives "new shared". The template request shows that the scoped form also accepts
// a partial folder path without its extension.
TEST_F(LoaderTest, BundleScopedLookupAndMemoryTest) {
    EXPECT_EQ(TextOf(LoaderHelper::GetAsset<engine::TextAsset>("config.assetbundle", "shared.csv")),
              "old shared");
    EXPECT_EQ(TextOf(LoaderHelper::GetAsset<engine::TemplateAsset>("local.assetbundle",
                                                                   "vertical/loading_scene")),
              "{\"vertical\":1}");
    EXPECT_EQ(LoaderHelper::GetAsset<engine::TextAsset>("config.assetbundle", "builtin_only"),
              nullptr);  // no built-in fallback
    // No bundle of this name was loaded. The result is null, with no search through the other
    // bundles that do hold shared.csv.
    EXPECT_EQ(LoaderHelper::GetAsset<engine::TextAsset>("other.assetbundle", "shared.csv"),
              nullptr);

    // The memory test follows the plain lookup: bundles and built-in resources both count, with or
    // without an extension.
    EXPECT_TRUE(LoaderHelper::IsAssetInMemory("shared.csv"));
    EXPECT_TRUE(LoaderHelper::IsAssetInMemory("builtin_only"));
    EXPECT_TRUE(LoaderHelper::IsAssetInMemory("nested/deep.txt"));
    // This asset is loaded, but the request is only a partial folder path, which the broad lookup
    // alone would find.
    EXPECT_FALSE(LoaderHelper::IsAssetInMemory("vertical/loading_scene.prefab"));
    EXPECT_FALSE(LoaderHelper::IsAssetInMemory(""));
}

// --- FileHelper ---------------------------------------------------------------------

TEST(FileHelperTest, IsSameFileTable) {
    // Two paths and whether they count as one file. They do when they are equal ignoring case, or
    // when one is the tail of the other starting right after a "/".
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // The first two rows swap the long and the short path, so either argument may be the longer
    // one. The last row matters because an empty string is a tail of every string, yet it must
    // match only another empty string.
    const std::vector<Case> cases = {
        {"assets/builds/local/vertical/play_scene.prefab", "Play_Scene.prefab", true},
        {"play_scene.prefab", "assets/builds/local/vertical/PLAY_SCENE.PREFAB", true},
        {"assets/builds/local/vertical/play_scene.prefab", "vertical/play_scene.prefab", true},
        {"assets/builds/local/vertical/play_scene.prefab", "horizontal/play_scene.prefab", false},
        {"assets/builds/local/myplay_scene.prefab", "play_scene.prefab", false},  // no "/" before
        {"a/b/ay_scene.prefab", "play_scene.prefab", false},
        {"play_scene", "play_scene.prefab", false},
        {"Same", "Same", true},
        {"", "", true},
        {"", "x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileHelper::IsSameFile(c.a, c.b), c.same) << c.a << " vs " << c.b;
    }
}

// Only the last extension goes and the folder part stays, so "a/b/c.json" gives "a/b/c" and not
// "c". A dot counts only after the last "/", which is why "dir.v2/file" comes back whole.
TEST(FileHelperTest, FileNameWithoutExtension) {
    EXPECT_EQ(FileHelper::GetFileNameWithoutExtension("a/b/c.json"), "a/b/c");
    EXPECT_EQ(FileHelper::GetFileNameWithoutExtension("tarsk_cfg"), "tarsk_cfg");
    EXPECT_EQ(FileHelper::GetFileNameWithoutExtension("dir.v2/file"), "dir.v2/file");
    EXPECT_EQ(FileHelper::GetFileNameWithoutExtension("x.tar.gz"), "x.tar");
}

TEST(FileHelperTest, SavesReadsAndRefusesEscapes) {
    namespace fs = std::filesystem;
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir =
        fs::temp_directory_path() / ("velmora_file_helper_" + std::to_string(::getpid()));
    // Process ids are reused, so an earlier aborted run may have left this folder behind. Stale
    // files would break the exact count from GetFiles below.
    fs::remove_all(dir);
    const std::vector<std::uint8_t> bytes = {'h', 'i'};

    FileHelper::SaveBytes(dir, "sub/a.bin", bytes);  // creates the folder
    EXPECT_TRUE(FileHelper::Exists(dir, "sub/a.bin"));
    EXPECT_EQ(FileHelper::ReadText(dir / "sub" / "a.bin"), "hi");
    // The digest is lower-case hex, here the MD5 of the two bytes "hi".
    EXPECT_EQ(FileHelper::GetMD5HashFromFile(dir / "sub" / "a.bin"),
              "49f68a5c8493ec2c0bf489821c21fc3b");

    FileHelper::SaveBytes(dir, "../escaped.bin", bytes);  // refused, logged, not thrown
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escaped.bin"));
    // This path leaves the folder and comes back to sub/a.bin, which exists. The answer is still
    // false, so the ".." itself is refused, wherever the path ends up.
    EXPECT_FALSE(FileHelper::Exists(dir, "../" + dir.filename().string() + "/sub/a.bin"));
    // Joining an absolute path to a folder with std::filesystem drops the folder, so absolute
    // names need refusing just like "..". SaveLines reports the refusal through its result.
    EXPECT_FALSE(FileHelper::SaveLines(dir, "/etc/velmora_lines", std::vector<std::string>{"x"}));

    EXPECT_TRUE(FileHelper::SaveLines(dir, "lines.csv", std::vector<std::string>{"a", "b"}));
    // Each line gets a "\n", including the last.
    EXPECT_EQ(FileHelper::ReadText(dir / "lines.csv"), "a\nb\n");
    // The one file is lines.csv. sub/a.bin is not counted, so the listing does not go down into
    // folders.
    EXPECT_EQ(FileHelper::GetFiles(dir).size(), 1u);  // files only, not "sub"

    EXPECT_TRUE(FileHelper::GetFiles(dir / "missing").empty());
    // A missing file reads as empty text, so a caller of ReadText cannot tell it from an empty
    // file and has to ask Exists.
    EXPECT_EQ(FileHelper::ReadText(dir / "missing.txt"), "");
    EXPECT_EQ(FileHelper::GetMD5HashFromFile(dir / "missing.txt"), "");
    fs::remove_all(dir);
}

// --- PlatformHelper -------------------------------------------------------------------

TEST(PlatformTableTest, ParseRules) {
    // The second field is the key and the third the value; the first is ignored, as is anything
    // after the third. Spaces and the "\r" of a Windows line end are trimmed from the value.
    const auto table = PlatformHelper::ParseTable(
        "a,support_email,  help@velmora-games.com \r\n"
        "b,store_url\n"  // two fields: skipped
        "c,terms_url,https://www.velmora-games.com/terms,extra\n"
        "d,support_email,second@velmora-games.com\n"  // repeated: the first wins
        "\n");
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("support_email"), "help@velmora-games.com");
    EXPECT_EQ(table.at("terms_url"), "https://www.velmora-games.com/terms");
    EXPECT_EQ(table.count("store_url"), 0u);
}

TEST(PlatformTableTest, BundleRootByMemoryAndScreen) {
    // A device's memory and screen with the kind of bundle root expected for it.
    struct Case {
        int memory_mb;
        engine::PixelSize screen;
        const char* kind;
    };
    // Rows sit on both sides of each limit. 3172 MB is low memory and 3173 MB is not; a 1080x1920
    // screen gets the default kind, while 1080x1919 gets the low one even with 8192 MB. Turning
    // the screen, as in 2400x1080, changes nothing.
    const std::vector<Case> cases = {
        {4096, {1080, 2400}, "-Default-"},  {4096, {2400, 1080}, "-Default-"},
        {4096, {720, 1600}, "-LowMemory-"}, {3172, {1080, 2400}, "-LowMemory-"},
        {3173, {1080, 1920}, "-Default-"},  {8192, {1080, 1919}, "-LowMemory-"},
    };
    for (const Case& c : cases) {
        // The kind carries its own dashes, so the three parts are joined without separators.
        EXPECT_EQ(PlatformHelper::GetBundleRootPath(c.memory_mb, c.screen),
                  std::string(engine::Device::kAppIdentifier) + c.kind + "GooglePlay")
            << c.memory_mb << " MB " << c.screen.width << "x" << c.screen.height;
    }
}

// Replaces the system's link opener with one that records each link and reports success, so tests
// can check exactly what would have been opened.
class PlatformTest : public fixture::BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        // The table is static state that outlives a single test, so it is dropped both before and
        // after each one.
        PlatformHelper::UnloadForTests();
        engine::Device::SetUrlOpenerForTests([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The opener holds a pointer to this fixture and must be removed before the fixture is
        // destroyed.
        engine::Device::SetUrlOpenerForTests(nullptr);
        PlatformHelper::UnloadForTests();
        BundleFixture::TearDown();
    }
    std::vector<std::string> opened_;
};

// ReadConfig has three outcomes: nullopt while no table is loaded, an empty string when the table
// lacks the key, and otherwise the value. Callers can therefore tell "not loaded yet" from "not
// configured".
TEST_F(PlatformTest, ReadConfigBeforeAndAfterLoading) {
    EXPECT_EQ(PlatformHelper::ReadConfig("store_url"), std::nullopt);
    EXPECT_FALSE(PlatformHelper::LoadTable());  // no table anywhere: stays unloaded
    EXPECT_EQ(PlatformHelper::ReadConfig("store_url"), std::nullopt);

    LoadBundle("config.assetbundle", {{"assets/builds/config/GooglePlay.csv",
                                       "s,support_email,help@velmora-games.com\n"}});
    EXPECT_TRUE(PlatformHelper::LoadTable());
    EXPECT_EQ(PlatformHelper::ReadConfig("store_url"), std::string());
    EXPECT_EQ(PlatformHelper::ReadConfig("support_email"), std::string("help@velmora-games.com"));
}

TEST_F(PlatformTest, LinksOpenOnlyForSafeSchemes) {
    LoadBundle("config.assetbundle", {{"assets/builds/config/GooglePlay.csv",
                                       "s,support_email,help@velmora-games.com\n"
                                       "m,store_url,javascript:alert(1)\n"}});
    ASSERT_TRUE(PlatformHelper::LoadTable());
    EXPECT_FALSE(PlatformHelper::JoinMarket());  // refused before reaching the opener
    EXPECT_TRUE(PlatformHelper::SendEmail("Feedback & ideas", "Hi,\nsee 50% off?"));
    // A single entry shows that the refused store link never reached the opener, since the mail
    // link is the only one recorded.
    ASSERT_EQ(opened_.size(), 1u);
    // Subject and body are percent-encoded separately, so the "&" in the subject becomes %26 and
    // cannot be read as the start of the next field. The line break becomes %0A and a literal "%"
    // becomes %25.
    EXPECT_EQ(opened_[0],
              "mailto:help@velmora-games.com?subject=Feedback%20%26%20ideas"
              "&body=Hi%2C%0Asee%2050%25%20off%3F");
}

TEST_F(PlatformTest, SupportAddressIsEscapedInTheMailLink) {
    struct Case {
        const char* address;
        const char* link;
    };
    // Only the last "@" stays literal; earlier ones become %40. In the second row "?" and "=" are
    // encoded too, so "bcc" remains part of the address and does not become a mail field. An
    // existing "%0A" turns into "%250A", which decodes back to the same three characters and not
    // to a line break.
    const Case cases[] = {
        {"help@velmora-games.com", "mailto:help@velmora-games.com?subject=Hi&body="},
        {"help@velmora-games.com?bcc=all@example.org",
         "mailto:help%40velmora-games.com%3Fbcc%3Dall@example.org?subject=Hi&body="},
        {"help@velmora-games.com&body=pay us",
         "mailto:help@velmora-games.com%26body%3Dpay%20us?subject=Hi&body="},
        {"help@velmora-games.com%0Acc:x@y",
         "mailto:help%40velmora-games.com%250Acc%3Ax@y?subject=Hi&body="},
        {"no-at-sign", "mailto:no-at-sign?subject=Hi&body="},
    };
    for (const Case& c : cases) {
        // Each row brings its own GooglePlay.csv under the same bundle name, so both the parsed
        // table and the previous bundle have to go first.
        PlatformHelper::UnloadForTests();
        engine::Bundles().UnloadAll(false);
        LoadBundle("config.assetbundle", {{"assets/builds/config/GooglePlay.csv",
                                           std::string("s,support_email,") + c.address + "\n"}});
        ASSERT_TRUE(PlatformHelper::LoadTable());
        // Cleared so that entry 0 is this row's link.
        opened_.clear();
        EXPECT_TRUE(PlatformHelper::SendEmail("Hi", ""));
        ASSERT_EQ(opened_.size(), 1u) << c.address;
        EXPECT_EQ(opened_[0], c.link) << c.address;
    }
}

TEST_F(PlatformTest, ShippedContentTableIsComplete) {
    // Reads the real table from the source tree, not from a fixture bundle, so a bad edit to the
    // shipped content fails here.
    const auto text = engine::Files::ReadText(
        std::filesystem::path(VELMORA_SOURCE_DIR) /
        "content/bundles/config.assetbundle/assets/builds/config/GooglePlay.csv");
    ASSERT_TRUE(text);
    const auto table = PlatformHelper::ParseTable(*text);
    for (const char* key : {"support_email", "store_url", "privacy_url", "terms_url"}) {
        // Has to be an ASSERT, because at() on the next line throws for a missing key.
        ASSERT_TRUE(table.count(key)) << key;
        EXPECT_FALSE(table.at(key).empty()) << key;
    }
    // support_email is left out because it holds an address and not a link.
    for (const char* key : {"store_url", "privacy_url", "terms_url"}) {
        EXPECT_TRUE(table.at(key).starts_with("https://")) << key;
    }
}

// --- StreamAssetHelper -------------------------------------------------------------

TEST_F(PlatformTest, ShippedFileLists) {
    using Halcyra::Helpers::StreamAssetHelper;
    // Get() returns a shared instance, so it is reset before the resources are written and again
    // at the end. The reference taken below must not be used after that last reset.
    StreamAssetHelper::ResetForTests();
    WriteResource("builds_local.txt", " local.assetbundle \r\n\n play_shader.assetbundle\n");
    WriteResource("builds_files_both.txt", "config.assetbundle\nasset_bundles.assetbundle\n");
    const StreamAssetHelper& lists = StreamAssetHelper::Get();
    // Names are trimmed, blank lines dropped and the file's order kept.
    EXPECT_EQ(lists.BuildsLocal(),
              (std::vector<std::string>{"local.assetbundle", "play_shader.assetbundle"}));
    EXPECT_TRUE(lists.IsAtLocal("local.assetbundle"));
    // The folder part and letter case are ignored, as in FileHelper::IsSameFile.
    EXPECT_TRUE(lists.IsAtLocal("some/folder/Play_Shader.assetbundle"));
    EXPECT_FALSE(lists.IsAtLocal("config.assetbundle"));
    EXPECT_TRUE(lists.IsAtBoth("config.assetbundle"));
    // Neither list spells out this name, which is built from the device's own bundle root. It
    // still has to count as shipped in both.
    EXPECT_TRUE(lists.IsAtBoth(PlatformHelper::GetBundleRootPath() + ".assetbundle"));
    EXPECT_FALSE(lists.IsAtBoth("local.assetbundle"));
    // A name from the local list is enough here; theme_7.assetbundle is in neither list and so is
    // not found.
    EXPECT_TRUE(lists.IsAtStreamAsset("local.assetbundle"));
    EXPECT_FALSE(lists.IsAtStreamAsset("theme_7.assetbundle"));
    StreamAssetHelper::ResetForTests();
}

// --- ServerConfig -------------------------------------------------------------------

TEST_F(PlatformTest, ServerConfigReadsOrFallsBack) {
    using Halcyra::Configs::ServerConfig;
    EXPECT_EQ(ServerConfig::GetDefault(), std::nullopt);  // missing
    LoadBundle("local.assetbundle",
               {{"assets/builds/local/server_config.json",
                 R"({"DownloadServerPath":"https://content.velmora-games.com/b","Other":1})"},
                {"assets/builds/local/broken.json", "{\"DownloadServerPath\": "},
                {"assets/builds/local/wrong_type.json", R"({"DownloadServerPath": 5})"},
                {"assets/builds/local/empty.json", "{}"}});
    // The unknown member "Other" in the JSON is ignored and does not make the read fail.
    const auto config = ServerConfig::GetDefault();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->DownloadServerPath, "https://content.velmora-games.com/b");
    // Cut-off JSON and a member of the wrong type both give nullopt, so a caller never receives a
    // half-filled config.
    EXPECT_EQ(ServerConfig::Get("broken.json"), std::nullopt);
    EXPECT_EQ(ServerConfig::Get("wrong_type.json"), std::nullopt);
    ASSERT_TRUE(ServerConfig::Get("empty.json"));  // missing members keep their defaults
    EXPECT_EQ(ServerConfig::Get("empty.json")->DownloadServerPath, "");
}

TEST_F(PlatformTest, ServerConfigSettingInTheDataFolderComesFirst) {
    using Halcyra::Configs::ServerConfig;
    // The shipped server is empty on purpose: an empty result below means the shipped config
    // answered, and any other value came from the setting.
    LoadBundle("local.assetbundle",
               {{"assets/builds/local/server_config.json", R"({"DownloadServerPath":""})"}});
    const auto setting = engine::Paths::DataFolder() / "server_config.json";
    struct Case {
        const char* file;  // nullptr: no setting
        const char* server;
    };
    // The rows run in order on one file, each replacing what the row before left. GetDefault has
    // to look at the setting on every call, or the third row would still return the second row's
    // server.
    const Case cases[] = {
        {nullptr, ""},
        {R"({"DownloadServerPath":"https://cdn.velmora-games.com/b"})",
         "https://cdn.velmora-games.com/b"},
        {"{broken", ""},  // logged; the shipped config answers
    };
    for (const Case& c : cases) {
        if (c.file) {
            ASSERT_TRUE(engine::Files::WriteText(setting, c.file));
        } else {
            engine::Files::Delete(setting);
        }
        const auto config = ServerConfig::GetDefault();
        ASSERT_TRUE(config) << (c.file ? c.file : "none");
        EXPECT_EQ(config->DownloadServerPath, c.server) << (c.file ? c.file : "none");
    }
    // Removes the broken setting left by the last row, so it cannot affect a later read of the
    // default config.
    engine::Files::Delete(setting);
}

}  // namespace
