/*
 * Turns the text of theme catalogues and win path files into lists of shared records, building
 * asset paths and bundle names from short fields such as a picture name or a number. The
 * background, front and skin readers give ReadRows a fill step, which completes one record and
 * lets AcceptBundles decide whether it stays. ReadAnimations instead fetches each named file
 * through a lookup and has ReadPathPoints convert it. No state is kept between calls.
 */
#include "screens/themes/theme_configs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/assets/asset.h"
#include "engine/base/log.h"
#include "engine/base/strings.h"

namespace {

using engine::Split;

// Keeps an entry only when its bundle names are safe file names.
bool AcceptBundles(std::string_view catalogue, std::string_view identifier,
                   std::initializer_list<std::string_view> bundles) {
    // One bad name drops the whole entry, so a play background with a good picture but a bad
    // thumbnail name is lost too.
    for (std::string_view bundle : bundles) {
        if (ThemeConfigs::IsBundleName(bundle)) continue;
        engine::Log::Warning("Theme catalogue '" + std::string(catalogue) + "': entry '" +
                             std::string(identifier) + "' names the bundle '" +
                             std::string(bundle) + "', which is not a bundle name; dropped");
        return false;
    }
    return true;
}

// One entry per line with at least `min_fields` fields, from line
// `first_line` on; `fill` completes the entry and says whether to keep it.
template <class Entry, class Fill>
std::vector<std::shared_ptr<Entry>> ReadRows(std::string_view text, std::size_t min_fields,
                                             std::size_t first_line, Fill fill) {
    std::vector<std::shared_ptr<Entry>> list;
    const auto lines = Split(text, '\n');
    for (std::size_t i = first_line; i < lines.size(); ++i) {
        const auto fields = Split(lines[i], ',');
        // Short lines, including a blank one at the end of the file, are passed over without a log
        // entry.
        if (fields.size() < min_fields) continue;
        auto entry = std::make_shared<Entry>();
        if (fill(fields, *entry)) list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace

bool PokerFrontConfig::NormalLoaded() const {
    // The parsed template stays in memory after its bundle is unloaded, so the pointer alone would
    // still look loaded. The asset's own state settles it.
    return poker_normal && poker_normal_asset && !poker_normal_asset->IsDestroyed();
}

bool PokerFrontConfig::SpecialLoaded() const {
    return poker_special && poker_special_asset && !poker_special_asset->IsDestroyed();
}

namespace ThemeConfigs {

// The result is a view into the given text, not a copy, and must not outlive it. Text of blanks
// only gives an empty view.
std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlank);
    return text.substr(first, last - first + 1);
}

int ReadInt(std::string_view text) {
    text = Trim(text);
    // std::from_chars accepts a minus sign but no plus sign, so a plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12a" stops at the letter and gives 0, and
    // 99999999999 gives 0 because it does not fit an int.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
    return value;
}

std::string ThreeDigits(int value) {
    // Widened before the sign is removed, since negating the smallest int would overflow.
    const long long wide = value;
    std::string digits = std::to_string(wide < 0 ? -wide : wide);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return wide < 0 ? "-" + digits : digits;
}

std::string FileStem(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The dot is searched for only after the last slash, so "a.b/c" gives "c". Only the last
    // extension is removed: "x.tar.gz" gives "x.tar".
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

bool IsBundleName(std::string_view name) {
    constexpr std::string_view kSuffix = ".assetbundle";
    // The name must be longer than the suffix, so ".assetbundle" alone is refused. Slashes,
    // further dots and capitals fail the character test below, which keeps the name a single plain
    // file name.
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix)) return false;
    const std::string_view stem = name.substr(0, name.size() - kSuffix.size());
    return std::all_of(stem.begin(), stem.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

PokerBackgrounds ReadPokerBackgrounds(std::string_view text) {
    return ReadRows<PokerBackgroundConfig>(
        text, 2, 0, [](const std::vector<std::string>& fields, PokerBackgroundConfig& entry) {
            // Trimming matters because the last field of a CRLF line ends in "\r", which would get
            // into the asset path. "felt.png" gives the bundle
            // "poker_backgrounds_felt.assetbundle". The identifier is kept untrimmed, unlike in
            // the front and skin readers.
            const std::string_view picture = Trim(fields[1]);
            entry.identifier = fields[0];
            entry.asset_path = "assets/builds/themes/poker_backgrounds/" + std::string(picture);
            entry.asset_bundle = "poker_backgrounds_" + FileStem(picture) + ".assetbundle";
            return AcceptBundles(kPokerBackgroundFile, entry.identifier, {entry.asset_bundle});
        });
}

PlayBackgrounds ReadPlayBackgrounds(std::string_view text) {
    return ReadRows<PlayBackgroundConfig>(
        text, 3, 0, [](const std::vector<std::string>& fields, PlayBackgroundConfig& entry) {
            const std::string_view thumbnail = Trim(fields[1]);
            const std::string_view picture = Trim(fields[2]);
            entry.identifier = fields[0];
            entry.asset_path_thumbnail =
                "assets/builds/themes/play_backgrounds_thumbnail/" + std::string(thumbnail);
            entry.asset_bundle_thumbnail =
                "play_backgrounds_thumbnail_" + FileStem(thumbnail) + ".assetbundle";
            entry.asset_path = "assets/builds/themes/play_backgrounds/" + std::string(picture);
            entry.asset_bundle = "play_backgrounds_" + FileStem(picture) + ".assetbundle";
            return AcceptBundles(kPlayBackgroundFile, entry.identifier,
                                 {entry.asset_bundle, entry.asset_bundle_thumbnail});
        });
}

PokerFronts ReadPokerFronts(std::string_view text) {
    return ReadRows<PokerFrontConfig>(
        text, 2, 0, [](const std::vector<std::string>& fields, PokerFrontConfig& entry) {
            // "7" becomes "007" in both paths and bundle names. An unreadable number becomes "000"
            // and the entry stays, while a negative one puts a minus sign in the bundle name and
            // the entry is dropped.
            const std::string nnn = ThreeDigits(ReadInt(fields[1]));
            const std::string root = "Assets/Builds/themes/poker_fronts/" + nnn;
            entry.identifier = std::string(Trim(fields[0]));
            entry.asset_path = root + "/prefabs";
            entry.textures_path = root + "/textures";
            entry.asset_bundle = "poker_fronts_" + nnn + ".assetbundle";
            entry.asset_bundle_thumbnail = "poker_fronts_" + nnn + "_thumbnail.assetbundle";
            entry.poker_front_thumbnail = root + "/poker_front_thumbnail.png";
            return AcceptBundles(kPokerFrontFile, entry.identifier,
                                 {entry.asset_bundle, entry.asset_bundle_thumbnail});
        });
}

ThemeSkins ReadThemeSkins(std::string_view text) {
    // Counts the skins kept, not the lines read. Reading starts at the second line, so the first
    // is treated as a header.
    int accepted = 0;
    return ReadRows<ThemeSkinConfig>(
        text, 4, 1, [&accepted](const std::vector<std::string>& fields, ThemeSkinConfig& entry) {
            const std::string nnn = ThreeDigits(ReadInt(fields[0]));
            entry.identifier = std::string(Trim(fields[0]));
            entry.asset_bundle = "theme_skins_" + nnn + ".assetbundle";
            entry.thumbnail =
                "Assets/Builds/themes/theme_skins/" + nnn + "/theme_skin_thumbnail.png";
            entry.play_background = std::string(Trim(fields[1]));
            entry.poker_background = std::string(Trim(fields[2]));
            entry.poker_front = std::string(Trim(fields[3]));
            // The fifth column is optional; without it the skin has 0 coins.
            entry.booster_coins = fields.size() > 4 ? ReadInt(fields[4]) : 0;
            if (!AcceptBundles(kSkinFile, entry.identifier, {entry.asset_bundle})) return false;
            // Raised only after the bundle check, so the indices start at 1 and have no gaps: if
            // the second of three rows is dropped, the third gets index 2.
            entry.skin_index = ++accepted;
            return true;
        });
}

std::optional<std::vector<engine::Vec3>> ReadPathPoints(std::string_view text) {
    // Gives 0 instead of failing, so a bad token does not remove its pair or shift the pairs after
    // it.
    auto number = [](std::string_view token) {
        token = Trim(token);
        if (!token.empty() && token.front() == '+') token.remove_prefix(1);
        float value = 0;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        // Screen pixels: anything beyond a million is no coordinate (and
        // would overflow the curve's lengths), so it counts as not a number.
        if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(value) ||
            std::abs(value) > 1e6f) {
            return 0.0f;
        }
        return value;
    };
    std::vector<engine::Vec3> points;
    for (std::string_view line : Split(text, '\n')) {
        const auto tokens = Split(line, ' ');
        // Pairs do not run across a line end. "640 1160" becomes (1, 2, 0), before centring.
        for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
            points.push_back({(number(tokens[i]) - 540.0f) * 0.01f,
                              (number(tokens[i + 1]) - 960.0f) * 0.01f, 0.0f});
        }
    }
    // Must come before the search below, whose iterators could not be dereferenced for an empty
    // list.
    if (points.empty()) return std::nullopt;
    const auto [low, high] = std::minmax_element(
        points.begin(), points.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    // This is the midpoint of the extremes, not the average: x values -1, 0 and 3 have the centre
    // 1 and become -2, -1 and 2. It is computed before the loop because low and high point into
    // the list being changed. Heights stay as they are.
    const float centre = (low->x + high->x) / 2;
    for (auto& point : points) point.x -= centre;
    return points;
}

Animations ReadAnimations(std::string_view text, const TextLookup& path_text) {
    Animations list;
    for (std::string_view line : Split(text, '\n')) {
        const auto fields = Split(line, ',');
        // Three fields are required, though only the first is used here. It goes untrimmed into
        // the asset name.
        if (fields.size() < 3) continue;
        const std::string name = std::string(kPathsFolder) + std::string(fields[0]);
        const auto file = path_text ? path_text(name) : std::nullopt;
        // A missing file, or an empty lookup function, skips the entry silently; a file that is
        // found but has no pair is logged.
        if (!file) continue;
        auto points = ReadPathPoints(*file);
        if (!points) {
            engine::Log::Warning("Win path '" + name + "' holds no point pair; skipped");
            continue;
        }
        auto entry = std::make_shared<AnimationConfig>();
        entry->identifier = std::string(fields[0]);
        entry->running_paths = std::move(*points);
        list.push_back(std::move(entry));
    }
    return list;
}

std::vector<engine::Vec3> CloneVector3(const std::vector<engine::Vec3>& running_paths,
                                       int start_index) {
    std::vector<engine::Vec3> rotated(running_paths.size());
    const long long n = static_cast<long long>(running_paths.size());
    // Returns before the modulo, which would divide by zero.
    if (n == 0) return rotated;
    // Brings any start into 0 to n - 1, negative ones included: for five points, -1 gives 4 and 7
    // gives 2. The length is signed here because an unsigned one would turn a negative start into
    // a huge number.
    const long long start = ((start_index % n) + n) % n;
    for (long long i = 0; i < n; ++i) {
        rotated[static_cast<std::size_t>(i)] =
            running_paths[static_cast<std::size_t>((start + i) % n)];
    }
    return rotated;
}

}  // namespace ThemeConfigs
