/*
 * Starts the ads SDK and the consent flow, then passes each ad operation on to the adapter of its
 * format. The SDK and the hooks sit in two function-level slots, which must be filled before
 * StartInitialized runs. Start-up and consent run side by side and finish through separate flags.
 * For interstitial and app-open ads a showing flag is raised when the ad is shown and lowered a
 * configured time after its end; the show calls do not check it, so callers ask the matching ready
 * method first.
 */
#include "services/ads/google_ad_helper.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/device/device.h"
#include "framework/assets/platform_helper.h"
#include "framework/core/loom_helper.h"
#include "services/firebase/firebase_helper.h"

namespace {

// A function-level static is built on first use, so the slot works even when called while other
// files' globals are still being built.
std::shared_ptr<services::AdsSdk>& SdkSlot() {
    static std::shared_ptr<services::AdsSdk> sdk;
    return sdk;
}

GoogleAdHelper::Hooks& HookSlot() {
    static GoogleAdHelper::Hooks hooks;
    return hooks;
}

}  // namespace

void GoogleAdHelper::SetSdk(std::shared_ptr<services::AdsSdk> sdk) {
    SdkSlot() = std::move(sdk);
}

// The pointer does not own the SDK and is good only while the slot holds it. Jobs that run later
// call Sdk() again for that reason and do not capture it.
services::AdsSdk* GoogleAdHelper::Sdk() {
    return SdkSlot().get();
}

void GoogleAdHelper::SetHooks(Hooks hooks) {
    HookSlot() = std::move(hooks);
}

std::string GoogleAdHelper::UnitId(std::string_view key) {
    const auto& lookup = HookSlot().unit_id;
    return lookup ? lookup(key) : std::string();
}

void GoogleAdHelper::HoldInput(float seconds) {
    if (const auto& hold = HookSlot().input_hold) hold(seconds);
}

engine::Routine GoogleAdHelper::StartInitialized() {
    // The empty job makes the main-thread queue here, before an SDK thread can be the first to
    // post to it.
    LoomHelper::QueueOnMainThread([] {});
    services::AdsSdk* sdk = Sdk();
    if (!sdk) {
        engine::Log::Warning("[Admob] no ads SDK; the game runs without ads");
        co_return;
    }
    const auto& memory = HookSlot().memory_mb;
    const int memory_mb = memory ? memory() : engine::Device::SystemMemoryMB();
    // Must come before Initialize, which would otherwise start the partners. A device with 1124 MB
    // is switched off, one with 1125 MB is not.
    if (memory_mb <= kNoMediationAtOrBelowMB) sdk->DisableMediationInitialization();
    sdk->Initialize([] {
        LoomHelper::QueueOnMainThread([] {
            if (services::AdsSdk* running = Sdk()) running->SetAppVolume(kAppVolume);
            // The adapters are made before the flag is set, because the loop below ends on the
            // flag and whoever awaits this routine expects them to exist.
            CreateAdapters();
            initializeWithLoading = true;
            engine::Log::Info("[Admob] the ads SDK has started");
        });
    });
    // The values go by position, in the order of PartnerPrivacy's fields; swapping two fields of
    // the same type there would change their meaning here without a compile error.
    sdk->SetPartnerPrivacy({true, true, 0, 0});
    sdk->RequestConsentInfoUpdate(false, [](std::optional<services::AdError> error) {
        LoomHelper::QueueOnMainThread([error] { OnConsentInfoUpdated(error); });
    });
    while (!initializeWithLoading) co_await engine::NextFrame();
}

// make_shared is required, since the adapters take weak pointers to themselves. With no `high_end`
// hook the app-open adapter stays null and its operations do nothing.
void GoogleAdHelper::CreateAdapters() {
    const auto& high_end = HookSlot().high_end;
    if (high_end && high_end()) admobOpenAppAd = std::make_shared<services::AdmobOpenAppAd>();
    admobBannerAd = std::make_shared<services::AdmobBannerAd>();
    admobInterstitialAd = std::make_shared<services::AdmobInterstitialAd>();
    admobRewardedAd = std::make_shared<services::AdmobRewardedAd>();
}

void GoogleAdHelper::OnConsentInfoUpdated(std::optional<services::AdError> consentError) {
    services::AdsSdk* sdk = Sdk();
    if (consentError || !sdk) {
        if (consentError) {
            engine::Log::Warning("[Admob] consent update failed: " + consentError->message);
        }
        // The flag says that the consent flow is over, not that consent was given; a failed update
        // or form sets it too, so nothing waits on it for ever.
        initializeWithGDPR = true;
        return;
    }
    sdk->LoadAndShowConsentFormIfRequired([](std::optional<services::AdError> error) {
        LoomHelper::QueueOnMainThread([error] {
            if (error) engine::Log::Warning("[Admob] consent form: " + error->message);
            initializeWithGDPR = true;
        });
    });
}

// Tells whether the adapter exists and the cool-down is over, not whether an ad is loaded;
// IsInterstitialCanShowAd answers that.
bool GoogleAdHelper::IsInterstitialReady() {
    return admobInterstitialAd && !interstitial_showing;
}

bool GoogleAdHelper::IsInterstitialCanShowAd() {
    return admobInterstitialAd && admobInterstitialAd->CanShowAd();
}

void GoogleAdHelper::RequestInterstitialAd(std::function<void(bool)> call_back,
                                           const std::string& string_id) {
    if (admobInterstitialAd) admobInterstitialAd->RequestAd(std::move(call_back), string_id);
}

void GoogleAdHelper::DestroyInterstitialAd() {
    if (admobInterstitialAd) admobInterstitialAd->DestoryAd();
}

bool GoogleAdHelper::ShowInterstitialAd(std::function<void()> call_back,
                                        std::function<void()> click_back) {
    if (!admobInterstitialAd) return false;
    const bool shown = admobInterstitialAd->ShowAd(
        [call_back = std::move(call_back)](bool) {
            if (call_back) call_back();
            // The cool-down counts from the end of the ad, not from its start. If the setting were
            // 30 and the end came at 0.4 s, the flag would drop at 30.4 s.
            LoomHelper::QueueOnMainThread([] { interstitial_showing = false; },
                                          FirebaseHelper::GetFloatValue("interstitialAdIntervals"));
        },
        std::move(click_back));
    // Only a real showing may raise the flag: a refused one registers no end callback, so nothing
    // would ever lower it again.
    if (shown) interstitial_showing = true;
    return shown;
}

// True as soon as the adapter exists, even with no video loaded; ShowRewardVideo then answers
// false and its callback does not run.
bool GoogleAdHelper::IsVideoAdReady() {
    return admobRewardedAd != nullptr;
}

void GoogleAdHelper::RequestRewardVideo(std::function<void(bool)> call_back) {
    if (admobRewardedAd) admobRewardedAd->RequestAd(std::move(call_back), "");
}

bool GoogleAdHelper::ShowRewardVideo(std::function<void(bool)> call_back) {
    return admobRewardedAd && admobRewardedAd->ShowAd(std::move(call_back), nullptr);
}

void GoogleAdHelper::DestroyRewardVideoAd() {
    if (admobRewardedAd) admobRewardedAd->DestoryAd();
}

float GoogleAdHelper::GetHeightInPixels() {
    return admobBannerAd ? admobBannerAd->GetHeightInPixels() : 0.0f;
}

bool GoogleAdHelper::IsBannerReady() {
    return admobBannerAd && admobBannerAd->CanShowAd();
}

// RequestAd covers both cases: the first call creates and loads the view, later ones show the
// hidden view again. IsBannerReady therefore stays true after DestroyBanner.
void GoogleAdHelper::ShowBanner() {
    if (admobBannerAd) admobBannerAd->RequestAd(nullptr, "");
}

void GoogleAdHelper::DestroyBanner() {
    if (admobBannerAd) admobBannerAd->DestoryAd();
}

bool GoogleAdHelper::IsAppOpenAdReady() {
    return admobOpenAppAd && !openAd_showing;
}

void GoogleAdHelper::RequestAppOpenAd(std::function<void(bool)> call_back) {
    if (admobOpenAppAd) admobOpenAppAd->RequestAd(std::move(call_back), "");
}

// Follows the interstitial's cool-down with its own flag and setting; the flag stays up if the ad
// has ended but the interval has not.
void GoogleAdHelper::ShowAppOpenAd() {
    if (!admobOpenAppAd) return;
    const bool shown = admobOpenAppAd->ShowAd(
        [](bool) {
            LoomHelper::QueueOnMainThread([] { openAd_showing = false; },
                                          FirebaseHelper::GetFloatValue("openAdWithIntervals"));
        },
        nullptr);
    if (shown) openAd_showing = true;
}

void GoogleAdHelper::DestroyAppOpenAd() {
    if (admobOpenAppAd) admobOpenAppAd->DestoryAd();
}

// The web page stands in when the SDK's form can't be used: before the consent flow is over,
// without an SDK, or when the form reports an error. That error may come on another thread, so the
// link is opened from the queue.
void GoogleAdHelper::ShowPrivacyOptionsForm() {
    services::AdsSdk* sdk = Sdk();
    if (!initializeWithGDPR || !sdk) {
        OpenPrivacyLink();
        return;
    }
    sdk->ShowPrivacyOptionsForm([](std::optional<services::AdError> error) {
        if (!error) return;
        LoomHelper::QueueOnMainThread([] { OpenPrivacyLink(); });
    });
}

void GoogleAdHelper::OpenPrivacyLink() {
    const std::optional<std::string> url =
        Halcyra::Platform::PlatformHelper::ReadConfig("privacy_url");
    if (!url || url->empty()) {
        engine::Log::Warning("[Admob] no \"privacy_url\" in the platform table");
        return;
    }
    engine::Device::OpenUrl(*url);
}

// Dropping the adapters also quiets jobs they still have in the queue, as those hold weak pointers
// and find nothing to lock.
void GoogleAdHelper::ResetForTests() {
    interstitial_seconds = 0;
    interstitial_showing = false;
    openAd_showing = false;
    initializeWithGDPR = false;
    initializeWithLoading = false;
    admobInterstitialAd.reset();
    admobRewardedAd.reset();
    admobBannerAd.reset();
    admobOpenAppAd.reset();
    SdkSlot().reset();
    HookSlot() = Hooks{};
}
