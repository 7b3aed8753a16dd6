#pragma once
// MD5 digests as 32 lower-case hexadecimal digits, the form bundle manifests
// use. MD5 only checks that a download arrived whole; it is not a security
// check and nothing here relies on it being one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

std::string Md5Hex(std::span<const std::uint8_t> bytes);
std::string Md5Hex(std::string_view bytes);

// Streams the file in large blocks (constant memory whatever its size).
// Nothing when the file is missing or unreadable; a read error is logged.
std::optional<std::string> Md5HexOfFile(const std::filesystem::path& path);

}  // namespace engine
