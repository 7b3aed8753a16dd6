#pragma once
// LocalAdsSdk: the ads and consent stand-in. It really shows ads: each
// full-screen ad, the banner and the consent forms are screens on an overlay
// drawn above every canvas of the game (the platform SDK draws in a window of
// its own), built from the templates under "ads_sdk/" in the local bundle.
//
//   interstitial, app-open  the creative, the ad-unit id and a countdown;
//                           when it runs out, the close button
//   rewarded                the same, with the close button from the start;
//                           the countdown running out raises the reward
//                           notice (closing sooner earns nothing)
//   banner                  a strip at the bottom of the screen, its height
//                           the anchored adaptive height for the width asked
//   consent                 the consent form (when required and not yet
//                           answered) and the privacy-options form
//
// While a full-screen ad or a form is up it takes every touch and the back
// key (which presses its close button once that is shown). Tapping the
// creative or its button raises the click notice; nothing opens, nothing
// leaves the machine.
//
// Switches come from "ads_settings.json" (local_ads_settings.h), read at
// every call. Loads take their "latency" of real time; every answer and
// notice is then delivered from a thread of its own, as a platform SDK's
// would. Every notice, and every call that changes something, is one line in
// "ads_events.jsonl" in the data folder. The consent answer and the
// partners' privacy flags are kept in "ads_consent.json" there and go
// nowhere else.
//
// Calls come on the main thread; the stand-in's host object ("Local Ads SDK")
// is made on first use and drives the waits and countdowns each frame.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/core/handle.h"
#include "services/ads/ads_sdk.h"
#include "services/ads/local_ads_settings.h"
#include "services/attribution/json_lines_log.h"

namespace engine {
class Object;
}

namespace services {

class LocalAdsHost;

class LocalAdsSdk : public AdsSdk, public std::enable_shared_from_this<LocalAdsSdk> {
public:
    static constexpr const char* kEventsFileName = "ads_events.jsonl";
    static constexpr const char* kConsentFileName = "ads_consent.json";
    // Above the game's top overlay (32767).
    static constexpr int kBannerOrder = 40000;
    static constexpr int kScreenOrder = 40001;
    // A form stays above an ad that comes up while it waits for its answer.
    static constexpr int kFormOrder = 40002;
    // Nothing to start on a desktop: the answer comes with the next frame.
    static constexpr float kInitializeSeconds = 0.0f;
    static constexpr int kNoFillCode = 3;

    LocalAdsSdk(std::filesystem::path settings_file, std::filesystem::path folder);
    ~LocalAdsSdk() override;
    LocalAdsSdk(const LocalAdsSdk&) = delete;
    LocalAdsSdk& operator=(const LocalAdsSdk&) = delete;

    // Settings, events and consent in DataFolder().
    static std::shared_ptr<LocalAdsSdk> InDataFolder();

    // The anchored adaptive banner height for a portrait width, in pixels.
    static float AdaptiveBannerHeight(float width_pixels);

    void DisableMediationInitialization() override;
    void Initialize(std::function<void()> completed) override;
    void SetAppVolume(float volume) override;
    void SetPartnerPrivacy(const PartnerPrivacy& flags) override;
    void LoadFullScreen(AdFormat format, const std::string& unit_id,
                        FullScreenLoaded done) override;
    std::shared_ptr<BannerView> CreateBanner(const std::string& unit_id,
                                             float width_pixels) override;
    void RequestConsentInfoUpdate(bool under_age_of_consent, FormDone done) override;
    void LoadAndShowConsentFormIfRequired(FormDone dismissed) override;
    void ShowPrivacyOptionsForm(FormDone done) override;

    // --- what tests and a developer look at
    LocalAdsSettings Settings();
    bool MediationInitializationDisabled() const { return mediation_disabled_; }
    float AppVolume() const { return app_volume_; }
    // The stored consent answer: "granted", "denied" or "" (never answered).
    std::string StoredConsent() const;
    PartnerPrivacy StoredPartnerPrivacy() const;
    // The screen up now (a full-screen ad or a form), or null.
    engine::Object* Screen() const;
    engine::Object* BannerStrip() const;
    // Presses a control of the screen up now, as a touch would: "close",
    // "creative", "consent", "decline". False when it is not there or hidden.
    bool Press(const std::string& control);
    const std::filesystem::path& EventsPath() const { return events_.Path(); }

    // Internal: the host's per-frame call, the shared log and the overlay.
    void Tick();
    void Record(engine::Json line);
    // `answer` runs on a delivery thread once `delay` real seconds have
    // passed, after `main` (the stand-in's own bookkeeping) on the main thread.
    void Deliver(float delay, std::function<void()> answer, std::function<void()> main = nullptr);
    bool ScreenUp() const;
    bool OnBackKey();

    struct Pending {
        double due = 0;
        std::function<void()> main;
        std::function<void()> answer;
    };
    class FullScreen;
    class Banner;
    class Form;

private:
    friend class LocalAdsHost;
    void EnsureHost();
    void ShowForm(bool privacy_options, FormDone done);
    void StoreConsent(const std::string& answer);
    engine::Json ReadConsentFile() const;

    std::filesystem::path settings_file_;
    std::filesystem::path consent_file_;
    JsonLinesLog events_;
    std::string last_settings_error_;
    bool mediation_disabled_ = false;
    float app_volume_ = 1.0f;
    std::vector<Pending> pending_;
    std::shared_ptr<FullScreen> showing_;
    std::shared_ptr<Form> form_;
    std::vector<std::weak_ptr<Banner>> banners_;
    engine::Handle<LocalAdsHost> host_;
};

}  // namespace services
