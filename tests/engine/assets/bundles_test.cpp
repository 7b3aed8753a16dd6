/*
 * Builds small zip bundles on disk and checks how their entries are found by name and kind,
 * decoded, cached, unloaded and refused when damaged, then does the same more briefly for plain
 * resource files in a folder. A fixture gives each test its own scratch folder and a tiny PNG, and
 * the tests share one standard bundle whose entry order and entry count they depend on. A typical
 * test writes a bundle, loads it into a local AssetBundles and asks that object for assets by
 * name. Cache and ownership rules are checked by comparing pointers, by weak pointers that must
 * expire, and by counting freed assets or logged errors.
 */
#include "engine/assets/bundles.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/base/log.h"
#include "engine/files/files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A 3 x 2 PNG whose top-left pixel is opaque red.
std::string PngBytes(const fs::path& scratch) {
    // RGBA32 names the byte order in memory, so each pixel reads R, G, B, A on any platform. The
    // whole surface is filled blue first and then only pixel 0 turns red, which lets the image
    // test tell the channels and the neighbouring pixels apart.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 255, 255));
    static_cast<std::uint32_t*>(surface->pixels)[0] = SDL_MapRGBA(surface->format, 255, 0, 0, 255);
    IMG_SavePNG(surface, scratch.c_str());
    SDL_FreeSurface(surface);
    // The PNG takes a detour through a file and comes back as raw bytes in a string. A failed save
    // or read ends as an empty string, which SetUp turns into a fatal failure.
    auto text = Files::ReadText(scratch);
    fs::remove(scratch);
    return text.value_or("");
}

// Null-safe: a failed lookup shows up as a readable mismatch.
std::string TextOf(const std::shared_ptr<TextAsset>& asset) {
    return asset ? std::string(asset->Text()) : "<null>";
}
std::string BundleOf(const std::shared_ptr<TextAsset>& asset) {
    return asset ? asset->BundleName() : "<null>";
}

// Each test works in a folder named after the process id and the test name, so test processes
// running at the same time don't touch each other's files. SetUp clears that folder before use in
// case an earlier run with the same id left something behind.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("velmora_assets_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        png_ = PngBytes(folder_ / "scratch.png");
        ASSERT_FALSE(png_.empty());
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes a zip holding these entries in this order.
    fs::path MakeBundle(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& entries) {
        const fs::path file = folder_ / name;
        int error = 0;
        zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't
        // be used in a function that returns a path.
        EXPECT_NE(archive, nullptr);
        for (const auto& [path, data] : entries) {
            // The final 0 leaves ownership of the buffer with the caller, and libzip reads it only
            // when the archive is closed. The loop therefore binds by reference to strings in the
            // caller's vector, which outlive zip_close; a copy local to the loop body would be
            // gone by then.
            zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
            EXPECT_GE(zip_file_add(archive, path.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
        }
        EXPECT_EQ(zip_close(archive), 0);
        return file;
    }

    // The shared bundle. Both sounds.csv entries must keep their order, since the lookup test
    // expects the first one to answer the bare name. Six entries load as text (three csv, the
    // sidecar, the prefab and data.json), and the test that counts freed assets relies on that
    // number, so adding a text entry here changes its totals.
    fs::path LocalBundle() {
        return MakeBundle("local.assetbundle",
                          {
                              {"assets/builds/local/ui/button.png", png_},
                              {"assets/builds/local/ui/button.sprite.json",
                               R"({"border":[4,5,6,7],"pivot":[0.5,0]})"},
                              {"assets/builds/local/sounds.csv", "1,button,click.ogg\n"},
                              {"assets/builds/config/sounds.csv", "config copy"},
                              {"assets/builds/local/levels/play_levels.csv", "levels"},
                              {"assets/builds/local/vertical/play_scene.prefab", R"({"name":"x"})"},
                              {"assets/builds/local/Fonts/Title.TTF", "not really a font"},
                              {"assets/builds/local/data.json", "{}"},
                          });
    }

    fs::path folder_;
    std::string png_;
};

struct LookupCase {
    std::string name;
    AssetKind kind;
    const char* expected;  // full path it resolves to, or nullptr
};

// Resolve must give the path exactly as the archive spells it, whatever case was asked for:
// "title" comes back as "assets/builds/local/Fonts/Title.TTF".
TEST_F(BundleTest, LookupRule) {
    AssetBundles bundles;
    const auto bundle = bundles.LoadFromFile(LocalBundle());
    ASSERT_NE(bundle, nullptr);
    const LookupCase cases[] = {
        // full path, any letter case
        {"assets/builds/local/levels/play_levels.csv", AssetKind::Text,
         "assets/builds/local/levels/play_levels.csv"},
        {"Assets/Builds/Local/Levels/Play_Levels.CSV", AssetKind::Text,
         "assets/builds/local/levels/play_levels.csv"},
        // file name with and without extension
        {"play_levels.csv", AssetKind::Text, "assets/builds/local/levels/play_levels.csv"},
        {"play_levels", AssetKind::Text, "assets/builds/local/levels/play_levels.csv"},
        {"PLAY_LEVELS", AssetKind::Text, "assets/builds/local/levels/play_levels.csv"},
        // two entries share a file name: the first in archive order, unless a full path asks
        {"sounds.csv", AssetKind::Text, "assets/builds/local/sounds.csv"},
        {"assets/builds/config/sounds.csv", AssetKind::Text, "assets/builds/config/sounds.csv"},
        // partial folder paths are not this layer's business
        {"levels/play_levels.csv", AssetKind::Text, nullptr},
        {"vertical/play_scene.prefab", AssetKind::Template, nullptr},
        {"lay_levels.csv", AssetKind::Text, nullptr},
        // the kind filters candidates; a template answers a text request
        {"button", AssetKind::Image, "assets/builds/local/ui/button.png"},
        {"button", AssetKind::AudioClip, nullptr},
        {"button.png", AssetKind::Text, nullptr},
        {"play_scene.prefab", AssetKind::Template,
         "assets/builds/local/vertical/play_scene.prefab"},
        {"play_scene", AssetKind::Text, "assets/builds/local/vertical/play_scene.prefab"},
        {"title", AssetKind::Font, "assets/builds/local/Fonts/Title.TTF"},
        // the sidecar is an ordinary text entry of its own
        {"button.sprite", AssetKind::Text, "assets/builds/local/ui/button.sprite.json"},
        {"", AssetKind::Text, nullptr},
    };
    for (const auto& item : cases) {
        const auto resolved = bundle->Resolve(item.name, item.kind);
        if (item.expected == nullptr) {
            EXPECT_FALSE(resolved) << item.name << " -> " << resolved.value_or("");
        } else {
            EXPECT_EQ(resolved.value_or("<none>"), item.expected) << item.name;
            // Each name that resolves must load as well. This includes the font entry, whose bytes
            // are not a font, so loading a font asset must not depend on its content being valid.
            EXPECT_NE(bundles.LoadAsset(item.name, item.kind), nullptr) << item.name;
        }
    }
    EXPECT_TRUE(bundle->Contains("BUTTON"));
    EXPECT_FALSE(bundle->Contains("missing"));
}

TEST_F(BundleTest, LaterLoadedBundleWinsUntilItIsUnloaded) {
    AssetBundles bundles;
    ASSERT_TRUE(bundles.LoadFromFile(LocalBundle()));
    ASSERT_TRUE(bundles.LoadFromFile(
        MakeBundle("config.assetbundle", {{"assets/builds/config/v2/data.json", R"({"v":2})"}})));
    // Both bundles hold an entry named data.json, with different contents, so the text that comes
    // back tells which bundle answered.
    const auto loaded = bundles.Loaded();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]->Name(), "config.assetbundle");  // newest first

    EXPECT_EQ(TextOf(bundles.Load<TextAsset>("data.json")), R"({"v":2})");
    EXPECT_EQ(BundleOf(bundles.Load<TextAsset>("data.json")), "config.assetbundle");
    EXPECT_TRUE(bundles.Unload("config.assetbundle", false));
    // The same name was just answered from the newer bundle, so this also shows that no earlier
    // answer outlives the unload: the older bundle's "{}" must come through.
    EXPECT_EQ(TextOf(bundles.Load<TextAsset>("data.json")), "{}");
    // Unloading a name that is no longer loaded reports false.
    EXPECT_FALSE(bundles.Unload("config.assetbundle", false));
}

TEST_F(BundleTest, RefusesSecondBundleOfTheSameNameAndNonZipFiles) {
    AssetBundles bundles;
    const fs::path file = LocalBundle();
    ASSERT_TRUE(bundles.LoadFromFile(file));
    fs::create_directories(folder_ / "other");
    // A bundle's name is its file name without the folder, so this copy clashes with the loaded
    // one although its path differs.
    fs::copy_file(file, folder_ / "other" / "local.assetbundle");
    EXPECT_EQ(bundles.LoadFromFile(folder_ / "other" / "local.assetbundle"), nullptr);
    EXPECT_EQ(bundles.Loaded().size(), 1u);

    // These four bytes open a zip entry, but the central directory a zip reader needs is absent,
    // so a matching start must not be enough.
    std::ofstream(folder_ / "broken.assetbundle") << "PK\x03\x04 but nothing after";
    EXPECT_EQ(bundles.LoadFromFile(folder_ / "broken.assetbundle"), nullptr);
    EXPECT_EQ(bundles.LoadFromFile(folder_ / "absent.assetbundle"), nullptr);
    // Unlike asset names, which match in any letter case, bundle names are compared with their
    // case.
    EXPECT_FALSE(bundles.IsLoaded("Local.assetbundle"));  // exact names only
}

TEST_F(BundleTest, ImageIsDecodedOnceWithItsSpriteSettings) {
    AssetBundles bundles;
    ASSERT_TRUE(bundles.LoadFromFile(LocalBundle()));
    const auto image = bundles.Load<ImageAsset>("button");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 3);
    EXPECT_EQ(image->Height(), 2);
    // Four bytes per pixel with no padding between rows: 3 x 2 x 4 = 24. Byte 6 below is therefore
    // pixel 1, channel 2, its blue.
    ASSERT_EQ(image->Pixels().size(), 3u * 2 * 4);
    EXPECT_EQ(image->Pixels()[0], 255);  // R of the top-left pixel
    EXPECT_EQ(image->Pixels()[2], 0);    // B
    EXPECT_EQ(image->Pixels()[6], 255);  // the next pixel is blue
    ASSERT_TRUE(image->Sprite());
    EXPECT_EQ(image->Sprite()->border, (std::array<float, 4>{4, 5, 6, 7}));
    EXPECT_EQ(image->Sprite()->pivot, (std::array<float, 2>{0.5f, 0.0f}));
    EXPECT_EQ(bundles.Load<ImageAsset>("button.png"), image);  // the same decoded object

    // A bad image gives nothing; a bad sidecar only loses the sprite settings.
    AssetBundles other;
    ASSERT_TRUE(other.LoadFromFile(
        MakeBundle("themes.assetbundle", {{"a/broken.png", "not a png"},
                                          {"a/plain.png", png_},
                                          {"a/plain.sprite.json", R"({"border":[1,2]})"}})));
    EXPECT_EQ(other.Load<ImageAsset>("broken"), nullptr);
    const auto plain = other.Load<ImageAsset>("plain");
    ASSERT_NE(plain, nullptr);
    // The sidecar gives two border values where four are needed. The image still loads and still
    // has sprite settings, but with a border of zeros.
    ASSERT_TRUE(plain->Sprite());
    EXPECT_EQ(plain->Sprite()->border, (std::array<float, 4>{0, 0, 0, 0}));
    // Both images come from the same PNG bytes but from separate AssetBundles objects, so ids must
    // differ between decoded objects, not between contents.
    EXPECT_NE(plain->ImageId(), image->ImageId());
}

TEST_F(BundleTest, UnloadNeverFreesAnImageSomeoneStillHolds) {
    AssetBundles bundles;
    const auto bundle = bundles.LoadFromFile(LocalBundle());
    std::shared_ptr<ImageAsset> held = bundles.Load<ImageAsset>("button");
    // The shared pointer returned here is a temporary, so after this statement the test itself
    // holds no strong reference to the text.
    std::weak_ptr<TextAsset> dropped = bundles.Load<TextAsset>("play_levels");
    ASSERT_TRUE(held);
    ASSERT_FALSE(dropped.expired());  // the bundle's cache keeps it

    ASSERT_TRUE(bundles.Unload("local.assetbundle", true));
    EXPECT_TRUE(held->IsDestroyed());
    // Still readable: the pixels belong to the holder now (ASan checks this read).
    EXPECT_EQ(held->Pixels().at(0), 255);
    // The test still holds the bundle at this point, so the text must have been released by Unload
    // clearing the cache, not by the bundle object going away.
    EXPECT_TRUE(dropped.expired());
    // The unloaded bundle object stays safe to ask, and answers nothing.
    EXPECT_FALSE(bundle->IsLoaded());
    EXPECT_EQ(bundle->LoadAsset("button", AssetKind::Image), nullptr);
    EXPECT_EQ(bundles.LoadAsset("button", AssetKind::Image), nullptr);
}

TEST_F(BundleTest, FreeUnreferencedKeepsOnlyHeldAssets) {
    AssetBundles bundles;
    ASSERT_TRUE(bundles.LoadFromFile(LocalBundle()));
    auto held = bundles.Load<TextAsset>("sounds");
    std::weak_ptr<Asset> loose = bundles.LoadAsset("play_levels", AssetKind::Text);
    auto all_text = bundles.LoadAllAssets(AssetKind::Text);
    EXPECT_EQ(all_text.size(), 6u);  // csv x3, sidecar, prefab, json
    // These references have to go before the count, or nothing would be free to release. Of the
    // six texts only the one in held stays, which leaves five, the one watched by loose among
    // them.
    all_text.clear();
    EXPECT_EQ(bundles.FreeUnreferencedAssets(), 5u);
    EXPECT_TRUE(loose.expired());
    EXPECT_EQ(bundles.Load<TextAsset>("sounds"), held);  // still the cached one
    EXPECT_FALSE(held->IsDestroyed());                   // unload without destroy
    bundles.Unload("local.assetbundle", false);
    EXPECT_FALSE(held->IsDestroyed());
    EXPECT_EQ(held->Text(), "1,button,click.ogg\n");
}

TEST_F(BundleTest, OversizedOrDamagedEntriesAreRefusedAndLoggedOnce) {
    // Stored uncompressed so one flipped byte in the file is a CRC error.
    const std::string damaged_text = "1,button,click.ogg\n2,close,close.ogg\n";
    // One byte over the limit: 16777216 + 1 = 16777217, the size the expected message quotes.
    const std::string long_text(static_cast<std::size_t>(MaxEntryBytes(AssetKind::Text)) + 1, 'x');
    const fs::path file = folder_ / "local.assetbundle";
    {
        int error = 0;
        zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        const std::pair<const char*, const std::string*> entries[] = {
            {"assets/sounds.csv", &damaged_text},
            {"assets/long.txt", &long_text},
        };
        for (const auto& [path, data] : entries) {
            zip_source_t* source = zip_source_buffer(archive, data->data(), data->size(), 0);
            const zip_int64_t index = zip_file_add(archive, path, source, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(index, 0);
            // Storing the first entry as it is also lets its text be found in the archive bytes
            // below. The long one is deflated, so a run of one letter takes little room on disk
            // while its unpacked size still breaks the limit.
            zip_set_file_compression(
                archive, static_cast<zip_uint64_t>(index),
                path == std::string("assets/long.txt") ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        }
        ASSERT_EQ(zip_close(archive), 0);
        // The archive is written out by zip_close, so it can be altered only from here on.
        // Replacing one byte keeps every size and offset valid: position 3 turns "1,button" into
        // "1,bXtton", and only the recorded checksum no longer matches.
        std::string bytes = Files::ReadText(file).value_or("");
        const std::size_t at = bytes.find(damaged_text);
        ASSERT_NE(at, std::string::npos);
        bytes[at + 3] = 'X';
        ASSERT_TRUE(Files::WriteText(file, bytes));
    }
    std::vector<std::string> errors;
    const auto token = Log::AddHook([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    AssetBundles bundles;
    ASSERT_TRUE(bundles.LoadFromFile(file));
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"sounds", "assets/sounds.csv is damaged"},
        {"long", "assets/long.txt is too large (16777217 bytes, the limit for a text is 16777216)"},
    };
    for (const Case& c : cases) {
        errors.clear();
        // One card back per card on the table asks for the same entry.
        for (int i = 0; i < 104; ++i) EXPECT_EQ(bundles.Load<TextAsset>(c.name), nullptr) << c.name;
        // All 104 loads fail, but only the first may log. The list is emptied before each case, so
        // the count belongs to one entry.
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
    Log::RemoveHook(token);
}

TEST_F(BundleTest, BuiltInResourcesByNameWithoutExtension) {
    // SetUp doesn't create this folder or its Android subfolder, so the writes below rely on
    // WriteText making missing folders.
    const fs::path resources = folder_ / "resources";
    Files::WriteText(resources / "tarsk_cfg.txt", "a2V5");
    Files::WriteText(resources / "remote_config_defaults.json", "{}");
    Files::WriteText(resources / "Android" / "special.asset", "nested");
    // Placed beside the resource folder so that "../secret" would reach a real file if the name
    // were simply joined to the folder; a refusal then can't be explained by the file being
    // absent.
    Files::WriteText(folder_ / "secret.txt", "outside");
    BuiltInResources builtin(resources);

    EXPECT_EQ(TextOf(builtin.Load<TextAsset>("tarsk_cfg")), "a2V5");
    EXPECT_EQ(TextOf(builtin.Load<TextAsset>("Android/special")), "nested");
    // Two loads of one name give the same object, so built-in resources are cached too.
    EXPECT_EQ(builtin.Load<TextAsset>("tarsk_cfg"), builtin.Load<TextAsset>("tarsk_cfg"));
    // The rules are stricter than for bundles: the name must come without its extension and in its
    // exact letter case. An absolute path matters here because joining one to a folder with
    // std::filesystem discards the folder.
    const std::pair<const char*, bool> names[] = {
        {"tarsk_cfg", true},
        {"remote_config_defaults", true},
        {"tarsk_cfg.txt", false},
        {"TARSK_CFG", false},
        {"../secret", false},
        {"/etc/passwd", false},
        {"", false},
        {"missing", false},
    };
    for (const auto& [name, found] : names) EXPECT_EQ(builtin.Contains(name), found) << name;
    EXPECT_EQ(builtin.Load<ImageAsset>("tarsk_cfg"), nullptr);  // wrong kind
}

}  // namespace
}  // namespace engine
