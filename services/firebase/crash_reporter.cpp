/*
 * Keeps crash details ready in static buffers and writes them to one file when the process dies.
 * Install fixes the path, then sets the signal handler, the terminate handler and a log hook; from
 * then on the hook feeds RememberLine, and SetCustomKey fills the key table. Both OnFatalSignal
 * and OnTerminate end in WriteReport, which only reads those buffers. They share g_report_written,
 * so whichever comes first writes the report and the other leaves it alone.
 */
#include "services/firebase/crash_reporter.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <system_error>

#include "engine/base/log.h"
#include "engine/device/device.h"

namespace services {
namespace {

constexpr std::size_t kPathBytes = 1024;
// These sizes include the terminating zero, so a key keeps at most 63 bytes and a value 127;
// CopyBounded cuts the rest.
constexpr std::size_t kKeyBytes = 64;
constexpr std::size_t kValueBytes = 128;
constexpr std::size_t kReasonBytes = 512;
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

struct KeyEntry {
    char key[kKeyBytes];
    char value[kValueBytes];
};

// Everything below is static storage so the signal handler never allocates.
char g_report_path[kPathBytes];
char g_version[64];
KeyEntry g_keys[CrashReporter::kMaxKeys];
std::atomic<std::size_t> g_key_count{0};
char g_tail[CrashReporter::kTailLines][CrashReporter::kLineBytes];
// Counts up without wrapping; the slot is this value modulo kTailLines, and the count also tells
// WriteReport whether the ring has filled yet.
std::atomic<std::size_t> g_tail_next{0};  // total lines remembered so far
std::atomic<bool> g_installed{false};
// A plain flag of the type a signal handler may portably read and write. It is set before writing
// begins, so a second fault during the report does not start the file again.
volatile sig_atomic_t g_report_written = 0;
alignas(16) char g_alt_stack[64 * 1024];

// Copies at most size-1 bytes and always terminates; safe in a handler.
void CopyBounded(char* to, std::size_t size, std::string_view from) {
    const std::size_t n = from.size() < size - 1 ? from.size() : size - 1;
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i] == '\n' ? ' ' : from[i];
    to[n] = 0;
}

void WriteAll(int fd, const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}
void WriteText(int fd, const char* text) {
    WriteAll(fd, text, std::strlen(text));
}
// Digits are filled in from the end of the buffer: -42 puts '2' in byte 23, '4' in 22 and '-' in
// 21, then writes three bytes. Negating as unsigned also handles the smallest long, whose positive
// value does not fit in a long.
void WriteNumber(int fd, long value) {
    char digits[24];
    std::size_t at = sizeof(digits);
    const bool negative = value < 0;
    unsigned long rest =
        negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && at > 1);
    if (negative) digits[--at] = '-';
    WriteAll(fd, digits + at, sizeof(digits) - at);
}

const char* SignalName(int signal_number) {
    switch (signal_number) {
        case SIGSEGV: return "SIGSEGV";
        case SIGABRT: return "SIGABRT";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGBUS: return "SIGBUS";
        default: return "signal";
    }
}

// Writes the whole report; `reason` is complete text, signal or exception.
// Only async-signal-safe calls.
void WriteReport(const char* reason_head, const char* reason_tail, int signal_number) {
    if (g_report_path[0] == 0) return;
    const int fd = ::open(g_report_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    WriteText(fd, "Velmora Spider crash report\nreason: ");
    WriteText(fd, reason_head);
    // The terminate path passes 0, which leaves out the number and name and lets its own tail
    // follow the head directly.
    if (signal_number != 0) {
        WriteText(fd, " ");
        WriteNumber(fd, signal_number);
        WriteText(fd, " (");
        WriteText(fd, SignalName(signal_number));
        WriteText(fd, ")");
    }
    WriteText(fd, reason_tail);
    WriteText(fd, "\npid: ");
    WriteNumber(fd, static_cast<long>(::getpid()));
    WriteText(fd, "\nversion: ");
    WriteText(fd, g_version);
    WriteText(fd, "\n");
    const std::size_t keys = g_key_count.load();
    for (std::size_t i = 0; i < keys && i < CrashReporter::kMaxKeys; ++i) {
        WriteText(fd, "key ");
        WriteText(fd, g_keys[i].key);
        WriteText(fd, ": ");
        WriteText(fd, g_keys[i].value);
        WriteText(fd, "\n");
    }
    WriteText(fd, "--- last log lines, oldest first ---\n");
    const std::size_t total = g_tail_next.load();
    const std::size_t count = total < CrashReporter::kTailLines ? total : CrashReporter::kTailLines;
    // With 70 lines remembered, i runs from 6 to 69 and so reads slots 6 to 63, then 0 to 5, which
    // is oldest first. With fewer than 64 it starts at slot 0.
    for (std::size_t i = total - count; i < total; ++i) {
        const char* line = g_tail[i % CrashReporter::kTailLines];
        // A line still being copied by another thread may lack its end.
        WriteAll(fd, line, ::strnlen(line, CrashReporter::kLineBytes));
        WriteText(fd, "\n");
    }
    ::close(fd);
}

void OnFatalSignal(int signal_number) {
    if (g_report_written == 0) {
        g_report_written = 1;
        WriteReport("signal", "", signal_number);
    }
    // The default action ends the process as the signal says.
    struct sigaction fallback {};
    // The signal is blocked while its own handler runs, so the raise below stays pending and takes
    // effect with the default action once the handler returns.
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal_number, &fallback, nullptr);
    ::raise(signal_number);
}

void OnTerminate() {
    static char reason[kReasonBytes];
    // Set first as the fallback, since terminate can also be called with no exception in flight.
    CopyBounded(reason, sizeof(reason), ": (no exception)");
    if (std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrowing is the way to get from an exception_ptr back to a typed object whose
            // what() can be read.
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            std::string text = std::string(": ") + e.what();
            CopyBounded(reason, sizeof(reason), text);
        } catch (...) {
            CopyBounded(reason, sizeof(reason), ": (not a std::exception)");
        }
    }
    if (g_report_written == 0) {
        // Must be set before the abort below, because SIGABRT is one of the handled signals and
        // OnFatalSignal would otherwise truncate this report.
        g_report_written = 1;
        WriteReport("uncaught exception", reason, 0);
    }
    std::abort();
}

}  // namespace

bool CrashReporter::Install(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        engine::Log::Error("[Crash] cannot create the crash report folder " + folder.string() +
                           ": " + error.message() + "; crashes will not be reported");
        return false;
    }
    const std::string name = "crash_" + std::to_string(static_cast<long long>(std::time(nullptr))) +
                             "_" + std::to_string(static_cast<long long>(::getpid())) + ".txt";
    const std::string path = (folder / name).string();
    // Checked before g_report_path is touched, so a later Install that fails here leaves the
    // earlier path in force. The longest path that fits is 1023 bytes.
    if (path.size() >= kPathBytes) {
        engine::Log::Error("[Crash] the crash report path is too long (" +
                           std::to_string(path.size()) + " bytes); crashes will not be reported");
        return false;
    }
    CopyBounded(g_report_path, kPathBytes, path);
    // The new path is already in place here. Returning early keeps the hook from being added
    // twice, which would put each log line into the tail twice.
    if (g_installed.load()) {
        engine::Log::Info("[Crash] crash reports now go to " + folder.string());
        return true;
    }
    CopyBounded(g_version, sizeof(g_version), engine::Device::Version());

    stack_t alt{};
    alt.ss_sp = g_alt_stack;
    alt.ss_size = sizeof(g_alt_stack);
    ::sigaltstack(&alt, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // Without this flag the handler would run on the ordinary stack and the one given to
    // sigaltstack would go unused.
    action.sa_flags = SA_ONSTACK;
    for (int signal_number : kSignals) ::sigaction(signal_number, &action, nullptr);
    std::set_terminate(OnTerminate);

    engine::Log::AddHook([](engine::LogLevel level, std::string_view message) {
        std::string line = "[";
        line += engine::LogLevelName(level);
        line += "] ";
        line += message;
        RememberLine(line);
    });
    g_installed = true;
    engine::Log::Info("[Crash] crash reports go to " + folder.string());
    return true;
}

bool CrashReporter::IsInstalled() {
    return g_installed.load();
}

std::string CrashReporter::ReportPath() {
    return g_report_path;
}

void CrashReporter::SetCustomKey(std::string_view key, std::string_view value) {
    const std::size_t count = g_key_count.load();
    for (std::size_t i = 0; i < count; ++i) {
        // A known key is overwritten in place, so it keeps its position in the report and still
        // works when the table is full.
        if (key == g_keys[i].key) {
            CopyBounded(g_keys[i].value, kValueBytes, value);
            return;
        }
    }
    if (count >= kMaxKeys) {
        engine::Log::Warning("[Crash] too many custom keys; \"" + std::string(key) + "\" dropped");
        return;
    }
    CopyBounded(g_keys[count].key, kKeyBytes, key);
    CopyBounded(g_keys[count].value, kValueBytes, value);
    g_key_count = count + 1;  // published after the entry is complete
}

void CrashReporter::RememberLine(std::string_view line) {
    // Once the ring is full this is the slot of the oldest line: with 130 lines remembered, the
    // next goes to slot 2. The count grows only after the copy, so a new line is not counted
    // before it is complete.
    const std::size_t slot = g_tail_next.load() % kTailLines;
    g_tail[slot][0] = 0;
    CopyBounded(g_tail[slot], kLineBytes, line);
    g_tail_next.fetch_add(1);
}

}  // namespace services
