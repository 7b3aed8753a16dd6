// The update table's pure part (versions, the table, the decision), in a
// file of its own so the fuzz target builds it without the scene code.
#include <charconv>
#include <vector>

#include "progression/popups/application_version_helper.h"

namespace {

// The "\r" matters for tables with Windows line ends: splitting at "\n" leaves it at the end of
// the second field, as in "1.3\r", and Trim takes it off before the digits are checked.
constexpr std::string_view kSpaces = " \t\r\n\v\f";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kSpaces);
    return text.substr(first, last - first + 1);
}

// Gives one part more than there are separators, empty ones included: "1..3" becomes "1", "" and
// "3", and an empty text gives one empty part. The parts are views, so the text must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

std::optional<ApplicationVersionHelper::Version> ApplicationVersionHelper::ParseVersion(
    std::string_view text) {
    const std::vector<std::string_view> parts = Split(Trim(text), '.');
    if (parts.size() < 2 || parts.size() > 4) return std::nullopt;
    Version version;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        // The digit check is needed besides from_chars, which accepts a leading minus sign: "1.-3"
        // is refused here, and so is the empty last part of "1.".
        if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        long value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The explicit limit gives the same bound whatever the width of long: 2147483648 fails
        // through ec where long has 32 bits and through the comparison where it has 64.
        if (ec != std::errc{} || end != part.data() + part.size() || value > 2147483647L) {
            return std::nullopt;
        }
        version.parts[i] = value;
    }
    return version;
}

std::optional<ApplicationVersionHelper::VersionTable> ApplicationVersionHelper::ParseTable(
    std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::string_view line : Split(text, '\n')) {
        if (!Trim(line).empty()) lines.push_back(line);
        if (lines.size() == 2) break;
    }
    if (lines.size() < 2) return std::nullopt;
    VersionTable table;
    Version* targets[2] = {&table.newest, &table.minimum};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::vector<std::string_view> fields = Split(lines[i], ',');
        if (fields.size() < 2) return std::nullopt;
        const auto version = ParseVersion(fields[1]);
        if (!version) return std::nullopt;
        *targets[i] = *version;
    }
    return table;
}

// The newest version is checked first, so a running version that has reached it is not prompted
// even if the minimum is higher. With newest 1.4 and minimum 1.2, running 1.3 gets Closable at
// launch and None after a game, while 1.1 gets Forced both times. Parts compare as numbers from
// left to right, so 1.10 is above 1.9.
ApplicationVersionHelper::Prompt ApplicationVersionHelper::Decide(const VersionTable& table,
                                                                  const Version& running,
                                                                  bool play_mute) {
    if (!(table.newest > running)) return Prompt::None;
    const bool supported = running >= table.minimum;
    if (play_mute && supported) return Prompt::None;
    return supported ? Prompt::Closable : Prompt::Forced;
}
