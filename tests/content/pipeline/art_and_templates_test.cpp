// Pictures as the game looks them up: the theme catalogues resolve to bundles
// that hold decodable pictures of the right size, every face of the default set
// finds its sprites, nine-slice borders fit their images, and every sprite a
// template names exists.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "shipped_content.h"

namespace fs = std::filesystem;
using namespace velmora::content_test;

namespace {

struct Size {
    int w = 0, h = 0;
    bool operator==(const Size&) const = default;
};

std::optional<Size> ImageSize(const std::string& bytes) {
    SDL_Surface* s =
        IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (s == nullptr) return std::nullopt;
    Size size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
}

// Every string under a "sprite" key, at any depth.
void CollectSprites(const nlohmann::json& node, std::vector<std::string>& out) {
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (it.key() == "sprite" && it.value().is_string()) {
                out.push_back(it.value().get<std::string>());
            } else {
                CollectSprites(it.value(), out);
            }
        }
    } else if (node.is_array()) {
        for (const auto& item : node) CollectSprites(item, out);
    }
}

class ShippedArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::string> errors;
        bundles_ = new std::vector<Bundle>(ReadShippedBundles(errors));
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    }
    static void TearDownTestSuite() {
        IMG_Quit();
        delete bundles_;
        bundles_ = nullptr;
    }
    static const Bundle* BundleNamed(const std::string& name) {
        for (const Bundle& b : *bundles_) {
            if (b.name == name) return &b;
        }
        return nullptr;
    }
    // The entry at a full path, compared without case as the game does.
    static std::optional<std::string> Entry(const Bundle& bundle, const std::string& path) {
        for (const auto& [name, bytes] : bundle.entries) {
            if (Lower(name) == Lower(path)) return bytes;
        }
        return std::nullopt;
    }
    // Catalogues are tried in the "v2" folder first, then the plain one.
    static std::vector<std::vector<std::string>> Catalogue(const std::string& file) {
        auto text = FindAsset(*bundles_, "assets/builds/config/v2/" + file, {});
        if (!text) text = FindAsset(*bundles_, "assets/builds/config/" + file, {});
        std::vector<std::vector<std::string>> rows;
        if (!text) return rows;
        for (const std::string& line : Split(*text, '\n')) rows.push_back(Split(line, ','));
        return rows;
    }
    static std::vector<Bundle>* bundles_;
};
std::vector<Bundle>* ShippedArt::bundles_ = nullptr;

TEST_F(ShippedArt, CardBackAndTableCataloguesResolveToPicturesOfTheRightSize) {
    int backs = 0, tables = 0;
    for (const auto& row : Catalogue("theme_poker_background_config.csv")) {
        if (row.size() < 2) continue;
        ++backs;
        const std::string file = Trim(row[1]);
        const std::string bundle =
            "poker_backgrounds_" + fs::path(file).stem().string() + ".assetbundle";
        SCOPED_TRACE(bundle);
        const Bundle* b = BundleNamed(bundle);
        ASSERT_NE(b, nullptr);
        auto png = Entry(*b, "assets/builds/themes/poker_backgrounds/" + file);
        ASSERT_TRUE(png);
        EXPECT_EQ(ImageSize(*png), (Size{165, 229}));
    }
    for (const auto& row : Catalogue("theme_play_background_config.csv")) {
        if (row.size() < 3) continue;
        ++tables;
        const std::string thumb = Trim(row[1]), file = Trim(row[2]);
        const std::string stem = fs::path(file).stem().string();
        const Bundle* b = BundleNamed("play_backgrounds_" + stem + ".assetbundle");
        const Bundle* t = BundleNamed("play_backgrounds_thumbnail_" +
                                      fs::path(thumb).stem().string() + ".assetbundle");
        ASSERT_NE(b, nullptr) << file;
        ASSERT_NE(t, nullptr) << thumb;
        auto portrait = Entry(*b, "assets/builds/themes/play_backgrounds/" + file);
        auto landscape =
            Entry(*b, "assets/builds/themes/play_backgrounds/" + stem + "_landscape.png");
        auto tile = Entry(*t, "assets/builds/themes/play_backgrounds_thumbnail/" + thumb);
        ASSERT_TRUE(portrait && landscape && tile) << file;
        EXPECT_EQ(ImageSize(*portrait), (Size{1080, 1920}));
        EXPECT_EQ(ImageSize(*landscape), (Size{1920, 1080}));
        EXPECT_TRUE(ImageSize(*tile));
    }
    EXPECT_GE(backs, 1);
    EXPECT_GE(tables, 1);
    // The green table that replaces table 1 under the "green_theme" remote setting.
    ASSERT_NE(BundleNamed("play_backgrounds_0.assetbundle"), nullptr);
    EXPECT_TRUE(Entry(*BundleNamed("play_backgrounds_0.assetbundle"),
                      "assets/builds/themes/play_backgrounds/0.png"));
}

TEST_F(ShippedArt, EveryFaceOfEverySetFindsItsSprites) {
    static constexpr std::array<const char*, 4> kSuits{"Spade", "Heart", "Club", "Diamond"};
    int sets = 0;
    for (const auto& row : Catalogue("theme_poker_front_config.csv")) {
        if (row.size() < 2) continue;
        ++sets;
        char nnn[8];
        std::snprintf(nnn, sizeof nnn, "%03d", std::atoi(Trim(row[1]).c_str()));
        const std::string root = std::string("Assets/Builds/themes/poker_fronts/") + nnn;
        const Bundle* b = BundleNamed(std::string("poker_fronts_") + nnn + ".assetbundle");
        const Bundle* t =
            BundleNamed(std::string("poker_fronts_") + nnn + "_thumbnail.assetbundle");
        ASSERT_NE(b, nullptr) << nnn;
        ASSERT_NE(t, nullptr) << nnn;
        EXPECT_TRUE(Entry(*t, root + "/poker_front_thumbnail.png"));

        auto layout_text = Entry(*b, root + "/face_layout.json");
        ASSERT_TRUE(layout_text);
        const auto layout = nlohmann::json::parse(*layout_text);
        const Size card{layout["card"][0].get<int>(), layout["card"][1].get<int>()};
        EXPECT_EQ(card, (Size{165, 229}));
        auto sprite = [&](const std::string& name) -> std::optional<Size> {
            auto bytes = Entry(*b, root + "/textures/" + name);
            if (!bytes) return std::nullopt;
            return ImageSize(*bytes);
        };
        auto box = [&](const char* name) {
            const auto& v = layout[name];
            EXPECT_LE(v[0].get<int>() + v[2].get<int>(), card.w) << name;
            EXPECT_LE(v[1].get<int>() + v[3].get<int>(), card.h) << name;
            return Size{v[2].get<int>(), v[3].get<int>()};
        };
        EXPECT_EQ(sprite("poker_front.png"), card);
        for (int number = 1; number <= 52; ++number) {
            SCOPED_TRACE(number);
            const int r = (number - 1) % 13, s = (number - 1) / 13;
            const std::string colour = (s == 1 || s == 3) ? "red" : "black";
            EXPECT_EQ(sprite(colour + "_poker_" + std::to_string(r + 1) + ".png"), box("number"));
            EXPECT_EQ(sprite(std::string(kSuits[s]) + "_s.png"), box("suit_1"));
            if (r < 10) {
                EXPECT_EQ(sprite(std::string(kSuits[s]) + ".png"), box("suit_2"));
            } else {
                const std::string col = r == 10 ? "j" : r == 11 ? "q" : "k";
                EXPECT_EQ(sprite(std::string(kSuits[s]) + "_" + col + ".png"), box("figure"));
                EXPECT_EQ(sprite(colour + "_" + col + ".png"), box("figure"));
            }
        }
    }
    EXPECT_GE(sets, 1);
}

TEST_F(ShippedArt, EverySkinNamesCataloguedPartsAndHasItsPreview) {
    auto identifiers = [](const std::vector<std::vector<std::string>>& rows, std::size_t min,
                          bool trim) {
        std::set<std::string> ids;
        for (const auto& row : rows) {
            if (row.size() >= min) ids.insert(trim ? Trim(row[0]) : row[0]);
        }
        return ids;
    };
    const auto tables = identifiers(Catalogue("theme_play_background_config.csv"), 3, false);
    const auto backs = identifiers(Catalogue("theme_poker_background_config.csv"), 2, false);
    const auto fronts = identifiers(Catalogue("theme_poker_front_config.csv"), 2, true);
    const auto rows = Catalogue("theme_skin_config.csv");
    int skins = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {  // the first line is a header
        const auto& row = rows[i];
        if (row.size() < 4) continue;
        ++skins;
        char nnn[8];
        std::snprintf(nnn, sizeof nnn, "%03d", std::atoi(Trim(row[0]).c_str()));
        SCOPED_TRACE(nnn);
        const Bundle* b = BundleNamed(std::string("theme_skins_") + nnn + ".assetbundle");
        ASSERT_NE(b, nullptr);
        auto thumb = Entry(*b, std::string("Assets/Builds/themes/theme_skins/") + nnn +
                                   "/theme_skin_thumbnail.png");
        ASSERT_TRUE(thumb);
        EXPECT_TRUE(ImageSize(*thumb));
        EXPECT_TRUE(tables.count(Trim(row[1]))) << row[1];
        EXPECT_TRUE(backs.count(Trim(row[2]))) << row[2];
        EXPECT_TRUE(fronts.count(Trim(row[3]))) << row[3];
    }
    EXPECT_GE(skins, 1);
}

TEST_F(ShippedArt, NineSliceBordersFitInsideTheirImages) {
    int sidecars = 0;
    for (const Bundle& bundle : *bundles_) {
        for (const auto& [path, bytes] : bundle.entries) {
            const std::string suffix = ".sprite.json";
            if (path.size() <= suffix.size() ||
                path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) {
                continue;
            }
            ++sidecars;
            SCOPED_TRACE(path);
            const std::string image = path.substr(0, path.size() - suffix.size()) + ".png";
            ASSERT_TRUE(bundle.entries.count(image)) << "sidecar without its image";
            const auto size = ImageSize(bundle.entries.at(image));
            ASSERT_TRUE(size);
            const auto json = nlohmann::json::parse(bytes);
            const auto& border = json.at("border");
            ASSERT_EQ(border.size(), 4u);
            const double l = border[0], b = border[1], r = border[2], t = border[3];
            EXPECT_LT(l + r, size->w);
            EXPECT_LT(b + t, size->h);
        }
    }
    EXPECT_GE(sidecars, 1);
}

TEST(TemplateSprites, CollectsSpriteNamesAtAnyDepth) {
    const auto json = nlohmann::json::parse(
        R"({"sprite": "a", "children": [{"components": [{"type": "Image", "sprite": "b"}]},
            {"sprite": 3, "name": "sprite"}], "nested": {"deeper": {"sprite": "c"}}})");
    std::vector<std::string> names;
    CollectSprites(json, names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ShippedArt, EverySpriteATemplateNamesExists) {
    for (const Bundle& bundle : *bundles_) {
        for (const auto& [path, bytes] : bundle.entries) {
            const std::string ext = fs::path(path).extension().string();
            if (ext != ".prefab" && ext != ".json") continue;
            SCOPED_TRACE(bundle.name + ": " + path);
            const auto json = nlohmann::json::parse(bytes, nullptr, false);
            ASSERT_FALSE(json.is_discarded()) << "not valid JSON";
            std::vector<std::string> sprites;
            CollectSprites(json, sprites);
            for (const std::string& sprite : sprites) {
                if (sprite.empty()) continue;  // an image without a picture is allowed
                EXPECT_TRUE(FindAsset(*bundles_, sprite, {".png", ".jpg", ".jpeg"}))
                    << "missing sprite '" << sprite << "'";
            }
        }
    }
}

}  // namespace
