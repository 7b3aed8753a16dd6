/*
 * Turns settings text into a LocalAdsSettings value. Parse starts from the defaults and overwrites
 * only the members the text names, through small readers that check kind and range before they
 * write. A reader rejects a member by throwing Malformed, which Parse catches and turns into a
 * complete set of defaults plus a reason. The caller therefore gets the valid overrides together
 * or none of them. Nothing is kept between calls.
 */
#include "services/ads/local_ads_settings.h"

#include <cmath>
#include <optional>

#include "engine/base/json.h"

namespace services {
namespace {

// Thrown by the readers and caught in Parse, so it stays inside this translation unit. `why` names
// the section and member; Parse puts the file name in front.
struct Malformed {
    std::string why;
};

// The match is exact and case-sensitive: "Fill" gives nullopt, which Parse treats as malformed.
std::optional<FillAnswer> AnswerNamed(std::string_view name) {
    if (name == "fill") return FillAnswer::Fill;
    if (name == "no_fill") return FillAnswer::NoFill;
    if (name == "fail") return FillAnswer::Fail;
    if (name == "cannot_show") return FillAnswer::CannotShow;
    return std::nullopt;
}

// Each reader throws Malformed on a member of the wrong kind or range; an
// absent member keeps the value as it is.
void ReadSeconds(const engine::Json& object, const char* key, float max, float& out,
                 const std::string& where) {
    const engine::Json* member = engine::FindMember(object, key);
    if (!member) return;
    if (!member->is_number()) throw Malformed{where + "." + key + " is not a number"};
    const double value = member->get<double>();
    // The isfinite test is needed because NaN compares false with both bounds and would otherwise
    // pass. Both ends are allowed: with max 60, 0 and 60 are accepted and 60.5 is rejected.
    if (!std::isfinite(value) || value < 0 || value > max) {
        throw Malformed{where + "." + key + " is outside 0.." + std::to_string(int(max))};
    }
    out = static_cast<float>(value);
}

void ReadBool(const engine::Json& object, const char* key, bool& out, const std::string& where) {
    const engine::Json* member = engine::FindMember(object, key);
    if (!member) return;
    if (!member->is_boolean()) throw Malformed{where + "." + key + " is not true or false"};
    out = member->get<bool>();
}

// Any string is accepted, an empty one included, so "error": "" replaces the default text.
void ReadText(const engine::Json& object, const char* key, std::string& out,
              const std::string& where) {
    const engine::Json* member = engine::FindMember(object, key);
    if (!member) return;
    if (!member->is_string()) throw Malformed{where + "." + key + " is not text"};
    out = member->get<std::string>();
}

// Null means the section is absent, which leaves its defaults alone. The pointer refers into
// `root`, so it must not outlive the parsed document.
const engine::Json* Section(const engine::Json& root, std::string_view key) {
    const engine::Json* section = engine::FindMember(root, key);
    if (section && !section->is_object()) {
        throw Malformed{"\"" + std::string(key) + "\" is not an object"};
    }
    return section;
}

}  // namespace

// The names double as the section keys Parse looks up, so changing one changes which settings text
// is understood.
std::string_view FormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::AppOpen: return "app_open";
        case AdFormat::Rewarded: return "rewarded";
    }
    return "unknown";
}

// Formats not touched here keep the member initialisers: an interstitial has latency 0.5 and
// countdown 5. The cast makes the enum value the index, so every AdFormat value must stay below 4
// and the array must grow with the enum.
std::array<FormatSettings, 4> LocalAdsSettings::Defaults() {
    std::array<FormatSettings, 4> formats;
    formats[static_cast<std::size_t>(AdFormat::Banner)].latency = 0.3f;
    formats[static_cast<std::size_t>(AdFormat::AppOpen)].countdown = 3.0f;
    formats[static_cast<std::size_t>(AdFormat::Rewarded)].countdown = 15.0f;
    return formats;
}

// Members that are never looked up are ignored, so a misspelt key goes unreported, while a wrong
// value under a known key discards everything. `error` is written only for malformed text, so a
// caller reusing one string must clear it first.
LocalAdsSettings LocalAdsSettings::Parse(std::string_view text, std::string* error) {
    LocalAdsSettings settings;
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return settings;
    const std::optional<engine::Json> json = engine::ParseJson(text, kFileName);
    // Returns a fresh object, not the half-filled `settings`. For {"banner": {"latency": 2},
    // "rewarded": {"countdown": 301}} the banner latency is already 2 when the rewarded section
    // throws; the result still has 0.3, and the reason reads "rewarded.countdown is outside
    // 0..300".
    auto malformed = [&](const std::string& why) {
        if (error) *error = std::string(kFileName) + ": " + why + "; every format fills";
        return LocalAdsSettings{};
    };
    if (!json || !json->is_object()) return malformed("not a JSON object");
    try {
        for (AdFormat format :
             {AdFormat::Banner, AdFormat::Interstitial, AdFormat::AppOpen, AdFormat::Rewarded}) {
            const std::string name(FormatName(format));
            const engine::Json* section = Section(*json, name);
            if (!section) continue;
            FormatSettings& out = settings.formats[static_cast<std::size_t>(format)];
            if (const engine::Json* answer = engine::FindMember(*section, "answer")) {
                // A value that is not a string becomes nullopt too, so both mistakes give the same
                // message.
                const std::optional<FillAnswer> named =
                    answer->is_string() ? AnswerNamed(answer->get<std::string>()) : std::nullopt;
                if (!named) {
                    throw Malformed{name + ".answer is not fill, no_fill, fail or cannot_show"};
                }
                out.answer = *named;
            }
            ReadText(*section, "error", out.error, name);
            ReadSeconds(*section, "latency", kMaxLatency, out.latency, name);
            ReadSeconds(*section, "countdown", kMaxCountdown, out.countdown, name);
        }
        if (const engine::Json* consent = Section(*json, "consent")) {
            ReadBool(*consent, "required", settings.consent.required, "consent");
            ReadBool(*consent, "fails", settings.consent.fails, "consent");
            ReadBool(*consent, "privacy_form_fails", settings.consent.privacy_form_fails,
                     "consent");
            ReadText(*consent, "error", settings.consent.error, "consent");
        }
        if (const engine::Json* revenue = Section(*json, "revenue")) {
            if (const engine::Json* micros = engine::FindMember(*revenue, "micros")) {
                // The unsigned check must come before the signed read: 9223372036854775808 is one
                // above INT64_MAX and has no int64_t value to compare with 0.
                if (!micros->is_number_integer() ||
                    (micros->is_number_unsigned() &&
                     micros->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) ||
                    micros->get<std::int64_t>() < 0) {
                    throw Malformed{"revenue.micros is not a whole number of 0 or more"};
                }
                settings.revenue.micros = micros->get<std::int64_t>();
            }
            ReadText(*revenue, "currency", settings.revenue.currency, "revenue");
            ReadText(*revenue, "network", settings.revenue.network, "revenue");
        }
    } catch (const Malformed& bad) {
        return malformed(bad.why);
    }
    return settings;
}

}  // namespace services
