#pragma once
// Shared fixture pieces: a temporary data folder for the whole program, a
// manual main-thread queue standing in for the frame loop, and a log capture.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "../../support/temp_folders.h"
#include "engine/base/log.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"

namespace firebase_test {

// A fresh folder under the program's temporary data folder.
inline std::filesystem::path FreshFolder(const std::string& name) {
    static int counter = 0;
    auto folder = engine::Paths::DataFolder() / (name + "_" + std::to_string(++counter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Answers wait here until the test runs a "frame".
class ManualQueue {
public:
    std::function<void(std::function<void()>)> Poster() {
        return [this](std::function<void()> action) { pending_.push_back(std::move(action)); };
    }
    // Runs frames until nothing is queued; answers that queue more run in
    // the next round, as they would in the next frame.
    int Drain() {
        int frames = 0;
        while (!pending_.empty() && frames < 100) {
            auto now = std::move(pending_);
            pending_.clear();
            for (auto& action : now) action();
            ++frames;
        }
        return frames;
    }
    bool Empty() const { return pending_.empty(); }

private:
    std::vector<std::function<void()>> pending_;
};

class LogCapture {
public:
    LogCapture() {
        token_ = engine::Log::AddHook([this](engine::LogLevel level, std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back({level, std::string(line)});
        });
    }
    ~LogCapture() { engine::Log::RemoveHook(token_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Containing(std::string_view part, engine::LogLevel level) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> found;
        for (const auto& [l, text] : lines_) {
            if (l == level && text.find(part) != std::string::npos) found.push_back(text);
        }
        return found;
    }
    std::vector<std::string> Containing(std::string_view part) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> found;
        for (const auto& entry : lines_) {
            if (entry.second.find(part) != std::string::npos) found.push_back(entry.second);
        }
        return found;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<engine::LogLevel, std::string>> lines_;
    engine::Log::HookToken token_ = 0;
};

// Whole lines of a JSON-lines file; empty when it does not exist.
inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    auto text = engine::Files::IsFile(path) ? engine::Files::ReadText(path) : std::nullopt;
    if (!text) return lines;
    std::string line;
    for (char c : *text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

// The shipped remote-configuration defaults as the built-in resource the
// start loads by name.
class TempDataFolder : public test_support::TempFolders {
public:
    TempDataFolder() : TempFolders("firebase", Shipped::kEmpty) {}

protected:
    void Prepare() override {
        std::filesystem::copy_file(std::filesystem::path(VELMORA_SOURCE_DIR) /
                                       "content/resources/remote_config_defaults.json",
                                   Resources() / "remote_config_defaults.json");
    }
};

}  // namespace firebase_test
