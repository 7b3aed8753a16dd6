// The text formats and small rules of the bundle refresh: the compatibility
// table, the manifest, MD5 comparison, the retry wait, the reply body and
// the service address.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/base/version.h"
#include "services/bundles/assetbundle_helper.h"
#include "services/firebase/test_support.h"

namespace {

// An MD5 is 128 bits, which is 32 hex digits, so these pass the format check. They are lower case,
// the form in which the parsers store hashes.
const std::string kA(32, 'a');
const std::string kB(32, 'b');
const std::string kC(32, 'c');

// The bad names each break the rule in one place: upper case, an empty stem, text after the
// suffix, a path separator, a blank, or no suffix. The path cases matter because a name accepted
// here may be used to build a file path.
TEST(BundleNames, OnlyLowerCaseLettersDigitsAndUnderscoreBeforeTheSuffix) {
    struct Case {
        const char* name;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"config.assetbundle", true},
        {"poker_fronts_001.assetbundle", true},
        {"Config.assetbundle", false},
        {".assetbundle", false},
        {"config.assetbundle.tmp", false},
        {"../config.assetbundle", false},
        {"root/config.assetbundle", false},
        {"con fig.assetbundle", false},
        {"config", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AssetbundleHelper::IsBundleName(c.name), c.accepted) << c.name;
    }
}

TEST(CompatibilityTable, ParsesLinesAndKeepsTheFirstOfARepeatedName) {
    firebase_test::LogCapture log;
    // Seven lines give two entries. The two-field line and the one with a short hash are dropped,
    // while the blanks around a field and the fourth field of the theme line are tolerated. For
    // config the first line wins, so neither later line may replace its pair of hashes.
    const std::string text = "config.assetbundle," + kA + ",  " + kB + "  \r\n" +  // CRLF, padded
                             "common.assetbundle," + kA + "\n" +                   // two fields
                             "config.assetbundle," + kC + "," + kC + "\n" +        // repeated
                             "config.assetbundle," + kC + "," + kA + "\n" +        // repeated again
                             "theme.assetbundle," + std::string(32, 'A') + "," + kC + ",extra\n" +
                             "bad.assetbundle,1234," + kC + "\n" +  // not an MD5
                             "\n";
    const auto table = AssetbundleHelper::ParseMD5Table(text);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("config.assetbundle").lower_md5, kA);
    EXPECT_EQ(table.at("config.assetbundle").newer_md5, kB);
    EXPECT_EQ(table.at("theme.assetbundle").lower_md5, kA);  // lower-cased
    EXPECT_EQ(table.at("theme.assetbundle").newer_md5, kC);
    // The name is repeated twice but reported once, so a table full of repeats does not flood the
    // log.
    EXPECT_EQ(log.Containing("AssetBundleMD5: config.assetbundle already exists, please check "
                             "the MD5 file.",
                             engine::LogLevel::Error)
                  .size(),
              1u);
}

TEST(Manifest, ReadsNameAndMd5LinesAndSkipsTheRest) {
    struct Case {
        std::string line;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"config.assetbundle," + kA, true},
        {"config.assetbundle," + kA + "\r", true},   // CRLF files
        {"config.assetbundle," + kA + "  ", true},   // trailing blanks
        {"config.assetbundle " + kA, false},         // no comma
        {"config.assetbundle," + kA + ",x", false},  // three fields
        {"../config.assetbundle," + kA, false},      // a name that leaves its folder
        {"Config.assetbundle," + kA, false},
        {"config.assetbundle,abc", false},                      // not 32 hex digits
        {"config.assetbundle," + std::string(32, 'g'), false},  // not hex
        {"", false},
    };
    // Each line is parsed as a manifest of its own, so the entry count is 1 or 0 and tells
    // directly whether that line was kept.
    for (const Case& c : cases) {
        const BundleHashes hashes = AssetbundleHelper::ParseManifest(c.line);
        ASSERT_EQ(hashes.entries.size(), c.kept ? 1u : 0u) << c.line;
        // The size assertion above guarantees an entry here, which makes it sound to dereference
        // what Find returns.
        if (c.kept) {
            EXPECT_EQ(*hashes.Find("config.assetbundle"), kA) << c.line;
        }
    }
}

TEST(Manifest, KeepsLineOrderTheFirstOfARepeatedNameAndLowerCases) {
    // The names are deliberately out of alphabetical order: b must stay ahead of a, which a sorted
    // container would not give. The third line offers another hash for b, and the first one,
    // stored in lower case, has to remain.
    const std::string text = "b.assetbundle," + std::string(32, 'B') + "\n" + "a.assetbundle," +
                             kA + "\n" + "b.assetbundle," + kC + "\n";
    const BundleHashes hashes = AssetbundleHelper::ParseManifest(text);
    ASSERT_EQ(hashes.entries.size(), 2u);
    EXPECT_EQ(hashes.entries[0], (std::pair<std::string, std::string>{"b.assetbundle", kB}));
    EXPECT_EQ(hashes.entries[1].first, "a.assetbundle");
}

TEST(CompareMD5, EqualIgnoringCaseOrAListedPair) {
    AssetbundleHelper::ResetForTests();
    // The pair reads as local hash first, then remote. With it, remote kB against local kA counts
    // as the same file although the hashes differ. The rule works in that direction only and for
    // this bundle only.
    AssetbundleHelper::asset_bundles_md5["config.assetbundle"] = {kA, kB};
    struct Case {
        const char* bundle;
        std::string remote;
        std::string local;
        bool same;
    };
    const std::vector<Case> cases = {
        {"config.assetbundle", kC, kC, true},
        {"config.assetbundle", std::string(32, 'C'), kC, true},
        {"config.assetbundle", kB, kA, true},                    // the listed pair
        {"config.assetbundle", std::string(32, 'B'), kA, true},  // pair, other case
        {"config.assetbundle", kA, kB, false},                   // the pair reversed
        {"config.assetbundle", kB, kC, false},
        {"common.assetbundle", kB, kA, false},  // the pair is for another bundle
        {"config.assetbundle", kB, "", false},  // no local copy
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AssetbundleHelper::CompareMD5(c.bundle, c.remote, c.local), c.same)
            << c.bundle << " " << c.remote << " " << c.local;
    }
    // The table is a static member, so the pair is cleared to keep it from affecting tests that
    // run later in the same process.
    AssetbundleHelper::ResetForTests();
}

// The wait is 3^n + 12 seconds: 3^0 + 12 = 13 for none, 3^5 + 12 = 255 for five, and 3^6 + 12 =
// 741 for six, which is cut to 300. Negative counts are treated as zero, and INT_MAX must reach
// the cap without overflowing.
TEST(RetryWait, GrowsAsThreeToTheFailuresPlusTwelveUpToFiveMinutes) {
    const std::vector<std::pair<int, float>> cases = {
        {0, 13},  {1, 15},  {2, 21},   {3, 39},        {4, 93},  {5, 255},
        {6, 300}, {7, 300}, {40, 300}, {INT_MAX, 300}, {-1, 13}, {INT_MIN, 13},
    };
    for (const auto& [failures, seconds] : cases) {
        EXPECT_EQ(AssetbundleHelper::GetWaitSeconds(failures), seconds) << failures;
        // The awaitable form has to carry the same number, so that a routine waits as long as the
        // plain function says.
        EXPECT_EQ(AssetbundleHelper::GetWaitForSeconds(failures).seconds, seconds) << failures;
    }
}

// The reply comes from outside and may be anything, including an HTML page or cut-off JSON. Each
// unusable body must give an empty optional and not an exception, and an empty string counts as no
// address.
TEST(ReplyBody, NamesTheFileOnlyThroughANonEmptyStringUrl) {
    struct Case {
        const char* body;
        std::optional<std::string> url;
    };
    const std::vector<Case> cases = {
        {R"({"Url": "https://cdn.example/x"})", "https://cdn.example/x"},
        {R"({"Url": "https://cdn.example/x", "Other": 1})", "https://cdn.example/x"},
        {R"({"Url": ""})", std::nullopt},
        {R"({"url": "https://cdn.example/x"})", std::nullopt},  // the member is "Url"
        {R"({"Url": 5})", std::nullopt},
        {R"({"Url": null})", std::nullopt},
        {"[]", std::nullopt},
        {R"(["https://cdn.example/x"])", std::nullopt},
        {"", std::nullopt},
        {"<html>maintenance</html>", std::nullopt},
        {R"({"Url": "https://cdn.example/x")", std::nullopt},  // cut short
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AssetbundleHelper::ReadReplyUrl(c.body), c.url) << c.body;
    }
}

TEST(ServiceUrl, JoinsServerEngineVersionAndBundlePath) {
    // The version is taken from the engine constant, so an engine update does not break the
    // expected addresses.
    const std::string version(engine::kEngineVersion);
    struct Case {
        const char* server;
        const char* bundle;
        std::string url;
    };
    // Exactly one slash joins the parts however many were supplied. In the third case two trailing
    // slashes on the server and a leading one on the bundle path still give the same address as
    // the first.
    const std::vector<Case> cases = {
        {"https://h.example/b", "root/config.assetbundle",
         "https://h.example/b/" + version + "/root/config.assetbundle"},
        {"https://h.example/b/", "root/config.assetbundle",
         "https://h.example/b/" + version + "/root/config.assetbundle"},
        {"https://h.example/b//", "/root/config.assetbundle",
         "https://h.example/b/" + version + "/root/config.assetbundle"},
    };
    for (const Case& c : cases) EXPECT_EQ(AssetbundleHelper::ServiceUrl(c.server, c.bundle), c.url);
}

}  // namespace
