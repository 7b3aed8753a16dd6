#pragma once
// File helpers for the persistent data folder, and the name matching the
// asset lookup uses.
//
// Writes go through engine::Files (atomic replace). Where a file name comes
// from content or the network it is joined with SafeJoin: a name that would
// leave its folder is refused with a logged error and nothing is written.
// Failures never throw: SaveBytes logs a warning and goes on; SaveLines
// reports false to its caller.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Halcyra::Helpers {

class FileHelper {
public:
    // `file_name` may hold folders below `path` ("bundles/x.assetbundle").
    static void SaveBytes(const std::filesystem::path& path, std::string_view file_name,
                          std::span<const std::uint8_t> bytes);
    static void SaveBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);
    static bool SaveLines(const std::filesystem::path& path, std::string_view file_name,
                          std::span<const std::string> lines);
    static bool SaveLines(const std::filesystem::path& file, std::span<const std::string> lines);
    // Full paths of the files in the folder; empty when it does not exist.
    static std::vector<std::string> GetFiles(const std::filesystem::path& path);
    // False also for a name that would leave `path`.
    static bool Exists(const std::filesystem::path& path, std::string_view file_name);
    static bool Exists(const std::filesystem::path& file);
    // The whole text; "" when the file does not exist or cannot be read.
    static std::string ReadText(const std::filesystem::path& file);
    // The folder part joined with the file name without its extension
    // ("a/b/c.json" -> "a/b/c").
    static std::string GetFileNameWithoutExtension(std::string_view path);
    // Exactly equal; or the same file name ignoring case and, ignoring case,
    // one path equals the other or ends with "/" followed by the other.
    static bool IsSameFile(std::string_view path1, std::string_view path2);
    // 32 lower-case hex digits; "" for a missing or unreadable file.
    static std::string GetMD5HashFromFile(const std::filesystem::path& file);
};

}  // namespace Halcyra::Helpers
