#pragma once
// The engine log: three levels, one line per message, to stderr and to an
// optional log file, plus message hooks that later layers read (the developer
// panel's viewer). Safe to call from any thread; hooks run on the calling
// thread while the log's lock is held, so a hook must not log itself and must
// hand anything that touches game state to the main-thread queue.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel {
    Info,     // normal progress worth keeping in the log
    Warning,  // something unexpected that has a fallback
    Error,    // a failure the player may notice; the program goes on
};

std::string_view LogLevelName(LogLevel level);

class Log {
public:
    using Hook = std::function<void(LogLevel, std::string_view)>;
    using HookToken = std::uint64_t;

    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // Appends every later line to this file (created with its folder when
    // missing). An empty path closes the file. Returns false when it cannot be opened.
    static bool SetFile(const std::string& path);
    // Lines below this level are not written to stderr (the file and hooks
    // still see everything). Tests raise it to keep their output readable.
    static void SetConsoleLevel(LogLevel level);

    static HookToken AddHook(Hook hook);
    static void RemoveHook(HookToken token);
};

}  // namespace engine
