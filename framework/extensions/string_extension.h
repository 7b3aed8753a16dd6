#pragma once
// StringExtension: shortened names, Base64 of UTF-8 text, grouped numbers.
#include <optional>
#include <string>
#include <string_view>

namespace Halcyra::Extensions::StringExtension {

// A length below 8 counts as 7; longer text keeps length - 3 characters
// (whole UTF-8 characters) followed by "...".
std::string ToShortString(std::string_view content, int length);
// Base64 of the bytes; "" for "".
std::string TOBase64(std::string_view content);
// The decoded text; "" for "". Invalid Base64 is the caller's to handle: it
// gives nullopt, never a guess.
std::optional<std::string> FromBase64(std::string_view content);
// "{0:N0}": 1234567 -> "1,234,567".
std::string ToLongString(int number);

}  // namespace Halcyra::Extensions::StringExtension
