// The packer's own guarantees: identical bytes for identical inputs (the
// manifest's MD5s depend on it), refusal of paths that could escape a bundle,
// and no half-written output on failure.
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "bundle_writer.h"
#include "shipped_content.h"

namespace fs = std::filesystem;
using namespace velmora::packer;
using velmora::content_test::Md5Hex;
using velmora::content_test::ReadBundle;
using velmora::content_test::ReadFile;

namespace {

// Gives a test its own directory under the build tree, named after the test. It is emptied before
// the test and not afterwards, so the files of a failed run can still be looked at.
class PackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(VELMORA_BINARY_DIR) / "test_tmp" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A bundle left by an earlier run would trip the checks that no output exists, so the
        // directory is cleared first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    fs::path Write(const std::string& name, const std::string& bytes) {
        fs::path p = dir_ / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before the path reaches the packer.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path dir_;
};

TEST_F(PackerTest, SameInputsGiveIdenticalBytesWhateverTheOrderAndFileTimes) {
    const fs::path a = Write("a.csv", "1,2,3\n");
    const fs::path b = Write("b.png", std::string(300, '\x7f'));
    ASSERT_EQ(WriteBundle(dir_ / "one.assetbundle",
                          std::vector<BundleEntry>{{"assets/builds/x/a.csv", a},
                                                   {"assets/builds/x/B.png", b}}),
              "");
    // Touch the sources: a packer that copied file times would change its output.
    fs::last_write_time(a, fs::last_write_time(a) - std::chrono::hours(30));
    fs::last_write_time(b, fs::last_write_time(b) + std::chrono::hours(5));
    // The same two entries go in the opposite order, with one file time moved 30 hours back and
    // the other 5 hours forward; neither change may show in the output.
    ASSERT_EQ(WriteBundle(dir_ / "two.assetbundle",
                          std::vector<BundleEntry>{{"assets/builds/x/B.png", b},
                                                   {"assets/builds/x/a.csv", a}}),
              "");
    EXPECT_EQ(ReadFile(dir_ / "one.assetbundle"), ReadFile(dir_ / "two.assetbundle"));

    std::string error;
    auto bundle = ReadBundle(dir_ / "one.assetbundle", error);
    ASSERT_TRUE(bundle) << error;
    // Stored lower-cased and sorted; the bytes come through unchanged.
    EXPECT_EQ(bundle->order,
              (std::vector<std::string>{"assets/builds/x/a.csv", "assets/builds/x/b.png"}));
    EXPECT_EQ(bundle->entries.at("assets/builds/x/a.csv"), "1,2,3\n");
    EXPECT_EQ(bundle->entries.at("assets/builds/x/b.png"), std::string(300, '\x7f'));
}

TEST_F(PackerTest, RefusesPathsThatCouldLeaveTheBundle) {
    const fs::path file = Write("f.txt", "x");
    // In turn: empty, absolute, climbing at the start, climbing from within, backslash, drive
    // letter, empty segment, dot segment, trailing slash and a control character.
    for (const char* bad : {"", "/etc/passwd", "../up.txt", "a/../../b.txt", "a\\b.txt", "c:/x.txt",
                            "a//b.txt", "a/./b.txt", "folder/", "a/\x01.txt"}) {
        SCOPED_TRACE(bad);
        // An empty string means accepted; other text is the reason for refusal. The rule is tested
        // by itself and again through WriteBundle, so a writer that skipped it would be caught.
        EXPECT_FALSE(CheckInternalPath(bad).empty());
        EXPECT_FALSE(
            WriteBundle(dir_ / "bad.assetbundle", std::vector<BundleEntry>{{bad, file}}).empty());
        EXPECT_FALSE(fs::exists(dir_ / "bad.assetbundle"));
    }
    EXPECT_EQ(CheckInternalPath("assets/builds/local/levels/play_levels.csv"), "");
}

TEST_F(PackerTest, PathsDifferingOnlyInCaseCollide) {
    const fs::path file = Write("f.txt", "x");
    // Both names fold to assets/sounds.csv, and the reason must quote that folded path.
    const std::string why = WriteBundle(
        dir_ / "dup.assetbundle",
        std::vector<BundleEntry>{{"Assets/Sounds.csv", file}, {"assets/sounds.CSV", file}});
    EXPECT_NE(why.find("assets/sounds.csv"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(dir_ / "dup.assetbundle"));
}

TEST_F(PackerTest, FailureLeavesThePreviousBundleInPlace) {
    const fs::path good = Write("good.txt", "good");
    const fs::path out = dir_ / "keep.assetbundle";
    ASSERT_EQ(WriteBundle(out, std::vector<BundleEntry>{{"a/good.txt", good}}), "");
    const auto before = ReadFile(out);
    // The first entry is readable and the second is not, so the failure comes with a good entry in
    // the same list.
    const std::string why = WriteBundle(
        out, std::vector<BundleEntry>{{"a/good.txt", good}, {"a/gone.txt", dir_ / "no"}});
    EXPECT_NE(why.find("gone.txt"), std::string::npos) << why;
    EXPECT_EQ(ReadFile(out), before);
    EXPECT_FALSE(fs::exists(dir_ / "keep.assetbundle.part"));
}

TEST_F(PackerTest, EmptyBundleIsAnOpenableZip) {
    const fs::path out = dir_ / "play_shader.assetbundle";
    ASSERT_EQ(WriteBundle(out, std::vector<BundleEntry>{}), "");
    std::string error;
    auto bundle = ReadBundle(out, error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_TRUE(bundle->order.empty());
}

TEST_F(PackerTest, PackListErrorsNameTheLine) {
    const fs::path file = Write("f.txt", "x");
    std::string error;
    // A list line is an internal path, a tab and a source file. The CRLF ending and the blank line
    // must be tolerated, and the file must come out without the carriage return.
    auto good = ReadPackList(Write("good.list", "a/f.txt\t" + file.string() + "\r\n\n"), error);
    ASSERT_TRUE(good) << error;
    ASSERT_EQ(good->size(), 1u);
    EXPECT_EQ((*good)[0].file, file);

    EXPECT_FALSE(
        ReadPackList(Write("bad.list", "a/f.txt\t" + file.string() + "\nno-tab\n"), error));
    EXPECT_NE(error.find(":2:"), std::string::npos) << error;
    EXPECT_FALSE(ReadPackList(dir_ / "missing.list", error));
}

TEST_F(PackerTest, ManifestTableIsSortedWithLowerCaseMd5) {
    // The digests expected below are the MD5 of the three bytes abc and of an empty file. Passing
    // z before a shows that the table sorts its own rows.
    const fs::path z = Write("z.assetbundle", "abc");
    const fs::path a = Write("a.assetbundle", "");
    std::string table;
    ASSERT_EQ(BuildManifestTable({z, a}, table), "");
    EXPECT_EQ(table,
              "a.assetbundle,d41d8cd98f00b204e9800998ecf8427e\n"
              "z.assetbundle,900150983cd24fb0d6963f7d28e17f72\n");
    EXPECT_FALSE(BuildManifestTable({z, dir_ / "missing.assetbundle"}, table).empty());
    EXPECT_FALSE(BuildManifestTable({z, z}, table).empty());
}

}  // namespace
