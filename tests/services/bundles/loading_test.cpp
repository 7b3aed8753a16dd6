// Which copy of a bundle loads, loading once, the on-demand poll, and raw
// reads, over scratch data and shipped folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle_test_support.h"
#include "framework/assets/loader_helper.h"
#include "services/firebase/test_support.h"

namespace {

using namespace bundle_test;
using Halcyra::Helpers::LoaderHelper;

class LoadingTest : public BundleTest {};

// The greeting inside the bundle tells the copies apart, so what Greeting() answers shows which
// file was opened. Two rules meet here: a downloaded copy wins when it opens as a zip, and a name
// on the local-only list ignores the download altogether.
TEST_F(LoadingTest, SourceFollowsTheLocalOnlyListAndTheCopiesPresent) {
    enum class Copy { None, Zip, NotZip };
    struct Case {
        const char* what;
        bool local_only;
        bool listed;  // on a shipped list
        Copy downloaded;
        bool shipped;
        const char* loads;  // the greeting, or "<none>"
    };
    const std::vector<Case> cases = {
        {"downloaded wins", false, true, Copy::Zip, true, "downloaded"},
        {"downloaded, shipped file absent", false, true, Copy::Zip, false, "downloaded"},
        {"shipped only", false, true, Copy::None, true, "shipped"},
        {"local-only ignores the download", true, true, Copy::Zip, true, "shipped"},
        {"downloaded copy not a zip", false, true, Copy::NotZip, true, "shipped"},
        {"downloaded only, on no list", false, false, Copy::Zip, false, "downloaded"},
        {"in neither place", false, false, Copy::None, true, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so memory and both folders are cleared before each. A theme
        // bundle left loaded would satisfy the next load without a look at the disk, and a file
        // left behind would make "shipped file absent" pass or fail for the wrong reason.
        engine::Bundles().UnloadAll(false);
        engine::FreeUnreferencedAssets();
        fs::remove_all(DownloadFolder());
        fs::remove(Shipped() / "theme.assetbundle");
        const std::string listed = c.listed ? "theme.assetbundle\n" : "";
        // The first argument is the local-only list and the second the other shipped list, so a
        // listed name goes on exactly one of them. An unlisted case writes both empty, which is
        // why "in neither place" loads nothing although its file lies in the shipped folder.
        WriteLists(c.local_only ? listed : "", c.local_only ? "" : listed);
        if (c.shipped) {
            engine::Files::WriteText(Shipped() / "theme.assetbundle", GreetingBundle("shipped"));
        }
        if (c.downloaded == Copy::Zip) {
            engine::Files::WriteText(DownloadFolder() / "theme.assetbundle",
                                     GreetingBundle("downloaded"));
        } else if (c.downloaded == Copy::NotZip) {
            engine::Files::WriteText(DownloadFolder() / "theme.assetbundle", "not a zip");
        }
        // The capture starts after the setup, so the count below covers only messages from this
        // load.
        firebase_test::LogCapture log;
        const std::string name = "theme.assetbundle";
        // No frames are run after this call, so the load has to finish inside StartRoutine when a
        // copy is already on disk.
        host_->StartRoutine(AssetbundleHelper::LoadingBundle(name));
        EXPECT_EQ(Greeting(), c.loads);
        EXPECT_EQ(AssetbundleHelper::IsAssetBundleInMemory(name), std::string(c.loads) != "<none>");
        // Falling back to the shipped copy still logs one error, so a damaged download does not go
        // unnoticed behind a correct greeting.
        if (c.downloaded == Copy::NotZip) {
            EXPECT_EQ(log.Containing("the shipped copy is used", engine::LogLevel::Error).size(),
                      1u);
        }
    }
}

TEST_F(LoadingTest, LoadsOnceAndMatchesLoadedNamesExactly) {
    engine::Files::WriteText(Shipped() / "config.assetbundle", GreetingBundle("first"));
    const std::string name = "config.assetbundle";
    host_->StartRoutine(AssetbundleHelper::LoadingBundle(name));
    // The new file goes where a download is preferred over the shipped copy. A second real load
    // would therefore answer "second" or leave two bundles in memory; one bundle and "first" show
    // that the repeated call did nothing.
    engine::Files::WriteText(DownloadFolder() / "config.assetbundle", GreetingBundle("second"));
    host_->StartRoutine(AssetbundleHelper::LoadingBundle(name));
    EXPECT_EQ(engine::Bundles().Loaded().size(), 1u);
    EXPECT_EQ(Greeting(), "first");

    EXPECT_TRUE(AssetbundleHelper::IsAssetBundleInMemory("config.assetbundle"));
    // Names are matched by exact text: another case or a full path to the same file counts as a
    // different, unloaded bundle.
    EXPECT_FALSE(AssetbundleHelper::IsAssetBundleInMemory("Config.assetbundle"));
    EXPECT_FALSE(AssetbundleHelper::IsAssetBundleInMemory(AssetbundleHelper::BundleRoot() +
                                                          "/config.assetbundle"));

    // A name that is not a bundle name never reaches the file system.
    const std::string outside = "../data/config.assetbundle";
    // The path points out of the bundle folder. The count of one confirms that nothing was added
    // for it.
    host_->StartRoutine(AssetbundleHelper::LoadingBundle(outside));
    EXPECT_EQ(engine::Bundles().Loaded().size(), 1u);
}

TEST_F(LoadingTest, UnloadsTheNamedBundlesWithOrWithoutTheirAssets) {
    engine::Files::WriteText(Shipped() / "config.assetbundle", GreetingBundle("config"));
    // This bundle has no greeting, so the asset looked up below can only come from the config
    // bundle.
    engine::Files::WriteText(Shipped() / "common.assetbundle",
                             ZipBytes({{"assets/builds/common/other.txt", "other"}}));
    for (const std::string name : {"config.assetbundle", "common.assetbundle"}) {
        host_->StartRoutine(AssetbundleHelper::LoadingBundle(name));
    }
    // The reference is held across the unload, to look at the asset from its holder's side
    // afterwards.
    const auto held = LoaderHelper::GetAsset<engine::TextAsset>("greeting.txt");
    ASSERT_TRUE(held);
    // The second name was never loaded. It must be passed over without disturbing the unload of
    // the first or touching the common bundle.
    const std::vector<std::string> names = {"config.assetbundle", "missing.assetbundle"};
    // Passing true destroys the bundle's assets too. The held pointer stays valid and reports the
    // destruction, so holders must ask IsDestroyed() rather than rely on the pointer being null.
    AssetbundleHelper::UnloadAssetBundles(names, true);
    EXPECT_FALSE(AssetbundleHelper::IsAssetBundleInMemory("config.assetbundle"));
    EXPECT_TRUE(AssetbundleHelper::IsAssetBundleInMemory("common.assetbundle"));
    EXPECT_TRUE(held->IsDestroyed());
    EXPECT_EQ(held->Text(), "config");  // still readable by its holder
}

TEST_F(LoadingTest, WaitingLoadTestsEveryFiveSecondsUntilTheBundleArrives) {
    const std::string name = "theme.assetbundle";
    host_->StartRoutine(AssetbundleHelper::LoadingBundleWithAzure(name));
    // The first test runs at the start and finds nothing, and the file arrives one second in. The
    // next test is due at 5 s: 1 + 3.75 = 4.75 is too early, and the last 0.25 reaches it. A
    // shorter interval would fail the check at 4.75.
    Frames(1);
    engine::Files::WriteText(DownloadFolder() / name, GreetingBundle("arrived"));
    Frames(3.75f);  // 4.75 s in: the second test is still ahead
    EXPECT_FALSE(AssetbundleHelper::IsAssetBundleInMemory(name));
    Frames(0.25f);
    EXPECT_TRUE(AssetbundleHelper::IsAssetBundleInMemory(name));
    EXPECT_EQ(Greeting(), "arrived");
}

// Name and config are taken by value because the coroutine keeps its own copies while it is
// suspended; references to the caller's temporaries could dangle. The flag is a plain pointer, so
// it must outlive the routine. It is set only after the awaited read has ended, with or without
// bytes.
engine::Routine ReadInto(std::string file_name, bool full_path,
                         std::shared_ptr<AssetbundleHelper::DownloadConfig> config, bool* done) {
    if (full_path) {
        co_await AssetbundleHelper::LoadingBytesWithFullPath(file_name, config);
    } else {
        co_await AssetbundleHelper::LoadingBytes(file_name, config);
    }
    *done = true;
}

TEST_F(LoadingTest, ByteReadsPreferTheDataFolderAndStayInsideTheTwoFolders) {
    WriteLists("", "listed.txt\nboth.txt\n");
    engine::Files::WriteText(Data() / "both.txt", "data copy");
    engine::Files::WriteText(Shipped() / "both.txt", "shipped copy");
    engine::Files::WriteText(Shipped() / "listed.txt", "shipped only");
    engine::Files::WriteText(Shipped() / "unlisted.txt", "not on a list");
    engine::Files::WriteText(Data() / "photo.png", "photo");
    // This file really exists, so the cases that name it fail because of where it lies and not
    // because it is missing.
    engine::Files::WriteText(Scratch() / "outside.txt", "outside");
    struct Case {
        std::string path;
        bool full_path;
        // Empty means that the read must end without bytes; it still has to end.
        std::optional<std::string> bytes;
    };
    const std::vector<Case> cases = {
        {"both.txt", false, "data copy"},
        {"listed.txt", false, "shipped only"},
        {"unlisted.txt", false, std::nullopt},  // ships, but no list names it
        {"photo.png", false, "photo"},          // downloaded only
        {"nowhere.txt", false, std::nullopt},
        {"../outside.txt", false, std::nullopt},
        {(Data() / "photo.png").string(), true, "photo"},
        {(Shipped() / "unlisted.txt").string(), true, "not on a list"},
        {(Scratch() / "outside.txt").string(), true, std::nullopt},
        {(Data() / ".." / "outside.txt").string(), true, std::nullopt},
        {(Data() / "missing.png").string(), true, std::nullopt},
        {"file://" + (Data() / "photo.png").string(), true, std::nullopt},  // not https
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto config = std::make_shared<AssetbundleHelper::DownloadConfig>();
        bool done = false;
        host_->StartRoutine(ReadInto(c.path, c.full_path, config, &done));
        // A read may need client polls and frames to finish. Ten rounds of 0.25 s allow 2.5 s,
        // after which the assertion reports a read that never ended instead of hanging the run.
        for (int i = 0; i < 10 && !done; ++i) {
            AssetbundleHelper::Client().Poll();
            Frames(0.25f);
        }
        ASSERT_TRUE(done);
        // A read from disk also leaves a request that reports success, so callers can treat local
        // and remote reads alike. A refused read is recognised by its absent bytes.
        if (c.bytes) {
            ASSERT_TRUE(config->download_bytes);
            EXPECT_EQ(std::string(config->download_bytes->begin(), config->download_bytes->end()),
                      *c.bytes);
            ASSERT_TRUE(config->download_request);
            EXPECT_TRUE(config->download_request->Succeeded());
        } else {
            EXPECT_FALSE(config->download_bytes);
        }
        // Dispose drops both the bytes and the request, and it must also work after a read that
        // produced nothing.
        config->Dispose();
        EXPECT_FALSE(config->download_bytes);
        EXPECT_FALSE(config->download_request);
    }
}

class RawServiceTest : public ServiceTest {};

// The expected reply contains the file name and the 7 from the query, so a path that was rewritten
// or a query that was dropped on the way would change the text.
TEST_F(RawServiceTest, AnAddressWithASchemeIsSentUnchanged) {
    auto config = std::make_shared<AssetbundleHelper::DownloadConfig>();
    bool done = false;
    host_->StartRoutine(ReadInto(service_.Url("/raw/pic.png?q=7"), true, config, &done));
    ASSERT_TRUE(RunUntil([&] { return done; }));
    ASSERT_TRUE(config->download_bytes);
    EXPECT_EQ(std::string(config->download_bytes->begin(), config->download_bytes->end()),
              "raw pic.png?7");
}

}  // namespace
