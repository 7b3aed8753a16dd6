/*
 * Decides whether a name may be joined onto a folder, and does the join. The checkers return the
 * reason for a refusal, or nullptr when the name passes; the yes-or-no functions test that result,
 * while the joining ones log it and return nothing. The text is judged as it stands, without
 * looking at the disk.
 */
#include "engine/files/safe_path.h"

#include <string>

#include "engine/base/log.h"

namespace engine {
namespace {

// Why a name was refused; nullptr when it is fine.
const char* ComponentProblem(std::string_view part) {
    if (part.empty()) return "empty path component";
    if (part == "." || part == "..") return "'.' or '..' component";
    if (part.size() > 255) return "component longer than 255 bytes";
    for (char c : part) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) return "NUL byte";
        if (byte < 0x20 || byte == 0x7f) return "control character";
        if (c == '\\') return "backslash";
    }
    return nullptr;
}

const char* RelativeProblem(std::string_view relative) {
    if (relative.empty()) return "empty name";
    if (relative.front() == '/') return "absolute path";
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = relative.find('/', start);
        // For the last part `slash` is npos and substr stops at the end. "a/" therefore yields "a"
        // and then an empty part, which is refused.
        const std::string_view part = relative.substr(start, slash - start);
        if (const char* problem = ComponentProblem(part)) return problem;
        if (slash == std::string_view::npos) return nullptr;
        start = slash + 1;
    }
}

const char* FileNameProblem(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name.find('/') != std::string_view::npos) return "folder separator in a file name";
    return ComponentProblem(name);
}

std::optional<std::filesystem::path> Refuse(std::string_view text, const char* problem) {
    Log::Error("Refused file name " + Quote(text, 120) + ": " + problem);
    return std::nullopt;
}

}  // namespace

bool IsSafeFileName(std::string_view name) {
    return FileNameProblem(name) == nullptr;
}

bool IsSafeRelativePath(std::string_view relative) {
    return RelativeProblem(relative) == nullptr;
}

std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& folder,
                                              std::string_view relative) {
    if (const char* problem = RelativeProblem(relative)) return Refuse(relative, problem);
    // Joining an absolute path would discard `folder`, which is why RelativeProblem refuses a
    // leading slash.
    return folder / std::filesystem::path(std::string(relative));
}

std::optional<std::filesystem::path> SafeJoinFileName(const std::filesystem::path& folder,
                                                      std::string_view name) {
    if (const char* problem = FileNameProblem(name)) return Refuse(name, problem);
    return folder / std::filesystem::path(std::string(name));
}

}  // namespace engine
