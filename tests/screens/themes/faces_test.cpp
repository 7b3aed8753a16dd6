// Card faces composed from the shipped face sets: which template, which
// three sprites, at their own sizes; sets never mix; a destroyed template
// is loaded again.
#include <algorithm>
#include <cctype>

#include "cardtable/board/poker_art.h"
#include "engine/templates/template_library.h"
#include "engine/ui/graphic.h"
#include "theme_fixture.h"

namespace {

// Folds case, because textures_path begins with "Assets/Builds" while the expected names in these
// tests are written in lower case.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Has both face sets loaded at once, so a picture taken from the wrong set shows as a wrong full
// path.
class FaceTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        // The order matters: set 002 has to be the last one loaded for
        // TheCurrentSetIsFoundByFullPath. A failed ASSERT in SetUp keeps the test body from
        // running.
        for (const char* name : {"poker_fronts_001.assetbundle", "poker_fronts_002.assetbundle"}) {
            ASSERT_NE(engine::Bundles().LoadFromFile(engine::Paths::ShippedFolder() / name),
                      nullptr);
        }
        ThemeHelper::poker_fronts = ThemeConfigs::ReadPokerFronts("1,1\n2,2");
        // Takes the templates out of the loaded bundles, so it must follow the loads above.
        for (auto& set : ThemeHelper::poker_fronts) set->UpdateSolitaire();
        parent_ = engine::Object::Create("parent");
    }
    // The sprite an image of the face shows, by the name it was found under.
    std::string SpriteOf(engine::Object* face, const char* child) {
        auto* image = engine::FindComponent<engine::Image>(face, child);
        // An absent image or sprite gives "", which matches no expected name, so the caller fails
        // with a mismatch and not on a null pointer.
        if (!image || !image->sprite) return "";
        EXPECT_EQ(image->Rect().size_delta.x, image->sprite->Width()) << child;
        EXPECT_EQ(image->Rect().size_delta.y, image->sprite->Height()) << child;
        return Lower(image->sprite->name);
    }
    engine::Object* parent_ = nullptr;
};

// Cards run from 1 to 52, thirteen to a suit, in the order spades, hearts, clubs, diamonds. Card
// 24 gives (24 - 1) / 13 = 1, hearts, and (24 - 1) % 13 + 1 = 11, the jack. Ranks 11 to 13 take
// the figure template and a figure in the centre. The number picture depends on colour and rank,
// so cards 11 and 37 share black_poker_11.png.
TEST_F(FaceTest, ComposedFromTheSet) {
    struct Case {
        int card;
        const char* template_name;
        const char* number;
        const char* small;
        const char* centre;
    };
    const Case cases[] = {
        {1, "poker_normal", "black_poker_1.png", "spade_s.png", "spade.png"},
        {10, "poker_normal", "black_poker_10.png", "spade_s.png", "spade.png"},
        {11, "poker_special", "black_poker_11.png", "spade_s.png", "spade_j.png"},
        {24, "poker_special", "red_poker_11.png", "heart_s.png", "heart_j.png"},
        {26, "poker_special", "red_poker_13.png", "heart_s.png", "heart_k.png"},
        {37, "poker_special", "black_poker_11.png", "club_s.png", "club_j.png"},
        {39, "poker_special", "black_poker_13.png", "club_s.png", "club_k.png"},
        {52, "poker_special", "red_poker_13.png", "diamond_s.png", "diamond_k.png"},
    };
    for (const auto& set : ThemeHelper::poker_fronts) {
        const std::string textures = Lower(set->textures_path) + "/";
        for (const Case& c : cases) {
            SCOPED_TRACE(set->identifier + " card " + std::to_string(c.card));
            engine::Object* face = ThemeHelper::UpdatePokerFront(*set, c.card, parent_);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->Parent(), parent_);
            // A face keeps the name of its template, which tells which of the two was used.
            EXPECT_EQ(face->Name(), c.template_name);
            EXPECT_EQ(SpriteOf(face, "number"), textures + c.number);
            EXPECT_EQ(SpriteOf(face, "suit_1"), textures + c.small);
            EXPECT_EQ(SpriteOf(face, "suit_2"), textures + c.centre);
            engine::Object::Destroy(face);
        }
    }
    // 0 and 53 are the nearest numbers outside the deck; both give no face.
    EXPECT_EQ(ThemeHelper::UpdatePokerFront(*ThemeHelper::poker_fronts[0], 0, parent_), nullptr);
    EXPECT_EQ(ThemeHelper::UpdatePokerFront(*ThemeHelper::poker_fronts[0], 53, parent_), nullptr);
}

// Card 37 is the jack of clubs. The bundle with club_j.png is still loaded, so the number-card
// look follows from the missing template alone.
TEST_F(FaceTest, WithoutTheFigureTemplateCourtsAreNumberCards) {
    PokerFrontConfig& set = *ThemeHelper::poker_fronts[0];
    set.poker_special = nullptr;
    engine::Object* face = ThemeHelper::UpdatePokerFront(set, 37, parent_);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Name(), "poker_normal");
    EXPECT_EQ(SpriteOf(face, "suit_2"), Lower(set.textures_path) + "/club.png");
}

TEST_F(FaceTest, MissingFigureFallsBackToTheColourPanel) {
    // Set 001 again, as a bundle without its jack of hearts.
    engine::Bundles().Unload("poker_fronts_001.assetbundle", true);
    // The shipped bundle is a zip archive; its entries are copied into memory, except heart_j.png,
    // and loaded again under the same bundle name.
    const auto shipped = engine::Paths::ShippedFolder() / "poker_fronts_001.assetbundle";
    int error = 0;
    zip_t* source = zip_open(shipped.c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(source, nullptr);
    std::vector<std::pair<std::string, std::string>> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(source, 0); ++i) {
        // Copied into a string, since the pointer from zip_get_name belongs to the archive, which
        // is discarded before entries is used.
        const std::string name = zip_get_name(source, i, 0);
        if (name.ends_with("/heart_j.png")) continue;
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(source, i, 0, &stat), 0);
        std::string data(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(source, i, 0);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(zip_fread(file, data.data(), stat.size), static_cast<zip_int64_t>(stat.size));
        zip_fclose(file);
        entries.emplace_back(name, std::move(data));
    }
    zip_discard(source);
    LoadTextBundle("poker_fronts_001.assetbundle", entries);
    PokerFrontConfig& set = *ThemeHelper::poker_fronts[0];
    // The old templates went away with the unloaded bundle, so the set must fetch them from the
    // new one.
    set.UpdateSolitaire();
    // Without the figure template the jack would become a number card and the fallback to
    // red_j.png would not be reached.
    ASSERT_TRUE(set.SpecialLoaded());
    const std::string textures = Lower(set.textures_path) + "/";
    engine::Object* jack = ThemeHelper::UpdatePokerFront(set, 24, parent_);
    ASSERT_NE(jack, nullptr);
    EXPECT_EQ(jack->Name(), "poker_special");
    EXPECT_EQ(SpriteOf(jack, "number"), textures + "red_poker_11.png");
    EXPECT_EQ(SpriteOf(jack, "suit_1"), textures + "heart_s.png");
    EXPECT_EQ(SpriteOf(jack, "suit_2"), textures + "red_j.png");
    // The queen of the same suit still has its own figure.
    engine::Object* queen = ThemeHelper::UpdatePokerFront(set, 25, parent_);
    EXPECT_EQ(SpriteOf(queen, "suit_2"), textures + "heart_q.png");
    EXPECT_EQ(ThemeHelper::FindFaceSprite(set, "Heart_x.png"), nullptr);
}

TEST_F(FaceTest, TheCurrentSetIsFoundByFullPath) {
    // Set 002 was loaded last, so a short name would find its sprites.
    ThemeHelper::current_theme_config = ThemeHelper::poker_fronts[0];
    // This overload takes the set from current_theme_config and must look in that set's own
    // folder.
    engine::Object* face = ThemeHelper::UpdatePokerFront(1, parent_);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(SpriteOf(face, "number"),
              "assets/builds/themes/poker_fronts/001/textures/black_poker_1.png");
    ThemeHelper::InstallPokerArt();
    auto sprite = PokerArt::Current().find_sprite("poker_front");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(Lower(sprite->name),
              "assets/builds/themes/poker_fronts/001/textures/poker_front.png");
    // PokerArt::Current() outlives the test, so the installed functions are removed for the tests
    // that follow.
    PokerArt::Current() = PokerArt();
}

TEST_F(FaceTest, ADestroyedTemplateIsLoadedAgain) {
    PokerFrontConfig& set = *ThemeHelper::poker_fronts[0];
    ASSERT_TRUE(set.NormalLoaded());
    // The true argument also destroys the templates that came from the bundle. The set must notice
    // this by itself, as nothing here resets its fields.
    engine::Bundles().Unload("poker_fronts_001.assetbundle", true);
    EXPECT_FALSE(set.NormalLoaded());
    EXPECT_FALSE(set.SpecialLoaded());
    ASSERT_NE(engine::Bundles().LoadFromFile(engine::Paths::ShippedFolder() /
                                             "poker_fronts_001.assetbundle"),
              nullptr);
    set.UpdateSolitaire();
    EXPECT_TRUE(set.NormalLoaded());
    EXPECT_TRUE(set.SpecialLoaded());
}

}  // namespace
