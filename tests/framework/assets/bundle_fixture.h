#pragma once
// Test fixture: zip bundles and built-in resources in a scratch shipped folder.
// The process-wide resources are bound to the shipped folder on first use, so
// the folder is chosen once per test program; each test writes fresh names.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/bundles.h"
#include "engine/assets/resources.h"
#include "engine/base/log.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"

namespace fixture {

namespace fs = std::filesystem;

inline fs::path ShippedFolder() {
    static const fs::path folder = [] {
        fs::path f =
            fs::temp_directory_path() / ("velmora_framework_shipped_" + std::to_string(::getpid()));
        fs::remove_all(f);
        fs::create_directories(f / "resources");
        engine::Paths::SetShippedFolder(f);
        engine::Paths::SetDataFolder(f / "data");  // engine::Prefs() opens its store here
        // Owns its own copy of the path: static destructors run at exit.
        struct Cleanup {
            fs::path folder;
            ~Cleanup() { fs::remove_all(folder); }
        };
        static Cleanup cleanup{f};
        return f;
    }();
    return folder;
}

class BundleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        ShippedFolder();
        engine::Bundles().UnloadAll(false);
    }
    void TearDown() override {
        engine::Bundles().UnloadAll(false);
        for (const auto& file : written_) fs::remove(file);
        engine::FreeUnreferencedAssets();
    }

    // Writes and loads a bundle holding these entries in this order.
    void LoadBundle(const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
        const fs::path file = ShippedFolder() / name;
        int error = 0;
        zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        for (const auto& [path, data] : entries) {
            zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
            ASSERT_GE(zip_file_add(archive, path.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
        }
        ASSERT_EQ(zip_close(archive), 0);
        written_.push_back(file);
        ASSERT_NE(engine::Bundles().LoadFromFile(file), nullptr);
    }

    void WriteResource(const std::string& relative, const std::string& text) {
        const fs::path file = ShippedFolder() / "resources" / relative;
        ASSERT_TRUE(engine::Files::WriteText(file, text));
        written_.push_back(file);
    }

    std::vector<fs::path> written_;
};

}  // namespace fixture
