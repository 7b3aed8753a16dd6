/*
 * Reads, writes, moves, deletes and lists files through POSIX calls and std::filesystem, reporting
 * failure by return value. Both readers share ReadInto, which enforces the size limit while the
 * bytes arrive. WriteText forwards to WriteBytes, which fills a temporary file beside the target,
 * flushes it, renames it into place and then syncs the folder; that order is what keeps a crash
 * from leaving half a file. No state is kept between calls.
 */
#include "engine/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/base/log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

void LogFailure(std::string_view what, const fs::path& path, const std::string& reason) {
    Log::Error(std::string(what) + " " + path.string() + " failed: " + reason);
}

// Reads errno, so it has to run before any other call that may change it.
std::string ErrnoText() {
    return std::strerror(errno);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // A write may take fewer bytes than asked: if 4 of 10 are written, the loop goes round
        // again for the other 6.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The rename is only durable once the folder entry itself is on disk.
void SyncFolder(const fs::path& folder) {
    // A bare file name has an empty parent path, which here means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

fs::path Files::TempPathFor(const fs::path& path) {
    fs::path temp = path;
    // Appends to the file name instead of adding a component: "a/x.json" becomes "a/x.json.tmp".
    // Staying in the target's folder lets the rename work within one file system.
    temp += ".tmp";
    return temp;
}

namespace {

// Reads the whole file into `out` (a byte vector or a string), refusing one
// that is or grows past `max_bytes`.
template <class Buffer>
bool ReadInto(const fs::path& path, std::size_t max_bytes, Buffer& out) {
    // `out` must arrive empty, because its size is what counts against the limit. After a failure
    // it may hold part of the file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file gives false without a log line; other reasons are logged.
        if (errno != ENOENT) LogFailure("Reading", path, ErrnoText());
        return false;
    }
    auto too_large = [&] {
        LogFailure("Reading", path, "larger than " + std::to_string(max_bytes) + " bytes");
        ::close(fd);
        return false;
    };
    struct stat info {};
    // The reported size serves as an early refusal and a reservation hint. The loop below still
    // reads to the end, since the file can grow or report a size of 0.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) return too_large();
        out.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[64 * 1024];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            LogFailure("Reading", path, ErrnoText());
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        // `out` never exceeds the limit, so the subtraction cannot wrap. With a limit of 100 and
        // 90 bytes held, 10 more are taken and 11 are refused.
        if (static_cast<std::size_t>(got) > max_bytes - out.size()) return too_large();
        out.insert(out.end(), buffer, buffer + got);
    }
    ::close(fd);
    return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Files::ReadBytes(const fs::path& path,
                                                          std::size_t max_bytes) {
    std::vector<std::uint8_t> bytes;
    if (!ReadInto(path, max_bytes, bytes)) return std::nullopt;
    return bytes;
}

std::optional<std::string> Files::ReadText(const fs::path& path, std::size_t max_bytes) {
    std::string text;
    if (!ReadInto(path, max_bytes, text)) return std::nullopt;
    return text;
}

bool Files::WriteBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
    if (path.has_parent_path() && !CreateFolders(path.parent_path())) return false;
    const fs::path temp = TempPathFor(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        LogFailure("Writing", temp, ErrnoText());
        return false;
    }
    // The data is flushed before the rename; otherwise the new name could reach the disk ahead of
    // its contents.
    const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Taken before close, which may overwrite errno.
    const std::string reason = written ? "" : ErrnoText();
    ::close(fd);
    if (!written) {
        LogFailure("Writing", temp, reason);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        LogFailure("Replacing", path, ErrnoText());
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(path.parent_path());
    return true;
}

bool Files::WriteText(const fs::path& path, std::string_view text) {
    return WriteBytes(path,
                      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool Files::Exists(const fs::path& path) {
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be queried counts as absent.
    return fs::exists(path, error);
}

bool Files::IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool Files::Move(const fs::path& from, const fs::path& to) {
    if (to.has_parent_path() && !CreateFolders(to.parent_path())) return false;
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return true;
    // Only a move between file systems goes on to the copy; other errors end here with the source
    // still in place.
    if (error != std::errc::cross_device_link) {
        LogFailure("Moving " + from.string() + " to", to, error.message());
        return false;
    }
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) {
        LogFailure("Copying " + from.string() + " to", to, error.message());
        return false;
    }
    // The copy is complete by now, so the result stays true even if the source cannot be removed.
    fs::remove_all(from, error);
    return true;
}

bool Files::Delete(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
    if (error) {
        LogFailure("Deleting", path, error.message());
        return false;
    }
    return true;
}

bool Files::CreateFolders(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return true;
    fs::create_directories(folder, error);
    if (error) {
        LogFailure("Creating folder", folder, error.message());
        return false;
    }
    return true;
}

std::vector<fs::path> Files::ListFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return files;
    for (const auto& entry : it) {
        std::error_code entry_error;
        // An entry whose type cannot be read is left out, and the listing goes on.
        if (entry.is_regular_file(entry_error)) files.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting gives callers a stable order.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace engine
