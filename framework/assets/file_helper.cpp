/*
 * Saves, lists, reads and hashes files through the engine's file functions, and compares asset
 * paths as plain text. Overloads taking a folder and a file name join the two with SafeJoin first,
 * so a refused name ends the call before any file is touched. The name functions work on strings
 * alone, with '/' as their one separator, and never look at the disk.
 */
#include "framework/assets/file_helper.h"

#include <optional>

#include "engine/assets/asset.h"
#include "engine/base/log.h"
#include "engine/crypto/md5.h"
#include "engine/files/files.h"
#include "engine/files/safe_path.h"

namespace Halcyra::Helpers {
namespace {

std::string_view FileNamePart(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Both arguments must already be lower case. The size test comes first because for equal lengths
// the index below would wrap under zero. "a/bc.json" with "bc.json" gives 9 - 7 - 1 = 1, the '/',
// and matches; "abc.json" gives index 0, an 'a', and does not.
bool EndsWithSlashThen(std::string_view lower_long, std::string_view lower_short) {
    return lower_long.size() > lower_short.size() && lower_long.ends_with(lower_short) &&
           lower_long[lower_long.size() - lower_short.size() - 1] == '/';
}

}  // namespace

void FileHelper::SaveBytes(const std::filesystem::path& path, std::string_view file_name,
                           std::span<const std::uint8_t> bytes) {
    const auto file = engine::SafeJoin(path, file_name);
    if (!file) {
        engine::Log::Warning("Not saving '" + std::string(file_name) + "': unsafe file name");
        return;
    }
    SaveBytes(*file, bytes);
}

void FileHelper::SaveBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    if (!engine::Files::WriteBytes(file, bytes)) {
        engine::Log::Warning("Saving '" + file.string() + "' failed");
    }
}

bool FileHelper::SaveLines(const std::filesystem::path& path, std::string_view file_name,
                           std::span<const std::string> lines) {
    const auto file = engine::SafeJoin(path, file_name);
    return file && SaveLines(*file, lines);
}

bool FileHelper::SaveLines(const std::filesystem::path& file, std::span<const std::string> lines) {
    std::string text;
    // The last line gets its newline too: "a" and "b" become "a\nb\n". Without lines an empty text
    // is still written.
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    return engine::Files::WriteText(file, text);
}

std::vector<std::string> FileHelper::GetFiles(const std::filesystem::path& path) {
    std::vector<std::string> out;
    for (const auto& file : engine::Files::ListFiles(path)) out.push_back(file.string());
    return out;
}

bool FileHelper::Exists(const std::filesystem::path& path, std::string_view file_name) {
    const auto file = engine::SafeJoin(path, file_name);
    return file && engine::Files::Exists(*file);
}

bool FileHelper::Exists(const std::filesystem::path& file) {
    return engine::Files::Exists(file);
}

std::string FileHelper::ReadText(const std::filesystem::path& file) {
    if (!engine::Files::IsFile(file)) return {};
    return engine::Files::ReadText(file).value_or(std::string());
}

std::string FileHelper::GetFileNameWithoutExtension(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, so "v1.2/table" comes back whole.
    if (dot == std::string_view::npos || dot < name_start) return std::string(path);
    return std::string(path.substr(0, dot));
}

bool FileHelper::IsSameFile(std::string_view path1, std::string_view path2) {
    if (path1 == path2) return true;
    const std::string name1 = engine::LowerAscii(FileNamePart(path1));
    const std::string name2 = engine::LowerAscii(FileNamePart(path2));
    // Paths with different file names cannot match below either, so the full paths need no
    // lower-casing.
    if (name1 != name2) return false;
    const std::string lower1 = engine::LowerAscii(path1);
    const std::string lower2 = engine::LowerAscii(path2);
    // The suffix test runs both ways round, so the order of the arguments does not matter.
    return lower1 == lower2 || EndsWithSlashThen(lower1, lower2) ||
           EndsWithSlashThen(lower2, lower1);
}

std::string FileHelper::GetMD5HashFromFile(const std::filesystem::path& file) {
    if (!engine::Files::IsFile(file)) return {};
    return engine::Md5HexOfFile(file).value_or(std::string());
}

}  // namespace Halcyra::Helpers
