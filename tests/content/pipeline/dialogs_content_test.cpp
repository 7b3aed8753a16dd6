// The shipped dialogs and languages: every dialog template in both families,
// a language list with a Cyrillic and a CJK language among four or more
// besides English, every table of every region holding every English key,
// and the update table naming the running version.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "shipped_content.h"

using namespace velmora::content_test;

namespace {

const Bundle* Find(const std::vector<Bundle>& bundles, const std::string& name) {
    for (const Bundle& bundle : bundles) {
        if (bundle.name == name) return &bundle;
    }
    return nullptr;
}

const std::string* Entry(const Bundle& bundle, const std::string& path) {
    auto it = bundle.entries.find(path);
    return it == bundle.entries.end() ? nullptr : &it->second;
}

// True when the text has a code point in [low, high].
bool HasCodePoint(const std::string& text, char32_t low, char32_t high) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? c : c & (0xFF >> (length + 1));
        for (int k = 1; k < length && i + k < text.size(); ++k) {
            point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (point >= low && point <= high) return true;
        i += length;
    }
    return false;
}

class ShippedDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> errors;
        bundles_ = ReadShippedBundles(errors);
        ASSERT_TRUE(errors.empty()) << errors.front();
        local_ = Find(bundles_, "local.assetbundle");
        ASSERT_NE(local_, nullptr);
    }
    std::vector<Bundle> bundles_;
    const Bundle* local_ = nullptr;
};

TEST_F(ShippedDialogs, EveryDialogTemplateExistsInBothFamiliesAndParses) {
    for (const char* family : {"vertical", "horizontal"}) {
        for (const char* name : {"message_scene", "message_cancel_scene", "message_clear_scene",
                                 "message_box_scene", "play_tutorial_completed", "loading_scene",
                                 "language_scene", "language_item_1", "language_item_2"}) {
            const std::string path =
                std::string("assets/builds/local/") + family + "/" + name + ".prefab";
            const std::string* text = Entry(*local_, path);
            ASSERT_NE(text, nullptr) << path;
            EXPECT_FALSE(nlohmann::json::parse(*text, nullptr, false).is_discarded()) << path;
        }
    }
}

TEST_F(ShippedDialogs, LanguagesHaveEveryEnglishKeyInEveryRegion) {
    const std::string* list_text = Entry(*local_, "assets/builds/local/languages.json");
    ASSERT_NE(list_text, nullptr);
    const auto list = nlohmann::json::parse(*list_text, nullptr, false);
    ASSERT_TRUE(list.contains("Configs") && list["Configs"].is_array());
    std::vector<std::string> files;
    bool cyrillic = false, cjk = false;
    for (const auto& entry : list["Configs"]) {
        const std::string title = entry.value("Title", "");
        files.push_back(entry.value("FileName", ""));
        cyrillic |= HasCodePoint(title, 0x0400, 0x04FF);
        cjk |= HasCodePoint(title, 0x4E00, 0x9FFF);
    }
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.front(), "English");
    EXPECT_GE(files.size(), 5u) << "English and four or more others";
    EXPECT_TRUE(cyrillic);
    EXPECT_TRUE(cjk);
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), files.size());

    for (const char* region : {"normal_regions", "monthly_regions", "streak_regions"}) {
        const std::string base = std::string("assets/builds/local/localization/") + region + "/";
        const std::string* english_text = Entry(*local_, base + "english.json");
        ASSERT_NE(english_text, nullptr) << region;
        const auto english = nlohmann::json::parse(*english_text, nullptr, false);
        ASSERT_TRUE(english.is_object()) << region;
        for (const std::string& file : files) {
            const std::string path = base + Lower(file) + ".json";
            const std::string* text = Entry(*local_, path);
            ASSERT_NE(text, nullptr) << path;
            const auto table = nlohmann::json::parse(*text, nullptr, false);
            ASSERT_TRUE(table.is_object()) << path;
            for (const auto& [key, value] : english.items()) {
                const auto it = table.find(key);
                ASSERT_NE(it, table.end()) << path << " lacks \"" << key << "\"";
                EXPECT_TRUE(it->is_string() && !it->get<std::string>().empty())
                    << path << " \"" << key << "\"";
            }
        }
    }
}

TEST_F(ShippedDialogs, TheUpdateTableNamesTheRunningVersionAsNewestAndMinimum) {
    const Bundle* config = Find(bundles_, "config.assetbundle");
    ASSERT_NE(config, nullptr);
    const std::string* text = Entry(*config, "assets/builds/config/application_version.csv");
    ASSERT_NE(text, nullptr);
    const std::vector<std::string> lines = Split(*text, '\n');
    ASSERT_GE(lines.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const std::vector<std::string> fields = Split(lines[i], ',');
        ASSERT_GE(fields.size(), 2u) << lines[i];
        EXPECT_EQ(Trim(fields[1]), VELMORA_VERSION) << lines[i];
    }
}

}  // namespace
