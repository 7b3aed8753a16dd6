#pragma once
// Text helpers with the rules the game's data files were written for.
//
// Number parsing follows the invariant/en-US culture of the original data:
// surrounding white space is allowed, "." is the decimal point, nothing else
// may follow the number. Integers take an optional sign and digits only and
// fail on overflow; floats also take "," group separators in the integer
// part, an exponent and "Infinity"/"NaN", and overflow to infinity.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Every piece between separators, empty ones included ("a,,b" gives 3).
std::vector<std::string> Split(std::string_view text, char separator);
// Lines split on "\n" with a trailing "\r" removed from each (files saved on Windows).
std::vector<std::string> SplitLines(std::string_view text);
// One line of the game's CSV tables: fields split on "," (no quoting in these tables).
inline std::vector<std::string> SplitCsvLine(std::string_view line) {
    return Split(line, ',');
}

std::string_view Trim(std::string_view text);  // ASCII white space at both ends
std::string_view TrimStart(std::string_view text);
std::string_view TrimEnd(std::string_view text);

std::string ToLower(std::string_view text);  // ASCII letters only
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix);

// On failure `out` is set to 0, as the try-parse convention of the data has it.
bool TryParseInt(std::string_view text, int& out);
bool TryParseLong(std::string_view text, std::int64_t& out);
bool TryParseFloat(std::string_view text, float& out);
bool TryParseDouble(std::string_view text, double& out);

}  // namespace engine
