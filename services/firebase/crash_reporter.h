#pragma once
// CrashReporter: what the crash-reporting part of the app-platform service
// does on this platform. A process that dies of a fatal signal (SIGSEGV,
// SIGABRT, SIGFPE, SIGILL, SIGBUS) or of an uncaught exception leaves one
// report file in the crash folder:
//
//   Velmora Spider crash report
//   reason: signal 11 (SIGSEGV)            or: uncaught exception: <what()>
//   pid: 12345
//   version: 0.1.0
//   key debug: false                       (one line per custom key)
//   --- last log lines, oldest first ---
//   [warning] ...
//
// Why it is built the way it is:
// - The signal path may run with the heap or the log's lock in any state, so
//   everything it touches is prepared at Install: the report's path, the
//   version, the custom keys and the log tail live in fixed static buffers,
//   and the handler uses only open, write, close, sigaction and raise. It
//   runs on its own stack, so a stack overflow can still be reported.
// - The log tail is a ring of the last kTailLines lines, filled by a log
//   hook (engine::Log::AddHook) on whatever thread logs. The handler reads the
//   ring without a lock; a line being written at the moment of the crash may
//   come out cut short, which is better than a handler that can deadlock.
// - After writing, the handler restores the default action and raises the
//   signal again, so the process still ends as the signal says (exit status,
//   core dump); the report never turns a crash into a clean exit.
// - An uncaught exception writes its report from the terminate handler (an
//   ordinary context, so what() can be read), then aborts; the SIGABRT that
//   follows sees the report already written and does not replace it.
//
// Install is main-thread only; handlers and the log hook are set up once, and
// a later Install only moves the report to its folder (a forked child that
// must not write over its parent's report calls it again).  The report file name is
// "crash_<unix seconds>_<pid>.txt", fixed at Install, so one process writes
// at most one report. Nothing is uploaded: reports stay in the data folder.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace services {

class CrashReporter {
public:
    static constexpr std::size_t kTailLines = 64;
    static constexpr std::size_t kLineBytes = 480;
    static constexpr std::size_t kMaxKeys = 16;

    // Creates `folder`, prepares the report path and installs the signal and
    // terminate handlers and the log hook. False (logged) when the folder
    // cannot be made or the path does not fit the fixed buffer.
    static bool Install(const std::filesystem::path& folder);
    static bool IsInstalled();
    // The report this process would write; empty before Install.
    static std::string ReportPath();

    // Adds or replaces a key written into the report. Keys beyond kMaxKeys
    // are dropped (logged). Main thread.
    static void SetCustomKey(std::string_view key, std::string_view value);

    // Puts a line into the tail as the log hook does (the hook's own entry
    // point, public for tests that have no log).
    static void RememberLine(std::string_view line);
};

}  // namespace services
