#pragma once
// The four format adapters over the ads SDK. Each holds at most one ad (the
// banner one view for the life of the process), loads it under an ad-unit id,
// says whether it can show, shows it and reports its end through callbacks,
// and hands every paid notice straight to the attribution service.
//
// Every notice but the paid one is handled on the main thread (LoomHelper).
// A notice that arrives after its adapter is gone does nothing.
//
//                 end reported                       on the close notice
//   interstitial  1 s (queue time) after showing,    the end event, if still due
//                 or at the close notice if sooner
//   app-open      the same                           drop the ad, then the end event
//   rewarded      0.2 s after the close notice,      input held 0.2 s (the popup
//                 with whether the reward came       queue's hold), then the end
//
// The end event runs once per showing: it is cleared as it runs, so a
// close notice after the 1-second step (or a second close notice) finds
// nothing to run.
#include <functional>
#include <memory>
#include <string>

#include "engine/base/event.h"
#include "services/ads/ads_sdk.h"

namespace services {

// The paid-ad notice as the attribution service records it: source
// "admob_sdk", revenue = micros / 1000000 in single precision (then
// widened), the currency and the network that served the ad. Any thread.
void ReportAdRevenue(const AdValue& value, const AdResponseInfo& info);
// The revenue as reported: (double)((float)micros / 1000000.0f).
double RevenueOfMicros(std::int64_t micros);

class AdmobBase : public std::enable_shared_from_this<AdmobBase> {
public:
    virtual ~AdmobBase() = default;
    // Loads an ad (the banner: shows it); `call_back` (may be null) hears
    // whether the load worked. `string_id` is the ad-unit key ("" for the
    // adapter's default key).
    virtual void RequestAd(std::function<void(bool)> call_back, const std::string& string_id) = 0;
    virtual bool CanShowAd() = 0;
    virtual void DestoryAd() = 0;
    virtual bool ShowAd(std::function<void(bool)> call_back, std::function<void()> click_back) = 0;
    virtual float GetHeightInPixels() = 0;
};

class AdmobBannerAd : public AdmobBase {
public:
    static constexpr const char* kDefaultKey = "bannerView";
    static constexpr float kRetrySeconds = 30.0f;

    std::shared_ptr<BannerView> bannerView;

    void RequestAd(std::function<void(bool)> call_back, const std::string& string_id) override;
    bool CanShowAd() override { return bannerView != nullptr; }
    void DestoryAd() override;
    bool ShowAd(std::function<void(bool)>, std::function<void()>) override { return false; }
    float GetHeightInPixels() override;
};

// The interstitial and the app-open adapter share everything but the
// differences the flags name.
class AdmobFullScreenAd : public AdmobBase {
public:
    static constexpr float kEndSeconds = 1.0f;

    void RequestAd(std::function<void(bool)> call_back, const std::string& string_id) override;
    bool CanShowAd() override;
    void DestoryAd() override;
    bool ShowAd(std::function<void(bool)> call_back, std::function<void()> click_back) override;
    float GetHeightInPixels() override { return 0; }

    // The held ad (null when none).
    const std::shared_ptr<FullScreenAd>& Held() const { return ad_; }

protected:
    AdmobFullScreenAd(AdFormat format, const char* default_key)
        : format_(format), default_key_(default_key) {}
    void Load(std::function<void(bool)> call_back, const std::string& unit);
    void RunEnd();
    void OnClosed();

    AdFormat format_;
    const char* default_key_;
    std::shared_ptr<FullScreenAd> ad_;
    engine::Event<> end_event_;
    engine::Event<> click_event_;
};

class AdmobInterstitialAd : public AdmobFullScreenAd {
public:
    static constexpr const char* kDefaultKey = "interstitial";
    AdmobInterstitialAd() : AdmobFullScreenAd(AdFormat::Interstitial, kDefaultKey) {}
};

class AdmobOpenAppAd : public AdmobFullScreenAd {
public:
    static constexpr const char* kDefaultKey = "AppOpenAd";
    AdmobOpenAppAd() : AdmobFullScreenAd(AdFormat::AppOpen, kDefaultKey) {}
};

class AdmobRewardedAd : public AdmobBase {
public:
    static constexpr const char* kDefaultKey = "rewardedAd";
    static constexpr float kResultSeconds = 0.2f;

    bool completed = false;
    std::shared_ptr<FullScreenAd> rewardBasedVideo;
    engine::Event<bool> reward_event;

    void RequestAd(std::function<void(bool)> call_back, const std::string& string_id) override;
    bool CanShowAd() override;
    void DestoryAd() override;
    bool ShowAd(std::function<void(bool)> call_back, std::function<void()> click_back) override;
    float GetHeightInPixels() override { return 0; }

private:
    void OnClosed();
};

}  // namespace services
