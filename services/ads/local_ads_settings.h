#pragma once
// The ads stand-in's switches, read from "ads_settings.json" in the data
// folder at every call, so they can be flipped while the game runs. Every
// member is optional:
//
//   {"interstitial": {"answer": "fill", "latency": 0.8, "countdown": 5},
//    "app_open":     {"answer": "no_fill"},
//    "rewarded":     {"answer": "fail", "error": "Network error"},
//    "banner":       {"answer": "fill", "latency": 0.3},
//    "consent": {"required": true, "fails": false, "privacy_form_fails": false,
//                "error": "Consent service unreachable"},
//    "revenue": {"micros": 12500, "currency": "USD", "network": "Velmora Local Exchange"}}
//
// Per format: "answer" is one of
//   fill         the load brings an ad that can be shown
//   no_fill      the load fails with code 3, "No fill."
//   fail         the load fails with code 0 and the "error" text
//   cannot_show  the load brings an ad, but it says it cannot be shown
//                (a banner counts it as a failed load)
// "latency" is the real seconds a load (or the consent update) takes, 0 to
// 60; "countdown" the seconds before a full-screen ad offers its close button
// (a rewarded ad grants its reward when it runs out), 0 to 300.
//
// Text that is not such an object (wrong kinds, an unknown answer, numbers
// out of range) is malformed: the caller logs the reason and every format
// fills with the defaults, so a typo never leaves the game without ads it
// expects to test.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/ads/ads_sdk.h"

namespace services {

enum class FillAnswer { Fill, NoFill, Fail, CannotShow };

struct FormatSettings {
    FillAnswer answer = FillAnswer::Fill;
    std::string error = "Internal error.";
    float latency = 0.5f;
    float countdown = 5.0f;
};

struct ConsentSettings {
    bool required = false;
    bool fails = false;
    bool privacy_form_fails = false;
    std::string error = "Consent information could not be updated.";
};

struct RevenueSettings {
    std::int64_t micros = 12500;
    std::string currency = "USD";
    std::string network = "Velmora Local Exchange";
};

struct LocalAdsSettings {
    static constexpr std::string_view kFileName = "ads_settings.json";
    static constexpr float kMaxLatency = 60.0f;
    static constexpr float kMaxCountdown = 300.0f;

    // Indexed by AdFormat.
    std::array<FormatSettings, 4> formats = Defaults();
    ConsentSettings consent;
    RevenueSettings revenue;

    const FormatSettings& For(AdFormat format) const {
        return formats[static_cast<std::size_t>(format)];
    }

    static std::array<FormatSettings, 4> Defaults();
    // Defaults for empty text; defaults and the reason in `error` for
    // malformed text.
    static LocalAdsSettings Parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace services
