#pragma once
// A scratch data folder per test program (named by a tag and the process id)
// and, when asked, an empty shipped folder with its "resources" folder, so a
// test program sees neither the player's files nor another program's. The
// whole tree goes at the end of the run.
//
// Register once per program:
//   const auto* const kFolders =
//       ::testing::AddGlobalTestEnvironment(new test_support::TempFolders("layout"));
// (included as "../../support/temp_folders.h", like the other shared pieces)
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "engine/base/log.h"
#include "engine/files/paths.h"

namespace test_support {

// For a suite that keeps its own data folder: a fresh one named by `tag` and
// the process id, made the data folder. The suite removes it when it ends.
inline std::filesystem::path FreshDataFolder(const std::string& tag) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("velmora_" + tag + "_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    engine::Paths::SetDataFolder(folder);
    return folder;
}

class TempFolders : public ::testing::Environment {
public:
    enum class Shipped { kUntouched, kEmpty };

    explicit TempFolders(std::string tag, Shipped shipped = Shipped::kUntouched)
        : tag_(std::move(tag)), shipped_(shipped) {}

    void SetUp() override {
        root_ = FreshDataFolder(tag_);
        std::filesystem::create_directories(root_ / "data");
        engine::Paths::SetDataFolder(root_ / "data");
        if (shipped_ == Shipped::kEmpty) {
            std::filesystem::create_directories(Resources());
            engine::Paths::SetShippedFolder(root_ / "shipped");
        }
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        Prepare();
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

protected:
    // Extra set-up of a program, run after the folders exist.
    virtual void Prepare() {}
    std::filesystem::path Resources() const { return root_ / "shipped" / "resources"; }

private:
    std::string tag_;
    Shipped shipped_;
    std::filesystem::path root_;
};

}  // namespace test_support
