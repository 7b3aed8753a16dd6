#pragma once
// Names that come from content or from the network (bundle names, file names
// in a manifest, an event identifier in a cache file name) are checked before
// any file is opened, so that no outside text can reach a file outside the
// folder it was meant for. Every join of such a name goes through SafeJoin.
//
// Refused: empty names, NUL and other control characters, absolute paths,
// backslashes (a separator on other systems, so never a plain character
// here), "." and ".." components, empty components ("a//b", a trailing "/").
// A bare file name (IsSafeFileName) additionally has no "/" at all.

#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

// A single file name, no folder part: "play_levels_2024_05.csv".
bool IsSafeFileName(std::string_view name);

// A relative path below some folder: "Velmora-Default-GooglePlay/config.assetbundle".
bool IsSafeRelativePath(std::string_view relative);

// folder / relative when relative is safe; otherwise logs an error naming the
// refused text and returns nothing. The folder itself is trusted.
std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& folder,
                                              std::string_view relative);

// The same for a bare file name (no "/" allowed).
std::optional<std::filesystem::path> SafeJoinFileName(const std::filesystem::path& folder,
                                                      std::string_view name);

}  // namespace engine
