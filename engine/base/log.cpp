/*
 * Sends a message to stderr, the log file and the hooks, one after another under a single lock.
 * The settings, the open file and the hooks live in one LogState that State() hands out. Write
 * cuts an overlong message and takes the time stamp before locking, so lines from different
 * threads can land slightly out of time order. The mutex is not recursive, so a hook must not add
 * or remove hooks or change log settings either.
 */
#include "engine/base/log.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    std::string file_path;
    // Counted up as lines are written and set from the real size on opening, so an older log that
    // is appended to counts toward the cap.
    std::uint64_t file_bytes = 0;
    std::uint64_t file_cap = Log::kDefaultFileCap;
    LogLevel console_level = LogLevel::Info;
    std::vector<std::pair<Log::HookToken, Log::Hook>> hooks;
    // Tokens count up from 1 and are not reused, so an old token cannot remove a newer hook.
    Log::HookToken next_token = 1;
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging may happen during exit
    return *state;
}

void OpenFile(LogState& state) {
    state.file.open(state.file_path, std::ios::app);
    std::error_code ec;
    const auto size = std::filesystem::file_size(state.file_path, ec);
    state.file_bytes = ec ? 0 : size;
}

// The full file moves aside before the line that would pass the cap.
void RotateIfFull(LogState& state, std::size_t next_line) {
    // A line that brings the file exactly to the cap still fits: with a cap of 100, 90 bytes plus
    // 10 stays and 90 plus 11 rotates. A file counted as empty is not rotated, so a line longer
    // than the cap is still written.
    if (state.file_bytes == 0 || state.file_bytes + next_line <= state.file_cap) return;
    // The stream must be closed first, because open() fails on a stream that is already open.
    state.file.close();
    std::error_code ec;
    std::filesystem::rename(state.file_path, state.file_path + ".1", ec);
    OpenFile(state);
}

// Cut on a UTF-8 character boundary so a cut message stays valid text.
std::size_t CutPoint(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text.size();
    // text[cut] is the first byte left out. If it is a continuation byte (10xxxxxx), the cut steps
    // back to the lead byte: "aé" is 3 bytes, and a limit of 2 gives 1, leaving "a".
    std::size_t cut = max_bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

// Taken while the program's statics are set up, before main: the log's
// clock starts with the process, so start-up can be read from the lines.
const std::chrono::steady_clock::time_point g_log_start = std::chrono::steady_clock::now();

}  // namespace

std::string Quote(std::string_view text, std::size_t max_bytes) {
    const std::size_t cut = CutPoint(text, max_bytes);
    std::string out = "\"";
    for (const char c : text.substr(0, cut)) {
        const auto byte = static_cast<unsigned char>(c);
        // A newline becomes \x0a, so quoted text cannot split a log line. Bytes from 0x80 up pass
        // through, which keeps UTF-8 readable.
        if (byte < 0x20 || byte == 0x7f) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    if (cut < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view full_message) {
    std::string cut_message;
    if (full_message.size() > kMaxMessageBytes) {
        cut_message =
            std::string(full_message.substr(0, CutPoint(full_message, kMaxMessageBytes))) +
            "... (cut, " + std::to_string(full_message.size()) + " bytes)";
    }
    // A cut message carries the suffix and so is not empty; empty here means the full message
    // fits.
    const std::string_view message = cut_message.empty() ? full_message : cut_message;
    LogState& state = State();
    const std::string stamp = "[" + std::to_string(Log::MillisecondsSinceStart()) + " ms] ";
    std::lock_guard lock(state.mutex);
    if (level >= state.console_level) {
        std::cerr << stamp << '[' << LogLevelName(level) << "] " << message << '\n';
    }
    if (state.file.is_open()) {
        // The 4 counts "[", "] " and the newline: the 9-byte stamp "[412 ms] ", "info" and "hello"
        // make 22 bytes.
        const std::size_t line_bytes =
            stamp.size() + LogLevelName(level).size() + message.size() + 4;
        RotateIfFull(state, line_bytes);
        state.file << stamp << '[' << LogLevelName(level) << "] " << message << '\n';
        state.file.flush();
        state.file_bytes += line_bytes;
    }
    for (auto& [token, hook] : state.hooks) {
        // The view may point at the local cut_message, so a hook that keeps the text must copy it.
        hook(level, message);
    }
}

std::int64_t Log::MillisecondsSinceStart() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 g_log_start)
        .count();
}

bool Log::SetFile(const std::string& path) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.file.is_open()) state.file.close();
    state.file_path = path;
    if (path.empty()) return true;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    OpenFile(state);
    return state.file.is_open();
}

void Log::SetFileCap(std::uint64_t bytes) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.file_cap = bytes;
}

void Log::SetConsoleLevel(LogLevel level) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.console_level = level;
}

Log::HookToken Log::AddHook(Hook hook) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    HookToken token = state.next_token++;
    state.hooks.emplace_back(token, std::move(hook));
    return token;
}

void Log::RemoveHook(HookToken token) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Write holds the lock while hooks run, so once this returns the hook is not running on
    // another thread and will not be called again.
    std::erase_if(state.hooks, [token](const auto& entry) { return entry.first == token; });
}

}  // namespace engine
