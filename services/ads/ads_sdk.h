#pragma once
// AdsSdk: the ads SDK with mediation and the consent SDK, as the ad service
// (GoogleAdHelper) uses them. Every call the game needs and nothing more:
// start-up with a completion notice, the app volume, switching the mediation
// partners' initialisation off, the partners' privacy flags, the consent
// update, the consent form when required, the privacy-options form; per
// format a load with an answer, can-show, show, destroy and the close, click,
// paid and reward notices; banner views with an adaptive height at the
// bottom of the screen, shown, hidden and measured.
//
// Notices may come on any thread (the stand-in answers from threads of its
// own, as a platform SDK does): callers hand them to the main thread
// themselves, all but the paid notice, which only builds an attribution
// record. Every load answers exactly once.
//
// LocalAdsSdk (local_ads_sdk.h) is the stand-in used on this platform.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace services {

enum class AdFormat { Banner, Interstitial, AppOpen, Rewarded };

// "banner", "interstitial", "app_open", "rewarded": the settings and log names.
std::string_view FormatName(AdFormat format);

struct AdError {
    int code = 0;
    std::string message;
};

// One paid-ad notice: the ad's value in micros of its currency.
struct AdValue {
    std::int64_t value_micros = 0;
    std::string currency_code;
};

// What the ad's response says about where it came from.
struct AdResponseInfo {
    std::string loaded_adapter_source_name;  // the mediated network that served it
};

// A loaded full-screen ad (interstitial, app-open or rewarded). Setting a
// notice replaces the one set before; setting null detaches it.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual AdFormat Format() const = 0;
    virtual bool CanShowAd() const = 0;
    // The reward notice is used by rewarded ads only (null for the others).
    virtual void Show(std::function<void()> on_reward) = 0;
    // Forgets the ad; a destroyed ad can no longer be shown and sends nothing.
    virtual void Destroy() = 0;
    virtual AdResponseInfo ResponseInfo() const = 0;

    virtual void SetOnClosed(std::function<void()> notice) = 0;
    virtual void SetOnClicked(std::function<void()> notice) = 0;
    virtual void SetOnPaid(std::function<void(const AdValue&)> notice) = 0;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    // Loads (and, loaded, shows) a banner; a failure comes as the load-failure notice.
    virtual void LoadAd() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual float HeightInPixels() const = 0;
    virtual void Destroy() = 0;
    virtual AdResponseInfo ResponseInfo() const = 0;

    virtual void SetOnLoadFailed(std::function<void(const AdError&)> notice) = 0;
    virtual void SetOnClicked(std::function<void()> notice) = 0;
    virtual void SetOnPaid(std::function<void(const AdValue&)> notice) = 0;
};

// The two mediation partners' privacy flags, as the game sets them.
struct PartnerPrivacy {
    bool first_user_consent = false;
    bool first_do_not_sell = false;
    int second_gdpr_consent = 0;
    int second_personalised_consent = 0;
};

class AdsSdk {
public:
    using FullScreenLoaded =
        std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;
    using FormDone = std::function<void(std::optional<AdError>)>;

    virtual ~AdsSdk() = default;

    // --- the ads SDK
    virtual void DisableMediationInitialization() = 0;
    virtual void Initialize(std::function<void()> completed) = 0;
    virtual void SetAppVolume(float volume) = 0;
    virtual void SetPartnerPrivacy(const PartnerPrivacy& flags) = 0;

    // One load; `done` gets the ad, or null and the error.
    virtual void LoadFullScreen(AdFormat format, const std::string& unit_id,
                                FullScreenLoaded done) = 0;
    // An anchored adaptive banner for portrait at `width_pixels`, at the bottom.
    virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unit_id,
                                                     float width_pixels) = 0;

    // --- the consent SDK
    virtual void RequestConsentInfoUpdate(bool under_age_of_consent, FormDone done) = 0;
    // Loads the consent form and shows it when the player must answer one;
    // `dismissed` runs when it is answered (or at once when none is needed).
    virtual void LoadAndShowConsentFormIfRequired(FormDone dismissed) = 0;
    virtual void ShowPrivacyOptionsForm(FormDone done) = 0;
};

}  // namespace services
