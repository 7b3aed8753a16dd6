#pragma once
// The theme catalogues: one record per card back, table background,
// card-face set, skin and win path, read from the CSV text assets of the
// loaded bundles.
//
// Every reader is a pure function of the file's text, so the tables of
// cases and the fuzz targets reach them without bundles. Lines are split on
// "\n", fields on "," (no quoting). "Trimmed" removes leading and trailing
// white space, "\r" included, so CRLF files read like LF files. Lines with
// too few fields are skipped; a number field that does not read as an
// integer counts as 0.
//
// The bundle name of every entry is built from content and becomes a file
// name on the device, so an entry whose bundle name is not
// `[a-z0-9_]+.assetbundle` is dropped with a logged warning (a picture named
// "Red Felt.png" would otherwise ask for "poker_backgrounds_Red Felt.assetbundle").
//
// Win paths: a text asset of numbers separated by single blanks, read in
// pairs (x, y) within each line, in pixels of the 1080 x 1920 design screen;
// each pair becomes the point ((x - 540) / 100, (y - 960) / 100, 0) and the
// path is then centred horizontally. A trailing odd token in a line is
// ignored; a token that is not a number, or beyond a million either way,
// counts as 0. A file without a single pair gives no path.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class TemplateAsset;
}

struct PokerBackgroundConfig {
    std::string identifier;
    std::string asset_path;
    std::string asset_bundle;
    bool default_hide = false;
};

struct PlayBackgroundConfig {
    std::string identifier;
    std::string asset_path;
    std::string asset_bundle;
    std::string asset_path_thumbnail;
    std::string asset_bundle_thumbnail;
    bool default_hide = false;
};

struct PokerFrontConfig {
    std::string identifier;
    std::string asset_path;     // folder of "poker_normal" and "poker_special"
    std::string textures_path;  // folder of the face sprites
    std::string asset_bundle;
    std::string asset_bundle_thumbnail;
    std::string poker_front_thumbnail;
    bool default_hide = false;
    // The two face templates, parsed; null until UpdateSolitaire finds them.
    std::shared_ptr<const nlohmann::json> poker_normal;
    std::shared_ptr<const nlohmann::json> poker_special;
    // The template assets they came from: an unloaded bundle marks them
    // destroyed, and a destroyed template no longer counts as loaded.
    std::shared_ptr<const engine::TemplateAsset> poker_normal_asset;
    std::shared_ptr<const engine::TemplateAsset> poker_special_asset;

    bool NormalLoaded() const;
    bool SpecialLoaded() const;
    // Loads both templates (asset_path + "/poker_normal", "/poker_special")
    // when the number-card template is not loaded; a missing one stays null.
    void UpdateSolitaire();
};

struct AnimationConfig {
    std::string identifier;
    bool start_position = true;
    std::vector<engine::Vec3> running_paths;
};

struct ThemeSkinConfig {
    std::string identifier;
    std::string asset_bundle;
    std::string thumbnail;
    std::string play_background;
    std::shared_ptr<PlayBackgroundConfig> play_background_config;
    std::string poker_background;
    std::shared_ptr<PokerBackgroundConfig> poker_background_config;
    std::string poker_front;
    std::shared_ptr<PokerFrontConfig> poker_front_config;
    int booster_coins = 0;
    int skin_index = 0;
};

namespace ThemeConfigs {

using PokerBackgrounds = std::vector<std::shared_ptr<PokerBackgroundConfig>>;
using PlayBackgrounds = std::vector<std::shared_ptr<PlayBackgroundConfig>>;
using PokerFronts = std::vector<std::shared_ptr<PokerFrontConfig>>;
using ThemeSkins = std::vector<std::shared_ptr<ThemeSkinConfig>>;
using Animations = std::vector<std::shared_ptr<AnimationConfig>>;
// The text of a path file by its asset name; nothing when it is missing.
using TextLookup = std::function<std::optional<std::string>(std::string_view name)>;

inline constexpr std::string_view kConfigV2 = "assets/builds/config/v2/";
inline constexpr std::string_view kConfig = "assets/builds/config/";
inline constexpr std::string_view kLocalSkins = "assets/builds/local/theme_skin_config.csv";
inline constexpr std::string_view kPokerBackgroundFile = "theme_poker_background_config.csv";
inline constexpr std::string_view kPlayBackgroundFile = "theme_play_background_config.csv";
inline constexpr std::string_view kPokerFrontFile = "theme_poker_front_config.csv";
inline constexpr std::string_view kSkinFile = "theme_skin_config.csv";
inline constexpr std::string_view kPathsFile = "assets/builds/config/poker_paths_config.csv";
inline constexpr std::string_view kPathsFolder = "assets/builds/config/paths/";

PokerBackgrounds ReadPokerBackgrounds(std::string_view text);
PlayBackgrounds ReadPlayBackgrounds(std::string_view text);
PokerFronts ReadPokerFronts(std::string_view text);
ThemeSkins ReadThemeSkins(std::string_view text);
// The catalogue of paths; each named file is fetched through `path_text`.
Animations ReadAnimations(std::string_view text, const TextLookup& path_text);
// One path file's points, centred; nothing without a single pair.
std::optional<std::vector<engine::Vec3>> ReadPathPoints(std::string_view text);

// Leading and trailing blanks, tabs, "\r", "\n", "\v" and "\f" removed.
std::string_view Trim(std::string_view text);
// A whole (trimmed) integer in int range, else 0.
int ReadInt(std::string_view text);
// "{0:D3}": at least three digits, the sign in front ("7" -> "007", -5 -> "-005").
std::string ThreeDigits(int value);
// The last path segment without its extension ("a/b/c.png" -> "c").
std::string FileStem(std::string_view path);
// `[a-z0-9_]+.assetbundle`.
bool IsBundleName(std::string_view name);

// The path rotated to begin at `start_index`: element i is
// running_paths[(start_index + i) mod length]. Empty for an empty path.
std::vector<engine::Vec3> CloneVector3(const std::vector<engine::Vec3>& running_paths,
                                       int start_index);

}  // namespace ThemeConfigs
