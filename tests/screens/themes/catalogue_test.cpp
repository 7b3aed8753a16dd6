// The catalogue readers as tables of file texts and the entries they give.
#include <gtest/gtest.h>

#include "screens/themes/theme_configs.h"

namespace {

using namespace ThemeConfigs;

// The bundle name comes from the picture's file name without folder and extension: "dir/red.png"
// keeps "dir/" in asset_path but gives poker_backgrounds_red.assetbundle. Rejected rows leave no
// gap, so the list holds the accepted rows in file order.
TEST(ThemeCatalogue, CardBacks) {
    struct Case {
        const char* text;
        std::vector<std::vector<std::string>> entries;  // identifier, asset_path, asset_bundle
    };
    const Case cases[] = {
        {"1,1.png",
         {{"1", "assets/builds/themes/poker_backgrounds/1.png",
           "poker_backgrounds_1.assetbundle"}}},
        // Two fields are enough; the identifier is not trimmed, the picture is.
        {" 5 ,dir/red.png\r",
         {{" 5 ", "assets/builds/themes/poker_backgrounds/dir/red.png",
           "poker_backgrounds_red.assetbundle"}}},
        {"7", {}},
        {"\n\n", {}},
        {"a,b.png,extra\nb,c.jpg",
         {{"a", "assets/builds/themes/poker_backgrounds/b.png", "poker_backgrounds_b.assetbundle"},
          {"b", "assets/builds/themes/poker_backgrounds/c.jpg",
           "poker_backgrounds_c.assetbundle"}}},
        // A picture whose name is no bundle name is dropped.
        {"9,Red Felt.png\n2,2.png",
         {{"2", "assets/builds/themes/poker_backgrounds/2.png",
           "poker_backgrounds_2.assetbundle"}}},
        {"9,../x.png",
         {{"9", "assets/builds/themes/poker_backgrounds/../x.png",
           "poker_backgrounds_x.assetbundle"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto list = ReadPokerBackgrounds(c.text);
        // Stops the test on a wrong count, because the loop indexes c.entries with positions taken
        // from list and could run past its end.
        ASSERT_EQ(list.size(), c.entries.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i]->identifier, c.entries[i][0]);
            EXPECT_EQ(list[i]->asset_path, c.entries[i][1]);
            EXPECT_EQ(list[i]->asset_bundle, c.entries[i][2]);
            EXPECT_FALSE(list[i]->default_hide);
        }
    }
}

TEST(ThemeCatalogue, TableBackgroundsNeedThreeFields) {
    EXPECT_TRUE(ReadPlayBackgrounds("1,1.png").empty());
    // The thumbnail comes before the full picture. Both are trimmed, of blanks as well as of the
    // "\r", and the two-field second row is dropped, which leaves one entry.
    const auto list = ReadPlayBackgrounds("1,t1.png , p1.png\r\n2,2.png");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->identifier, "1");
    EXPECT_EQ(list[0]->asset_path_thumbnail,
              "assets/builds/themes/play_backgrounds_thumbnail/t1.png");
    EXPECT_EQ(list[0]->asset_bundle_thumbnail, "play_backgrounds_thumbnail_t1.assetbundle");
    EXPECT_EQ(list[0]->asset_path, "assets/builds/themes/play_backgrounds/p1.png");
    EXPECT_EQ(list[0]->asset_bundle, "play_backgrounds_p1.assetbundle");
    // A bad thumbnail name drops the whole entry.
    EXPECT_TRUE(ReadPlayBackgrounds("3,T.png,3.png").empty());
}

// The second field is read as an integer and padded to at least three digits: 7 gives "007", while
// 1234 keeps its four. Text that is no number counts as 0, so "c,x" still gives an entry, set
// "000". The identifier is trimmed here, unlike that of a card back.
TEST(ThemeCatalogue, CardFaceSets) {
    struct Case {
        const char* text;
        const char* identifier;
        const char* nnn;  // nullptr: no entry
    };
    const Case cases[] = {
        {"a,7", "a", "007"},           {" b , 12 \r", "b", "012"}, {"c,x", "c", "000"},
        {"d,1234", "d", "1234"},       {"e,+3", "e", "003"},       {"f,", "f", "000"},
        {"g,99999999999", "g", "000"},  // out of int range reads as 0
        {"h,-5", "h", nullptr},         // "-005" is no bundle name
        {"i", "i", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto list = ReadPokerFronts(c.text);
        // Has to come before root is built, since adding a null char pointer to a std::string is
        // undefined behaviour.
        if (!c.nnn) {
            EXPECT_TRUE(list.empty());
            continue;
        }
        ASSERT_EQ(list.size(), 1u);
        const std::string root = std::string("Assets/Builds/themes/poker_fronts/") + c.nnn;
        EXPECT_EQ(list[0]->identifier, c.identifier);
        EXPECT_EQ(list[0]->asset_path, root + "/prefabs");
        EXPECT_EQ(list[0]->textures_path, root + "/textures");
        EXPECT_EQ(list[0]->asset_bundle, std::string("poker_fronts_") + c.nnn + ".assetbundle");
        EXPECT_EQ(list[0]->asset_bundle_thumbnail,
                  std::string("poker_fronts_") + c.nnn + "_thumbnail.assetbundle");
        EXPECT_EQ(list[0]->poker_front_thumbnail, root + "/poker_front_thumbnail.png");
    }
}

// The columns are identifier, table background, card back, face set and price. Of five lines three
// become entries: the first is the header and "short" has only three fields, while the fifth
// field, the price, may be missing.
TEST(ThemeCatalogue, SkinsSkipTheHeaderAndCountAcceptedRows) {
    const auto list = ReadThemeSkins(
        "1,1,1,1,999\n"  // the header, even though it holds data
        "7,2,3,4\r\n"    // no price: free
        "short,1,2\n"    // too few fields
        "12, 5 ,6,7, 300 \n"
        "x,1,1,1,lots\n");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->identifier, "7");
    EXPECT_EQ(list[0]->asset_bundle, "theme_skins_007.assetbundle");
    EXPECT_EQ(list[0]->thumbnail, "Assets/Builds/themes/theme_skins/007/theme_skin_thumbnail.png");
    EXPECT_EQ(list[0]->play_background, "2");
    EXPECT_EQ(list[0]->poker_background, "3");
    EXPECT_EQ(list[0]->poker_front, "4");
    EXPECT_EQ(list[0]->booster_coins, 0);
    // The index starts at 1 and moves on only for accepted rows, so "12" gets 2 although a
    // rejected row stands before it.
    EXPECT_EQ(list[0]->skin_index, 1);
    EXPECT_EQ(list[1]->identifier, "12");
    EXPECT_EQ(list[1]->play_background, "5");
    EXPECT_EQ(list[1]->booster_coins, 300);
    EXPECT_EQ(list[1]->skin_index, 2);
    EXPECT_EQ(list[2]->identifier, "x");
    // "x" is no number, so the bundle number falls to 0 and is padded to "000", while the
    // identifier keeps its text.
    EXPECT_EQ(list[2]->asset_bundle, "theme_skins_000.assetbundle");
    EXPECT_EQ(list[2]->booster_coins, 0);
    EXPECT_EQ(list[2]->skin_index, 3);
    // The reader stores the face set by identifier, "1" here, and leaves the link to its config
    // unset.
    EXPECT_FALSE(list[2]->poker_front_config);
}

TEST(ThemeCatalogue, PathFiles) {
    struct Case {
        const char* text;
        std::vector<engine::Vec3> points;  // empty: no path
    };
    const Case cases[] = {
        {"540 960 640 960", {{-0.5f, 0, 0}, {0.5f, 0, 0}}},
        {"540 960 640 960\r\n", {{-0.5f, 0, 0}, {0.5f, 0, 0}}},
        // The trailing odd token of a line is ignored; pairs stay within a line.
        {"540 960 700\n640 1060", {{-0.5f, 0, 0}, {0.5f, 1, 0}}},
        // A token that is not a number reads as 0.
        {"abc 960 1080 960", {{-5.4f, 0, 0}, {5.4f, 0, 0}}},
        {"540 nan 540 inf", {{0, -9.6f, 0}, {0, -9.6f, 0}}},
        {"540 3333333333333333333333332 1e7 960", {{2.7f, -9.6f, 0}, {-2.7f, 0, 0}}},
        {"", {}},
        {"1234", {}},
        {"\r\n\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto points = ReadPathPoints(c.text);
        // A text without one full pair must give no value at all; a present but empty list would
        // fail here.
        if (c.points.empty()) {
            EXPECT_FALSE(points);
            continue;
        }
        ASSERT_TRUE(points);
        ASSERT_EQ(points->size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_NEAR((*points)[i].x, c.points[i].x, 1e-4f) << i;
            EXPECT_NEAR((*points)[i].y, c.points[i].y, 1e-4f) << i;
            EXPECT_EQ((*points)[i].z, 0.0f);
        }
    }
}

TEST(ThemeCatalogue, PathCatalogueSkipsMissingAndEmptyFiles) {
    std::vector<std::string> asked;
    // Notes each name before answering, so asked also shows the files that were not found and the
    // order of the requests.
    const TextLookup files = [&](std::string_view name) -> std::optional<std::string> {
        asked.emplace_back(name);
        if (name == "assets/builds/config/paths/a.txt") return "540 960 640 960";
        if (name == "assets/builds/config/paths/empty.txt") return "1234";
        return std::nullopt;
    };
    // "short.txt" has two fields and is rejected before its file is asked for, which is why it is
    // absent from asked below.
    const auto list =
        ReadAnimations("a.txt,x,1\nmissing.txt,x,1\nempty.txt,x,1\nshort.txt,x\n a.txt,x,1", files);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->identifier, "a.txt");
    EXPECT_TRUE(list[0]->start_position);
    EXPECT_EQ(list[0]->running_paths.size(), 2u);
    // The name is used as it stands: " a.txt" is another (missing) file.
    EXPECT_EQ(asked,
              (std::vector<std::string>{
                  "assets/builds/config/paths/a.txt", "assets/builds/config/paths/missing.txt",
                  "assets/builds/config/paths/empty.txt", "assets/builds/config/paths/ a.txt"}));
}

// The path is turned to begin at index start and wraps round: start 1 turns 0, 1, 2 into 1, 2, 0.
// The length stays the same.
TEST(ThemeCatalogue, CloneVector3Rotates) {
    const std::vector<engine::Vec3> path{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    struct Case {
        int start;
        std::vector<float> xs;
    };
    // 5 and -1 lie outside the path and both begin at its last point, index 2, which gives 2, 0,
    // 1.
    for (const Case& c :
         {Case{0, {0, 1, 2}}, Case{1, {1, 2, 0}}, Case{5, {2, 0, 1}}, Case{-1, {2, 0, 1}}}) {
        const auto rotated = CloneVector3(path, c.start);
        ASSERT_EQ(rotated.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(rotated[i].x, c.xs[i]) << c.start;
    }
    EXPECT_TRUE(CloneVector3({}, 3).empty());
}

}  // namespace
