#pragma once
// Writes asset bundles: zip archives whose entry names are the assets' internal
// paths ("assets/builds/local/sounds.csv"). The game compares bundles by the MD5
// of the whole file, so the same inputs must always give the same bytes: entries
// are sorted, every entry carries one fixed timestamp and fixed attributes, and
// nothing about the build machine (times, owners, order of discovery) reaches
// the archive.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::packer {

struct BundleEntry {
    std::string path;            // internal path, stored lower-cased
    std::filesystem::path file;  // where the bytes come from
};

// Empty when the internal path is acceptable, else why not. Internal paths are
// relative, use "/" and never leave their bundle ("..", absolute, drive letters).
std::string CheckInternalPath(std::string_view path);

// Internal paths are matched without regard to case by the game, so they are
// stored in lower case; two inputs that differ only in case are a conflict.
std::string NormalisePath(std::string_view path);

// Reads a pack list: one "internal path<TAB>source file" per line; blank lines
// are skipped. nullopt with `error` set on a malformed line.
std::optional<std::vector<BundleEntry>> ReadPackList(const std::filesystem::path& list,
                                                     std::string& error);

// Writes the bundle atomically (a ".part" file renamed into place). Returns an
// empty string on success, else the reason; on failure `out` is left as it was.
std::string WriteBundle(const std::filesystem::path& out, std::vector<BundleEntry> entries);

// Same, from bytes held in memory (the manifest's table).
struct MemoryEntry {
    std::string path;
    std::string bytes;
};
std::string WriteBundle(const std::filesystem::path& out, std::vector<MemoryEntry> entries);

// Lower-case hexadecimal MD5 of a file's bytes; empty when it cannot be read.
std::string Md5HexOfFile(const std::filesystem::path& file);

// The manifest table: one "file name,md5" line per bundle, sorted by name.
// Empty string on success, else the reason (a bundle that cannot be read).
std::string BuildManifestTable(const std::vector<std::filesystem::path>& bundles,
                               std::string& table);

}  // namespace velmora::packer
