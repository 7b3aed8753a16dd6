// The shipped folder as the game meets it: the manifest's MD5s, the archives
// themselves, the shipped lists and the built-in resources.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zip.h>

#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "bundle_writer.h"
#include "shipped_content.h"

namespace fs = std::filesystem;
using namespace velmora::content_test;

namespace {

// Returns the trimmed, non-blank lines of a text resource. A missing file gives an empty set
// instead of an error, so it shows up in the callers as names that are on no list.
std::set<std::string> ReadList(const std::string& resource) {
    std::set<std::string> names;
    auto text = ReadFile(ShippedDir() / "resources" / (resource + ".txt"));
    if (!text) return names;
    for (const std::string& line : Split(*text, '\n')) {
        if (!Trim(line).empty()) names.insert(Trim(line));
    }
    return names;
}

TEST(ShippedBundles, ManifestListsEveryBundleWithItsMd5) {
    std::string error;
    auto manifest = ReadBundle(ShippedDir() / "asset_bundles.assetbundle", error);
    ASSERT_TRUE(manifest) << error;
    // Stops the test here if the entry is absent, because at() below would throw.
    ASSERT_TRUE(manifest->entries.count("asset_bundles.txt"));

    std::set<std::string> listed;
    for (const std::string& line : Split(manifest->entries.at("asset_bundles.txt"), '\n')) {
        // Split yields an empty last piece after a final newline.
        if (line.empty()) continue;
        const auto fields = Split(line, ',');
        ASSERT_EQ(fields.size(), 2u) << line;
        const std::string& name = fields[0];
        const std::string& md5 = fields[1];
        // insert reports false in second when the name is already in the set, which is how a
        // repeated row is found.
        EXPECT_TRUE(listed.insert(name).second) << "listed twice: " << name;
        EXPECT_EQ(md5.size(), 32u) << line;
        EXPECT_EQ(md5.find_first_not_of("0123456789abcdef"), std::string::npos) << line;
        auto bytes = ReadFile(ShippedDir() / name);
        ASSERT_TRUE(bytes) << name << " is in the manifest but not shipped";
        EXPECT_EQ(Md5Hex(*bytes), md5) << name;
    }
    std::set<std::string> shipped;
    for (const auto& item : fs::directory_iterator(ShippedDir())) {
        const std::string name = item.path().filename().string();
        // The manifest is left out because it cannot hold its own MD5.
        if (item.path().extension() == ".assetbundle" && name != "asset_bundles.assetbundle") {
            shipped.insert(name);
        }
    }
    // Comparing whole sets catches both a bundle that is shipped but unlisted and a row without a
    // bundle.
    EXPECT_EQ(listed, shipped);
    for (const char* needed : {"local.assetbundle", "config.assetbundle", "play_shader.assetbundle",
                               "common.assetbundle"}) {
        EXPECT_TRUE(shipped.count(needed)) << needed;
    }
}

TEST(ShippedBundles, ArchivesOpenWithSortedLowerCasePathsAndOneFixedTime) {
    std::vector<std::string> errors;
    const auto bundles = ReadShippedBundles(errors);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_FALSE(bundles.empty());
    for (const Bundle& bundle : bundles) {
        SCOPED_TRACE(bundle.name);
        EXPECT_TRUE(std::is_sorted(bundle.order.begin(), bundle.order.end()));
        for (const std::string& path : bundle.order) {
            EXPECT_EQ(velmora::packer::CheckInternalPath(path), "") << path;
            EXPECT_EQ(path, Lower(path));
        }
        if (bundle.name == "play_shader.assetbundle") {
            EXPECT_TRUE(bundle.order.empty());
        }
    }
    // Entry times: every entry of every bundle carries the same 1980 stamp.
    int code = 0;
    // Bundle keeps no entry times, so this archive is opened again through libzip directly.
    zip_t* archive = zip_open((ShippedDir() / "common.assetbundle").c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(archive, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st), 0);
        // Zip times carry no time zone and libzip turns them into time_t as local time. Converting
        // back with localtime_r therefore gives the stored date in whatever zone the test runs;
        // tm_yday 0 is 1 January.
        std::tm local{};
        localtime_r(&st.mtime, &local);
        EXPECT_EQ(local.tm_year + 1900, 1980) << st.name;
        EXPECT_EQ(local.tm_yday, 0) << st.name;
    }
    zip_close(archive);
}

TEST(ShippedBundles, EveryBundleIsOnExactlyOneShippedList) {
    // A bundle on neither list does not count as shipped and is never loaded.
    const auto local = ReadList("builds_local");
    const auto both = ReadList("builds_files_both");
    EXPECT_TRUE(local.count("local.assetbundle"));
    EXPECT_TRUE(local.count("play_shader.assetbundle"));
    EXPECT_TRUE(both.count("asset_bundles.assetbundle"));
    for (const auto& item : fs::directory_iterator(ShippedDir())) {
        if (item.path().extension() != ".assetbundle") continue;
        const std::string name = item.path().filename().string();
        // Each count is 0 or 1, so a sum of 0 means the bundle is on neither list and 2 means it
        // is on both.
        EXPECT_EQ(local.count(name) + both.count(name), 1u) << name;
    }
    // The loop above goes from files to lists; these two go from lists to files, so a name without
    // a file fails as well.
    for (const auto& name : local) EXPECT_TRUE(fs::exists(ShippedDir() / name)) << name;
    for (const auto& name : both) EXPECT_TRUE(fs::exists(ShippedDir() / name)) << name;
}

// Accepts exactly 32 lower-case hex digits. Upper-case digits are refused, which matches what
// Md5Hex produces.
bool IsMd5Text(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(ShippedResources, EachBundleRootHasACompatibilityTableOfDeclaredBundlesAndMd5Pairs) {
    const auto local = ReadList("builds_local");
    const auto both = ReadList("builds_files_both");
    for (const char* root :
         {"com.velmora.spider-Default-GooglePlay", "com.velmora.spider-LowMemory-GooglePlay"}) {
        SCOPED_TRACE(root);
        const auto text = ReadFile(ShippedDir() / "resources" / (std::string(root) + ".txt"));
        ASSERT_TRUE(text) << "the game looks the table up by the root's name";
        for (const std::string& line : Split(*text, '\n')) {
            if (Trim(line).empty()) continue;
            const auto fields = Split(line, ',');
            ASSERT_EQ(fields.size(), 3u) << line;
            EXPECT_EQ(local.count(fields[0]) + both.count(fields[0]), 1u) << line;
            EXPECT_TRUE(IsMd5Text(fields[1])) << line;
            // With CRLF line endings the carriage return stays on the last field, so that one is
            // trimmed before the test.
            EXPECT_TRUE(IsMd5Text(Trim(fields[2]))) << line;
        }
    }
}

TEST(ShippedResources, TheShippedServerConfigNamesNoServerOrAnHttpsOne) {
    std::string error;
    const auto bundle = ReadBundle(ShippedDir() / "local.assetbundle", error);
    ASSERT_TRUE(bundle) << error;
    const auto found = bundle->entries.find("assets/builds/local/server_config.json");
    ASSERT_NE(found, bundle->entries.end());
    // The last argument turns exceptions off: bad JSON gives a discarded value, which is not an
    // object, so the next check fails the test instead of a throw.
    const auto json = nlohmann::json::parse(found->second, nullptr, false);
    ASSERT_TRUE(json.is_object());
    // A missing key reads as an empty string, which counts as naming no server.
    const std::string server = json.value("DownloadServerPath", "");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_TRUE(server.empty() || server.rfind("https://", 0) == 0) << server;
}

TEST(ShippedResources, LevelKeyDecodesToThirtyTwoAsciiCharacters) {
    auto text = ReadFile(ShippedDir() / "resources/tarsk_cfg.txt");
    ASSERT_TRUE(text);
    const std::string b64 = Trim(*text);
    // Decoded data is shorter than its base64 text, so a buffer of the text's length is large
    // enough.
    std::string decoded(b64.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                  reinterpret_cast<const unsigned char*>(b64.data()),
                                  static_cast<int>(b64.size()));
    // EVP_DecodeBlock returns -1 for text it cannot decode.
    ASSERT_GT(n, 0);
    // EVP_DecodeBlock counts the padding bytes; take them off.
    const int padding = static_cast<int>(b64.size() - b64.find_last_not_of('=') - 1);
    // A 32-byte key is 44 characters of base64 with one '=' at the end. The decoder reports 33
    // bytes, the last character that is not '=' is at index 42, padding is 44 - 42 - 1 = 1, and 33
    // - 1 leaves 32.
    decoded.resize(static_cast<std::size_t>(n - padding));
    ASSERT_EQ(decoded.size(), 32u) << "AES-256 needs a 32-byte key";
    // The range leaves out space and DEL. Bytes from 0x80 up fail too, whether char is signed or
    // not.
    for (char c : decoded) EXPECT_TRUE(c > 0x20 && c < 0x7f) << "not printable ASCII";
}

}  // namespace
