/*
 * Keeps one shared list of time bands, fills it from a parsed text and draws a figure from it for
 * a given play time. StartInitialized and SetConfigs each replace the whole list, GetLevelBeat
 * picks a band and draws from it, and UpdateLevelBeat formats the result into a label. Until a
 * band has been stored, no figure is given and the label stays as it was.
 */
#include "progression/statistics/level_beat_helper.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/base/format.h"
#include "framework/extensions/normal_extensions.h"
#include "framework/localization/localization_helper.h"
#include "services/firebase/firebase_helper.h"

namespace {

std::vector<LevelBeatConfig>& Configs() {
    static std::vector<LevelBeatConfig> configs;
    return configs;
}

// The result is a view into the same characters, so nothing is copied. The cast matters because
// isspace is undefined for a negative char, which a non-ASCII byte can be.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// An en-US number, or 0: text that is not wholly a finite number counts as 0.
float FieldValue(std::string_view field) {
    field = Trim(field);
    // from_chars accepts neither leading blanks nor a plus sign, so both are removed first.
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    float value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value,
                                              std::chars_format::general);
    // Each test catches a different case: no number at all, trailing text (in "12s" parsing stops
    // at the "s"), and "inf" or "nan", which from_chars accepts.
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) {
        return 0;
    }
    return value;
}

// Empty pieces are kept: "a;;b" gives three parts and an empty text gives one empty part. The
// parts are views, so the text must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

engine::Random& LevelBeatHelper::SharedRandom() {
    return Halcyra::Extensions::NormalExtensions::SharedRandom();
}

std::vector<LevelBeatConfig> LevelBeatHelper::ParseConfig(std::string_view text) {
    std::vector<LevelBeatConfig> bands;
    if (text.empty()) return bands;
    for (std::string_view band : Split(text, ';')) {
        const auto fields = Split(band, ',');
        if (fields.size() != 4) continue;
        LevelBeatConfig config;
        config.start_secords = FieldValue(fields[0]);
        config.limit_secords = FieldValue(fields[1]);
        // The largest float lets the ordinary "time < limit" test serve open bands too:
        // "300,-1,10,40" takes a time of 1000.
        if (config.limit_secords < 0) config.limit_secords = std::numeric_limits<float>::max();
        config.start_beat = FieldValue(fields[2]);
        config.limit_beat = FieldValue(fields[3]);
        bands.push_back(config);
    }
    return bands;
}

engine::Routine LevelBeatHelper::StartInitialized() {
    // Clearing before the wait means a call made during that frame finds no bands rather than old
    // ones.
    Configs().clear();
    co_await engine::NextFrame();
    Configs() = ParseConfig(FirebaseHelper::GetStringValue(kConfigKey).value_or(""));
}

const std::vector<LevelBeatConfig>& LevelBeatHelper::level_beat_configs() {
    return Configs();
}

void LevelBeatHelper::SetConfigs(std::vector<LevelBeatConfig> configs) {
    Configs() = std::move(configs);
}

std::optional<float> LevelBeatHelper::GetLevelBeat(float play_secords, engine::Random& random) {
    const auto& configs = Configs();
    if (configs.empty()) return std::nullopt;
    // The last band is the fallback when no range fits: with bands 0-60 and 60-120, a time of 200
    // uses the second. Where ranges overlap, the loop stops at the first match.
    const LevelBeatConfig* band = &configs.back();
    for (const auto& config : configs) {
        if (config.start_secords <= play_secords && play_secords < config.limit_secords) {
            band = &config;
            break;
        }
    }
    // A draw in [0, 1], both ends included.
    const double u = static_cast<double>(random.NextU64() >> 11) /
                     static_cast<double>((std::uint64_t{1} << 53) - 1);
    // For a band from 90 to 40 and u = 0.5 this gives 90 + (-50 * 0.5) = 65, so the order of the
    // ends doesn't matter.
    const double low = band->start_beat, high = band->limit_beat;
    return static_cast<float>(low + (high - low) * u);
}

bool LevelBeatHelper::UpdateLevelBeat(float play_secords, engine::Text* level_beat_label) {
    // The draw comes before the label test, so a null label still uses up a random number when
    // there are bands.
    const auto beat = GetLevelBeat(play_secords);
    if (!beat || !level_beat_label) return false;
    const std::string format =
        Halcyra::Localization::LocalizationHelper::Get("normal_regions")->GetString(kFormatKey, "");
    level_beat_label->SetText(engine::Format(format, *beat));
    return true;
}
