// Download jobs, the update pass and on-demand fetches against a download
// service on 127.0.0.1, with retry waits on the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bundle_test_support.h"
#include "engine/assets/resources.h"
#include "engine/base/version.h"
#include "framework/assets/loader_helper.h"
#include "framework/core/analytics_helper.h"
#include "services/firebase/test_support.h"

namespace {

using namespace bundle_test;
using Halcyra::Helpers::LoaderHelper;

// Opens the file directly instead of asking the loaded bundles as Greeting does, so it shows what
// is on disk. A file that does not open and a bundle without the asset give different texts.
std::string GreetingIn(const fs::path& file) {
    const auto bundle = engine::AssetBundle::Open(file, "probe.assetbundle");
    if (!bundle) return "<does not open>";
    const auto text = bundle->Load<engine::TextAsset>("greeting.txt");
    return text ? std::string(text->Text()) : "<none>";
}

// Runs a routine to its end and then sets *done.
engine::Routine Then(engine::Routine routine, bool* done) {
    // The routine is a by-value parameter and so lives in this coroutine's frame until it ends.
    // `done` is a bare pointer: the caller's bool has to outlive the routine.
    co_await routine;
    *done = true;
}

class DownloadTest : public ServiceTest {
protected:
    // One manifest row: name, comma, MD5 of the bundle's bytes, newline. The bytes passed must be
    // the very string that is published or shipped, or the hash will not match.
    std::string ManifestLine(const std::string& name, const std::string& bytes) {
        return name + "," + Md5(bytes) + "\n";
    }
};

// Each row plans one bad reply, after which the service answers Good. The job therefore fails
// once, waits, and installs on its second request; the row checks the files during the wait, then
// the result, then what the second request reported about the failure.
TEST_F(DownloadTest, EachFailureIsReportedWithTheNextRequestAndNeverReachesTheInstalledCopy) {
    struct Row {
        const char* what;
        Reply reply;
        bool manifest;
        const char* pp;
        std::string tag;  // the next request's "___tag", decoded; "" = the transfer's own text
    };
    // The fourth column is the progress the retry reports in "___pp". Failures before a file
    // transfer report "0". The cut-short file delivers 500 of 1000 bytes, so "0.5". Files that
    // arrive whole and are then rejected report "1".
    const std::vector<Row> rows = {
        {"refused", Reply::Refuse, false, "0", "connect error"},
        {"empty body", Reply::Empty, false, "0", "connect error"},
        {"[]", Reply::Array, false, "0", "shield user"},
        {"empty Url", Reply::EmptyUrl, false, "0", "shield user"},
        {"file Url", Reply::FileUrl, false, "0", "not a valid address"},
        {"plain http Url", Reply::PlainHttp, false, "0", "refused address"},
        {"cut-short file", Reply::CutShort, false, "0.5", ""},
        {"wrong MD5", Reply::WrongBytes, false, "1", "decompress error"},
        {"manifest not a zip", Reply::NotZip, true, "1", "decompress error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string name =
            row.manifest ? std::string(AssetbundleHelper::kManifestName) : "config.assetbundle";
        const std::string shipped = GreetingBundle("shipped");
        const std::string old_copy = GreetingBundle("old");
        const std::string published = row.manifest
                                          ? ManifestBundle("config.assetbundle," + Md5(shipped))
                                          : GreetingBundle("new");
        // The shipped, installed and published bundles all differ, so a check below can tell which
        // one it is looking at.
        engine::Files::WriteText(Shipped() / name, shipped);
        engine::Files::WriteText(DownloadFolder() / name, old_copy);
        service_.Publish(name, published);
        service_.Plan(name, {row.reply});

        const auto job = AssetbundleHelper::MakeJob(name, row.manifest ? "" : Md5(published));
        ASSERT_TRUE(job);
        job->keep_loaded = row.manifest;
        // The call list and the span times keep growing over all rows, so each row remembers where
        // its own entries begin.
        const std::size_t calls_before = service_.Calls().size();
        const std::size_t stops_before = stops_.size();
        const std::size_t starts_before = starts_.size();
        host_->StartRoutine(AssetbundleHelper::DownloadFromAzure(job));

        // retry_number reaches 1 when the first failure has been handled, and the job is then in
        // its wait. At this moment the old copy must be untouched and the temporary file gone.
        ASSERT_TRUE(RunUntil([&] { return job->retry_number == 1; }));
        EXPECT_EQ(ReadBytes(job->dest_path), old_copy);
        EXPECT_FALSE(fs::exists(job->temp_path));
        EXPECT_EQ(GreetingIn(Shipped() / name), "shipped");
        EXPECT_FALSE(job->installed);

        // Also waiting for the client to fall idle records the last stop and lets the next row
        // start with no transfer running.
        ASSERT_TRUE(RunUntil([&] { return job->installed && !client_->RunningCount(); }));
        EXPECT_EQ(ReadBytes(job->dest_path), published);
        EXPECT_FALSE(fs::exists(job->temp_path));
        // Success neither raises nor clears the count.
        EXPECT_EQ(job->retry_number, 1);

        const auto calls = service_.Calls();
        // Two service requests per row, the failed one and its retry. A file transfer goes to
        // another path and is not counted here.
        ASSERT_EQ(calls.size(), calls_before + 2);
        const ServiceCall& first = calls[calls_before];
        const ServiceCall& retry = calls[calls_before + 1];
        EXPECT_EQ(first.path, std::string(engine::kEngineVersion) + "/" +
                                  AssetbundleHelper::BundleRoot() + "/" + name);
        EXPECT_EQ(first.pp, "0");
        EXPECT_EQ(first.tag, "");
        EXPECT_EQ(retry.pp, row.pp);
        if (row.tag.empty()) {
            EXPECT_FALSE(retry.tag.empty());
        } else {
            // Only the beginning is compared, so a tag may carry further detail after the expected
            // text. The full tag is printed on failure.
            EXPECT_EQ(retry.tag.substr(0, row.tag.size()), row.tag) << retry.tag;
        }
        EXPECT_EQ(retry.pid, Halcyra::Helpers::AnalyticsHelper::GetDataHashCode());
        EXPECT_EQ(retry.sv, "1");
        // The first wait: 13 s of game time from the failure to the next request.
        ASSERT_GT(stops_.size(), stops_before);
        ASSERT_GT(starts_.size(), starts_before + 1);
        // Index starts_before is this row's first request and starts_before + 1 its retry. In the
        // first row that is starts_[1] - stops_[0]. Time moves in frames of 0.25 s, so the
        // tolerance of 0.3 allows for one frame.
        EXPECT_NEAR(starts_[starts_before + 1] - stops_[stops_before], 13.0f, 0.3f);

        // The next row uses the same names again and must not meet a bundle this row left loaded.
        engine::Bundles().UnloadAll(false);
    }
}

TEST_F(DownloadTest, EveryFurtherFailureWaitsLonger) {
    const std::string published = GreetingBundle("new");
    service_.Publish("config.assetbundle", published);
    // Two kinds of failure are mixed to show that the wait depends on the number of failures and
    // not on their cause.
    service_.Plan("config.assetbundle", {Reply::Refuse, Reply::Array, Reply::Refuse});
    const auto job = AssetbundleHelper::MakeJob("config.assetbundle", Md5(published));
    host_->StartRoutine(AssetbundleHelper::DownloadFromAzure(job));
    ASSERT_TRUE(RunUntil([&] { return job->installed; }));
    EXPECT_EQ(job->retry_number, 3);
    // Three failed requests give three busy spans. The fourth covers both the good reply and the
    // file that follows it, so there are four stops and three waits between them.
    ASSERT_EQ(stops_.size(), 4u);
    const std::vector<float> expected = {13, 15, 21};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(starts_[i + 1] - stops_[i], expected[i], 0.3f) << i;
    }
    const auto calls = service_.Calls();
    ASSERT_EQ(calls.size(), 4u);
    // Each request reports the failure just before it: calls[2] follows the "[]" reply, calls[3]
    // the second HTTP 500.
    EXPECT_EQ(calls[2].tag, "shield user");
    EXPECT_EQ(calls[3].tag, "connect error");
}

TEST_F(DownloadTest, ARetryCountAtTheTopNeitherWrapsNorWaitsLongerThanFiveMinutes) {
    const std::string published = GreetingBundle("new");
    service_.Publish("config.assetbundle", published);
    service_.Plan("config.assetbundle", {Reply::Refuse});
    const auto job = AssetbundleHelper::MakeJob("config.assetbundle", Md5(published));
    // Adding one to INT_MAX would overflow a signed int, which is undefined behaviour, so the
    // failure below has to leave the count as it is.
    job->retry_number = INT_MAX;
    host_->StartRoutine(AssetbundleHelper::DownloadFromAzure(job));
    // 2000 frames are 500 s of game time: enough for the 300 s wait, which takes 1200 frames,
    // while a much longer wait would make this fail.
    ASSERT_TRUE(RunUntil([&] { return job->installed; }, 2000));
    EXPECT_EQ(job->retry_number, INT_MAX);
    ASSERT_EQ(stops_.size(), 2u);
    EXPECT_NEAR(starts_[1] - stops_[0], 300.0f, 0.3f);
}

// The device ships config, common, sounds and local; the shipped manifest
// lists them.
class UpdatePassTest : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        // Replaces the lists written by the base class, adding sounds. The local bundle stays in
        // its own list, which the update pass has to respect.
        WriteLists("local.assetbundle\n",
                   "asset_bundles.assetbundle\nconfig.assetbundle\ncommon.assetbundle\n"
                   "sounds.assetbundle\n");
        std::string table;
        for (const char* name : {"config.assetbundle", "common.assetbundle", "sounds.assetbundle",
                                 "local.assetbundle"}) {
            // The bytes are kept so that a test can publish a manifest row with exactly the
            // shipped hash. Building the bundle a second time might give other bytes.
            shipped_[name] = GreetingBundle(std::string("shipped ") + name);
            engine::Files::WriteText(Shipped() / name, shipped_[name]);
            table += ManifestLine(name, shipped_[name]);
        }
        ShipManifest(table);
    }

    // Runs one update pass to its end. False means the frames ran out first.
    bool RunPass() {
        bool done = false;
        host_->StartRoutine(Then(AssetbundleHelper::DownloadAssetbundles(), &done));
        return RunUntil([&] { return done; });
    }

    std::map<std::string, std::string> shipped_;
};

TEST_F(UpdatePassTest, FetchesOnlyChangedBundlesThatAreOnTheDeviceOneAtATime) {
    // A downloaded copy that the compatibility table accepts for the remote build.
    const std::string play_copy = GreetingBundle("play, older bytes");
    const std::string play_remote = GreetingBundle("play, newer bytes");
    engine::Files::WriteText(DownloadFolder() / "play.assetbundle", play_copy);
    engine::Files::WriteText(Shipped() / "resources" / (AssetbundleHelper::BundleRoot() + ".txt"),
                             "play.assetbundle," + Md5(play_copy) + "," + Md5(play_remote) + "\n");
    // This test does not go through StartInitialized, which reads the table at start-up, so it
    // reads the table itself once the file is written.
    AssetbundleHelper::ReadMD5Table();

    const std::string config_new = GreetingBundle("config, new");
    const std::string sounds_new = GreetingBundle("sounds, new");
    service_.Publish("config.assetbundle", config_new);
    service_.Publish("sounds.assetbundle", sounds_new);
    PublishManifest(ManifestLine("config.assetbundle", config_new) +                      // changed
                    ManifestLine("common.assetbundle", shipped_["common.assetbundle"]) +  // same
                    ManifestLine("local.assetbundle", GreetingBundle("x")) +  // local-only
                    ManifestLine("theme.assetbundle", GreetingBundle("t")) +  // not on the device
                    ManifestLine("play.assetbundle", play_remote) +           // accepted pair
                    ManifestLine("sounds.assetbundle", sounds_new));          // changed
    // The highest number of transfers seen after any frame. A value of 1 at the end shows that the
    // two changed bundles were not fetched side by side.
    std::size_t most_running = 0;
    bool done = false;
    host_->StartRoutine(Then(AssetbundleHelper::DownloadAssetbundles(), &done));
    ASSERT_TRUE(RunUntil([&] {
        most_running = std::max(most_running, client_->RunningCount());
        return done;
    }));

    // The manifest comes first, then the changed bundles in the order of its rows. The other four
    // rows cause no request.
    EXPECT_EQ(service_.Asked(),
              (std::vector<std::string>{"asset_bundles.assetbundle", "config.assetbundle",
                                        "sounds.assetbundle"}));
    EXPECT_EQ(most_running, 1u);
    EXPECT_EQ(ReadBytes(DownloadFolder() / "config.assetbundle"), config_new);
    EXPECT_EQ(ReadBytes(DownloadFolder() / "sounds.assetbundle"), sounds_new);
    EXPECT_EQ(ReadBytes(DownloadFolder() / "play.assetbundle"), play_copy);
    EXPECT_FALSE(fs::exists(DownloadFolder() / "local.assetbundle"));
    EXPECT_FALSE(fs::exists(DownloadFolder() / "theme.assetbundle"));
    ASSERT_TRUE(AssetbundleHelper::remote_hash_assetbundles);
    // The whole remote manifest is kept, including rows the pass skipped, and the manifest bundle
    // itself does not stay loaded.
    EXPECT_EQ(AssetbundleHelper::remote_hash_assetbundles->entries.size(), 6u);
    EXPECT_FALSE(AssetbundleHelper::IsAssetBundleInMemory("asset_bundles.assetbundle"));

    // A second pass finds everything current and fetches only the manifest.
    ASSERT_TRUE(RunPass());
    // Three requests from the first pass plus one for the manifest.
    EXPECT_EQ(service_.Asked().size(), 4u);
}

TEST_F(UpdatePassTest, AShippedOnlyBundleIsComparedWithTheShippedManifest) {
    struct Case {
        const char* what;
        bool remote_changed;
        bool fetched;
    };
    for (const Case& c : {Case{"same build", false, false}, Case{"new build", true, true}}) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case downloaded, so the shipped copy of common is again the
        // only one on the device.
        fs::remove_all(DownloadFolder());
        const std::string remote =
            c.remote_changed ? GreetingBundle("common, new") : shipped_["common.assetbundle"];
        service_.Publish("common.assetbundle", remote);
        PublishManifest(ManifestLine("common.assetbundle", remote));
        const std::size_t before = service_.Asked().size();
        ASSERT_TRUE(RunPass());
        const auto asked = service_.Asked();
        // Only requests made after `before` are counted, because Asked covers both cases.
        EXPECT_EQ(std::count(asked.begin() + static_cast<long>(before), asked.end(),
                             "common.assetbundle"),
                  c.fetched ? 1 : 0);
        EXPECT_EQ(fs::exists(DownloadFolder() / "common.assetbundle"), c.fetched);
    }
}

TEST_F(UpdatePassTest, OnDemandFetchWaitsForTheRemoteManifestAndFetchesOnlyMissingListedBundles) {
    const std::string theme = GreetingBundle("theme");
    service_.Publish("theme.assetbundle", theme);
    PublishManifest(ManifestLine("theme.assetbundle", theme) +
                    ManifestLine("config.assetbundle", shipped_["config.assetbundle"]));
    bool ready = false;
    // One name for each outcome: listed and missing, not in the manifest, already on the device,
    // and one that contains a path. Only the first is fetched, yet the routine still ends, so the
    // other three do not hold it up.
    const std::vector<std::string> wanted = {"theme.assetbundle", "unlisted.assetbundle",
                                             "config.assetbundle", "../bad.assetbundle"};
    host_->StartRoutine(Then(AssetbundleHelper::ReadyAssetBundle(wanted), &ready));
    // 120 frames pass without a remote manifest, and the routine neither ends nor sends anything.
    Frames(30);
    EXPECT_FALSE(ready);
    EXPECT_TRUE(service_.Asked().empty());

    bool pass_done = false;
    host_->StartRoutine(Then(AssetbundleHelper::DownloadAssetbundles(), &pass_done));
    // The pass skips theme because it is not on the device, so the single request for it comes
    // from the waiting on-demand routine.
    ASSERT_TRUE(RunUntil([&] { return ready && pass_done; }));
    const auto asked = service_.Asked();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "theme.assetbundle"), 1);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "unlisted.assetbundle"), 0);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "config.assetbundle"), 0);
    EXPECT_EQ(ReadBytes(DownloadFolder() / "theme.assetbundle"), theme);
    // Loading stays with the caller.
    EXPECT_FALSE(AssetbundleHelper::IsAssetBundleInMemory("theme.assetbundle"));
}

TEST_F(UpdatePassTest, AnOnDemandRequestAwaitsTheJobAlreadyFetchingTheBundle) {
    const std::string theme = GreetingBundle("theme");
    service_.Publish("theme.assetbundle", theme);
    service_.Plan("theme.assetbundle", {Reply::Refuse});
    // Set by hand so that the on-demand request finds a remote manifest at once and no update pass
    // is needed.
    AssetbundleHelper::remote_hash_assetbundles = BundleHashes{{{"theme.assetbundle", Md5(theme)}}};
    const auto job = AssetbundleHelper::MakeJob("theme.assetbundle", Md5(theme));
    host_->StartRoutine(AssetbundleHelper::DownloadFromAzure(job));
    // The server has seen the request and the refusal is back. The job now sits in its retry wait
    // with no transfer running, and still has to count as in flight.
    ASSERT_TRUE(RunUntil([&] { return !service_.Asked().empty() && !client_->RunningCount(); }));
    EXPECT_TRUE(AssetbundleHelper::IsJobInFlight(job->string_bundle));

    bool ready = false;
    const std::vector<std::string> wanted = {"theme.assetbundle"};
    host_->StartRoutine(Then(AssetbundleHelper::ReadyAssetBundle(wanted), &ready));
    ASSERT_TRUE(RunUntil([&] { return ready; }));
    EXPECT_TRUE(job->installed);
    // One refused request and its retry. A third entry would mean that the on-demand routine had
    // started a job of its own.
    EXPECT_EQ(service_.Asked(),
              (std::vector<std::string>{"theme.assetbundle", "theme.assetbundle"}));
    EXPECT_FALSE(AssetbundleHelper::IsJobInFlight(job->string_bundle));
}

TEST_F(UpdatePassTest, AChangedConfigIsServedAndReadWhileAnAssetFromTheOldCopyStaysValid) {
    const std::string name = "config.assetbundle";
    // No frame runs before the asset is asked for: the load is finished by the time StartRoutine
    // returns.
    host_->StartRoutine(AssetbundleHelper::LoadingBundle(name));
    const auto old_text = LoaderHelper::GetAsset<engine::TextAsset>("greeting.txt");
    ASSERT_TRUE(old_text);
    EXPECT_EQ(old_text->Text(), "shipped config.assetbundle");

    const std::string changed = GreetingBundle("refreshed config");
    service_.Publish(name, changed);
    PublishManifest(ManifestLine(name, changed));
    ASSERT_TRUE(RunPass());

    EXPECT_EQ(ReadBytes(DownloadFolder() / name), changed);
    EXPECT_TRUE(AssetbundleHelper::IsAssetBundleInMemory(name));
    EXPECT_EQ(Greeting(), "refreshed config");
    // old_text is still held here, so replacing the loaded bundle must not destroy the asset or
    // change its text.
    EXPECT_EQ(old_text->Text(), "shipped config.assetbundle");
    EXPECT_FALSE(old_text->IsDestroyed());

    // After a restart the downloaded copy is the one that loads.
    engine::Bundles().UnloadAll(false);
    engine::FreeUnreferencedAssets();
    host_->StartRoutine(AssetbundleHelper::LoadingBundle(name));
    EXPECT_EQ(Greeting(), "refreshed config");
}

// The pass gives up before its first request and leaves the remote manifest unset, not empty.
TEST_F(UpdatePassTest, AShippedManifestThatDoesNotOpenEndsThePass) {
    engine::Files::WriteText(Shipped() / AssetbundleHelper::kManifestName, "broken");
    ASSERT_TRUE(RunPass());
    EXPECT_TRUE(service_.Asked().empty());
    EXPECT_FALSE(AssetbundleHelper::remote_hash_assetbundles);
}

// Built on BundleTest directly, so no server_config.json is written and no web client is set.
class NoServerTest : public BundleTest {};

TEST_F(NoServerTest, ThePassLogsOnceAndOnDemandFetchesEndAtOnce) {
    firebase_test::LogCapture log;
    for (int pass = 0; pass < 2; ++pass) {
        bool done = false;
        host_->StartRoutine(Then(AssetbundleHelper::DownloadAssetbundles(), &done));
        // No frame is run, so the pass has to finish inside StartRoutine.
        EXPECT_TRUE(done);
    }
    EXPECT_EQ(log.Containing("no download server is configured").size(), 1u);
    // Set but empty is what matters: a request made on demand waits while the remote manifest is
    // unset, whereas an empty one lets it end at once because nothing is listed.
    ASSERT_TRUE(AssetbundleHelper::remote_hash_assetbundles);
    EXPECT_TRUE(AssetbundleHelper::remote_hash_assetbundles->empty());

    bool ready = false;
    const std::vector<std::string> wanted = {"theme.assetbundle"};
    host_->StartRoutine(Then(AssetbundleHelper::ReadyAssetBundle(wanted), &ready));
    EXPECT_TRUE(ready);
}

TEST_F(NoServerTest, StartUpReadsTheCompatibilityTableNamedAfterTheRoot) {
    // Two made-up hashes of 32 characters, the length of an MD5 in hex.
    const std::string pair = std::string(32, 'a') + "," + std::string(32, 'b');
    engine::Files::WriteText(Shipped() / "resources" / (AssetbundleHelper::BundleRoot() + ".txt"),
                             "config.assetbundle," + pair + "\n");
    engine::FreeUnreferencedAssets();
    bool done = false;
    host_->StartRoutine(Then(AssetbundleHelper::StartInitialized(), &done));
    EXPECT_TRUE(done);
    ASSERT_EQ(AssetbundleHelper::asset_bundles_md5.size(), 1u);
    // A table row holds the hash of the copy on the device first and the remote hash second, while
    // CompareMD5 is called here the other way round: the remote 'b' value, then the local 'a'
    // value.
    EXPECT_TRUE(AssetbundleHelper::CompareMD5("config.assetbundle", std::string(32, 'b'),
                                              std::string(32, 'a')));
}

}  // namespace
