#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding). Encoding is OpenSSL's;
// decoding is one strict pass of our own (OpenSSL's decoder is lenient).
//
// Decoding is strict so that broken stored text is noticed instead of turned
// into garbage bytes: the length must be a multiple of 4, only the alphabet
// and trailing padding ("=" or "==") may appear, and the unused bits before
// the padding must be zero. Whitespace and line breaks are refused too; a
// caller reading a line or a file trims it first (the decision is the
// caller's, because only it knows whether a stray newline is harmless).
// The empty text decodes to no bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::string Base64Encode(std::span<const std::uint8_t> bytes);
std::string Base64Encode(std::string_view bytes);

// Nothing when the text is not canonical Base64 (see above).
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);
// The same, giving the bytes as a string (UTF-8 payloads).
std::optional<std::string> Base64DecodeToString(std::string_view text);

}  // namespace engine
