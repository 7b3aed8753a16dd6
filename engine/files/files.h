#pragma once
// File access for the data folder and the shipped folder.
//
// Every function takes a full path that the caller has already built from a
// trusted root and SafeJoin (engine/files/safe_path.h). Failures never throw:
// reads give nothing, writes and moves give false, and each failure is logged
// once with the path and the system's reason.
//
// Writes replace a file atomically: the bytes go to "<path>.tmp", are flushed
// to disk, and the temporary file is renamed over the target, so a crash
// leaves either the old file or the new one, never half of one. Folders are
// created as needed. Safe from any thread for distinct paths.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Files {
public:
    // Files are outside input: a read gives nothing (logged) for a file
    // larger than its limit rather than taking whatever memory it claims.
    // Callers that parse small settings pass their parser's limit.
    static constexpr std::size_t kReadLimit = std::size_t{64} << 20;

    static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path,
                                                              std::size_t max_bytes = kReadLimit);
    static std::optional<std::string> ReadText(const std::filesystem::path& path,
                                               std::size_t max_bytes = kReadLimit);

    static bool WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    static bool WriteText(const std::filesystem::path& path, std::string_view text);

    static bool Exists(const std::filesystem::path& path);  // a regular file or folder
    static bool IsFile(const std::filesystem::path& path);
    // Renames, replacing an existing target; creates the target's folder.
    // Falls back to copy and delete across file systems.
    static bool Move(const std::filesystem::path& from, const std::filesystem::path& to);
    // Deletes a file or a whole folder; a missing path counts as deleted.
    static bool Delete(const std::filesystem::path& path);
    static bool CreateFolders(const std::filesystem::path& folder);
    // Full paths of the regular files directly in a folder, sorted; empty
    // when the folder does not exist.
    static std::vector<std::filesystem::path> ListFiles(const std::filesystem::path& folder);

    // The name the atomic writers use for their temporary file.
    static std::filesystem::path TempPathFor(const std::filesystem::path& path);
};

}  // namespace engine
