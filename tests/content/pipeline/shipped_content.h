#pragma once
// Read-only access to the shipped folder the build produced, for the content
// checks: every bundle's entries, looked up the way the game looks them up.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::content_test {

std::filesystem::path ShippedDir();

struct Bundle {
    std::string name;                            // file name, "common.assetbundle"
    std::map<std::string, std::string> entries;  // full path -> bytes, archive order kept below
    std::vector<std::string> order;              // entry names in archive order
};

// Every "*.assetbundle" of the shipped folder, sorted by name; a bundle that
// libzip cannot open is reported through `errors`.
std::vector<Bundle> ReadShippedBundles(std::vector<std::string>& errors);
std::optional<Bundle> ReadBundle(const std::filesystem::path& file, std::string& error);

// The engine's rule: a name matches an entry by full path, file name or file
// name without extension, ignoring case. `extensions` limits the kinds.
std::optional<std::string> FindAsset(const std::vector<Bundle>& bundles, std::string_view name,
                                     const std::vector<std::string>& extensions);

std::string Lower(std::string_view text);
std::vector<std::string> Split(std::string_view text, char separator);
std::string Trim(std::string_view text);
std::string Md5Hex(std::string_view bytes);
std::optional<std::string> ReadFile(const std::filesystem::path& file);

}  // namespace velmora::content_test
