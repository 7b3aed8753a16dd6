#pragma once
// GoogleAdHelper: the ad service. It starts the ads SDK and the consent
// flow, owns one adapter per format (admob_ads.h) and keeps the cool-down
// flags of the two full-screen formats the pacing rules read (my_ad_helper.h).
//
// Start (StartInitialized, awaited at start-up): the main-thread queue is
// made first; on 1124 MB of memory or less the mediation partners are not
// initialised; the SDK starts, and on its completion the app volume becomes
// 0.5 and, on the main thread, the adapters are made (app-open only on a
// high-end device, then banner, interstitial, rewarded) and
// `initializeWithLoading` is set. The partners' privacy flags are set, the
// consent update requested, and the consent form shown when it is required;
// `initializeWithGDPR` is set when the form is answered, not needed, or the
// update fails. The routine waits frame by frame for the adapters and never
// for the consent.
//
// Every operation does nothing (or answers false / 0) while its adapter is
// null, that is before the SDK has started, and for app-open on a device
// that is not high-end.
//
// Seams wired at start-up (each may be left unset):
//   unit_id     ad-unit id of a key (PlatformStringHelper::GetString); unset: ""
//   high_end    the device is high-end (SystemInfoHelper); unset: false
//   input_hold  holds the popup queue's input for some seconds
//               (MyStackHelper::AppendInputBusy); unset: nothing
//   memory_mb   the device's memory; unset: engine::Device::SystemMemoryMB
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/routine/routine.h"
#include "services/ads/admob_ads.h"
#include "services/ads/ads_sdk.h"

class GoogleAdHelper {
public:
    static constexpr int kNoMediationAtOrBelowMB = 1124;
    static constexpr float kAppVolume = 0.5f;

    struct Hooks {
        std::function<std::string(std::string_view)> unit_id;
        std::function<bool()> high_end;
        std::function<void(float)> input_hold;
        std::function<int()> memory_mb;
    };

    static inline float interstitial_seconds = 0;
    static inline bool interstitial_showing = false;
    static inline std::shared_ptr<services::AdmobInterstitialAd> admobInterstitialAd;
    static inline std::shared_ptr<services::AdmobRewardedAd> admobRewardedAd;
    static inline std::shared_ptr<services::AdmobBannerAd> admobBannerAd;
    static inline std::shared_ptr<services::AdmobOpenAppAd> admobOpenAppAd;
    static inline bool openAd_showing = false;
    static inline bool initializeWithGDPR = false;
    static inline bool initializeWithLoading = false;

    static void SetSdk(std::shared_ptr<services::AdsSdk> sdk);
    static services::AdsSdk* Sdk();
    static void SetHooks(Hooks hooks);

    static engine::Routine StartInitialized();

    static bool IsInterstitialReady();
    static bool IsInterstitialCanShowAd();
    static void UpdateInterstitialSeconds(float seconds) { interstitial_seconds = seconds; }
    static void RequestInterstitialAd(std::function<void(bool)> call_back,
                                      const std::string& string_id = "");
    static void DestroyInterstitialAd();
    static bool ShowInterstitialAd(std::function<void()> call_back,
                                   std::function<void()> click_back);

    static bool IsVideoAdReady();
    static void RequestRewardVideo(std::function<void(bool)> call_back);
    static bool ShowRewardVideo(std::function<void(bool)> call_back);
    static void DestroyRewardVideoAd();

    static float GetHeightInPixels();
    static bool IsBannerReady();
    static void ShowBanner();
    static void DestroyBanner();

    static bool IsAppOpenAdReady();
    static void RequestAppOpenAd(std::function<void(bool)> call_back);
    static void ShowAppOpenAd();
    static void DestroyAppOpenAd();

    static void OnConsentInfoUpdated(std::optional<services::AdError> consentError);
    static void ShowPrivacyOptionsForm();

    // --- for the adapters
    static std::string UnitId(std::string_view key);
    static void HoldInput(float seconds);

    // No SDK, no adapters, flags and seams cleared (tests, between cases).
    static void ResetForTests();

private:
    static void CreateAdapters();
    static void OpenPrivacyLink();
};
