#pragma once
// The engine log: three levels, one line per message, to stderr and to an
// optional log file, each line opened by the milliseconds since the process
// started ("[412 ms] [info] ..."), plus message hooks that later layers read (the developer
// panel's viewer).
//
// Bounded, whatever the input: a message longer than kMaxMessageBytes is cut
// (callers quoting outside text use Quote, which cuts it much shorter), and
// the log file is rotated once it passes its size cap: the full file becomes
// "<path>.1" (replacing an older one) and a new file starts, so at most two
// caps' worth of log is on disk. Safe to call from any thread; hooks run on the calling
// thread while the log's lock is held, so a hook must not log itself and must
// hand anything that touches game state to the main-thread queue.

#include <cstddef>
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
    // Milliseconds since the process started, as the lines show them.
    static std::int64_t MillisecondsSinceStart();

    static constexpr std::size_t kMaxMessageBytes = 2000;
    static constexpr std::uint64_t kDefaultFileCap = 4ull << 20;

    // Appends every later line to this file (created with its folder when
    // missing). An empty path closes the file. Returns false when it cannot be opened.
    static bool SetFile(const std::string& path);
    // The size past which the log file is rotated; tests use a small one.
    static void SetFileCap(std::uint64_t bytes);
    // Lines below this level are not written to stderr (the file and hooks
    // still see everything). Tests raise it to keep their output readable.
    static void SetConsoleLevel(LogLevel level);

    static HookToken AddHook(Hook hook);
    static void RemoveHook(HookToken token);
};

// Outside text as a log message quotes it: in double quotes, control bytes
// as \xNN, and cut after max_bytes with the full length said
// ("\"1,2,3,\"... (4096 bytes)").
std::string Quote(std::string_view text, std::size_t max_bytes = 64);

}  // namespace engine
