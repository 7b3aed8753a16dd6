#include "engine/base/log.h"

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
    LogLevel console_level = LogLevel::Info;
    std::vector<std::pair<Log::HookToken, Log::Hook>> hooks;
    Log::HookToken next_token = 1;
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging may happen during exit
    return *state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (level >= state.console_level) {
        std::cerr << '[' << LogLevelName(level) << "] " << message << '\n';
    }
    if (state.file.is_open()) {
        state.file << '[' << LogLevelName(level) << "] " << message << '\n';
        state.file.flush();
    }
    for (auto& [token, hook] : state.hooks) {
        hook(level, message);
    }
}

bool Log::SetFile(const std::string& path) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.file.is_open()) state.file.close();
    if (path.empty()) return true;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    state.file.open(path, std::ios::app);
    return state.file.is_open();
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
    std::erase_if(state.hooks, [token](const auto& entry) { return entry.first == token; });
}

}  // namespace engine
