#pragma once
// An append-only file of JSON lines in the data folder: what the local
// service stand-ins record in place of talking to an outside service.
//
// Each Append writes one compact JSON object and a newline and flushes it, so
// a reader (a test, a developer with `tail -f`) sees whole lines only. The
// folder is created on first write. A write that fails is logged once per
// file and dropped: losing a stand-in record never stops the game.
//
// Appends are serialised by a lock, so any thread may call (the ad-revenue
// notice arrives on the ads SDK's own thread).

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/base/json.h"

namespace services {

class JsonLinesLog {
public:
    explicit JsonLinesLog(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& Path() const { return path_; }
    // False when the line could not be written (logged the first time).
    bool Append(const engine::Json& record);

private:
    std::filesystem::path path_;
    std::mutex mutex_;
    bool failure_logged_ = false;
};

// Shows enough of a secret to tell two apart in a record ("********rw0n"):
// every character but the last four becomes '*'; four or fewer are all hidden.
std::string MaskSecret(std::string_view secret);

}  // namespace services
