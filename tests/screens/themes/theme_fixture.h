/*
 * Runs the theme code on a headless app whose frames the test steps by hand, with bundle access
 * answered by a scripted fake. The test fills the fake's sets and maps, starts a theme routine and
 * runs frames, then reads back the recorded names. Records, theme state, tweens, sprites and
 * loaded bundles live outside the fixture, so they are cleared around each test. A derived fixture
 * that overrides SetUp must call this one first.
 */
#pragma once
// A headless app and a bundle loader the test controls: which bundles and
// files are on the device, and how many frames a load takes.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cardtable/board/poker_art.h"
#include "cardtable/records/game_data.h"
#include "engine/app/app.h"
#include "engine/assets/bundles.h"
#include "engine/core/object.h"
#include "engine/files/paths.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "framework/assets/sprite_helper.h"
#include "screens/themes/theme_helper.h"

class FakeThemeBundles : public ThemeBundles {
public:
    // The transparent comparator lets contains() look up a string_view without building a
    // std::string.
    std::set<std::string, std::less<>> on_device;
    std::set<std::string, std::less<>> files;
    // With 0 a load finishes without waiting for a frame; with 3 it finishes after three NextFrame
    // waits.
    int load_frames = 0;
    std::vector<std::string> loads;  // bundle names, in the order loads finished
    std::vector<std::string> unloaded;
    std::vector<std::string> readied;
    // When set, loading a bundle opens its shipped copy for real.
    bool open_shipped = false;

    bool IsAssetbundleAtLocal(std::string_view name) override { return on_device.contains(name); }
    bool IsAtLocal(std::string_view name) override { return files.contains(name); }
    // The name is taken by value so that the coroutine frame owns it: a reference could dangle
    // while the load waits between frames.
    engine::Routine LoadingBundle(std::string name) override {
        for (int i = 0; i < load_frames; ++i) co_await engine::NextFrame();
        Finish(name);
    }
    engine::Routine LoadingBundleWithAzure(std::string name) override {
        for (int i = 0; i < load_frames; ++i) co_await engine::NextFrame();
        Finish(name);
    }
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> file_bytes;
    // A name without an entry clears whatever the caller's buffer held before, so old bytes can't
    // pass for a fresh load.
    engine::Routine LoadingBytes(std::string name, std::shared_ptr<Bytes> bytes) override {
        if (!bytes) co_return;
        const auto found = file_bytes.find(name);
        if (found == file_bytes.end()) {
            bytes->reset();
        } else {
            *bytes = found->second;
        }
    }
    // Keeps the names of the latest call alone, unlike loads, which grows with each finished load.
    void UnloadAssetBundles(std::span<const std::string> names, bool) override {
        unloaded.assign(names.begin(), names.end());
    }
    engine::Routine ReadyAssetBundle(std::vector<std::string> names) override {
        readied = std::move(names);
        co_return;
    }

private:
    void Finish(const std::string& name) {
        loads.push_back(name);
        // The name is recorded even when the bundle is already open; the check only keeps the
        // shipped copy from being opened twice.
        if (open_shipped && !engine::Bundles().IsLoaded(name)) {
            engine::Bundles().LoadFromFile(engine::Paths::ShippedFolder() / name);
        }
    }
};

class ThemeTest : public ::testing::Test {
protected:
    // The registry is global and outlives a suite, so "Image" stands in for the whole set: if it
    // is there, registration is skipped.
    static void SetUpTestSuite() {
        if (!engine::ComponentRegistry::Global().Has("Image")) {
            engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
        }
    }
    void SetUp() override {
        GameData::ResetForTests();
        ThemeHelper::ResetForTests();
        engine::Paths::SetShippedFolder(std::filesystem::path(VELMORA_BINARY_DIR) / "app/shipped");
        ThemeHelper::SetBundles(&bundles_);
    }
    void TearDown() override {
        PokerArt::Current() = PokerArt();
        ThemeHelper::ResetForTests();
        // This frame runs before the tweens, sprites and bundles go, so work left for the next
        // frame still finds them.
        app_.RunFrame(0.02f);
        engine::TweenManager::Reset();
        Halcyra::Helpers::SpriteHelper::Clear();
        engine::Bundles().UnloadAll(true);
        GameData::ResetForTests();
    }
    void Frames(int count, float dt = 1.0f / 60) {
        for (int i = 0; i < count; ++i) app_.RunFrame(dt);
    }
    // Hosts a routine to its end (or `limit` frames).
    BehaviourScript* Host() {
        // Created on first use and then shared, so several routines in one test run on the same
        // object.
        if (!host_) host_ = engine::Object::Create("test_host")->AddComponent<BehaviourScript>();
        return host_;
    }

    // Writes a bundle of text entries to a scratch folder and loads it.
    void LoadTextBundle(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& entries) {
        // The process id keeps test processes running side by side out of each other's folder.
        const auto folder = std::filesystem::temp_directory_path() /
                            ("velmora_themes_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const auto file = folder / name;
        int error = 0;
        zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        for (const auto& [path, data] : entries) {
            // libzip doesn't copy the buffer here; it reads it in zip_close, so entries must stay
            // alive and unchanged until then.
            zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
            ASSERT_GE(zip_file_add(archive, path.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
        }
        // Closing is what writes the archive to disk, so it has to come before the load.
        ASSERT_EQ(zip_close(archive), 0);
        ASSERT_NE(engine::Bundles().LoadFromFile(file), nullptr);
        std::filesystem::remove_all(folder);
    }

    // Declared first, so the app is built before the other members and destroyed after them.
    engine::App app_{engine::AppOptions::Headless()};
    FakeThemeBundles bundles_;
    BehaviourScript* host_ = nullptr;
};
