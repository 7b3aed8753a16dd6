/*
 * Adapts the ads SDK to one request, show and end pattern for banner, interstitial, app-open and
 * rewarded ads. A request turns a key into an ad-unit id and loads through the SDK; the
 * full-screen adapters keep the ad that comes back and attach their notices just before showing
 * it. Because SDK notices may come on another thread, those that touch an adapter are queued to
 * the main thread with a weak pointer, locked only when the job runs. Paid notices skip the queue
 * and go straight to attribution. Adapters must be owned by a shared_ptr.
 */
#include "services/ads/admob_ads.h"

#include "engine/app/app.h"
#include "engine/device/device.h"
#include "framework/core/loom_helper.h"
#include "services/ads/google_ad_helper.h"
#include "services/attribution/attribution_helper.h"

namespace services {
namespace {

// The notice of an ad that may be gone by the time it is asked.
template <class Ad>
std::function<void(const AdValue&)> PaidNotice(const std::shared_ptr<Ad>& ad) {
    // The ad stores this notice, so a strong pointer here would make the ad own itself and never
    // be freed. If the ad is already gone the revenue is still reported, only with an empty
    // network name.
    const std::weak_ptr<Ad> weak = ad;
    return [weak](const AdValue& value) {
        AdResponseInfo info;
        if (auto alive = weak.lock()) info = alive->ResponseInfo();
        ReportAdRevenue(value, info);
    };
}

// shared_from_this gives a pointer to AdmobBase, hence the cast back to the concrete adapter. It
// throws std::bad_weak_ptr when no shared_ptr owns the adapter, so this can't be used from a
// constructor or on a stack object.
template <class T>
std::weak_ptr<T> WeakOf(T* adapter) {
    return std::static_pointer_cast<T>(adapter->shared_from_this());
}

// Runs an event once: its listeners are cleared before they run, so a later
// call finds nothing.
template <class... Args>
void RunOnce(engine::Event<Args...>& event, Args... args) {
    // Invoking a copy lets a listener start another showing: the listeners that showing adds go
    // into the emptied event and are not wiped afterwards.
    engine::Event<Args...> run = event;
    event.RemoveAllListeners();
    run.Invoke(args...);
}

// Detaches the notices, destroys the ad in the SDK and forgets it.
void DropAd(std::shared_ptr<FullScreenAd>& ad) {
    // The notices are detached before Destroy, so destroying an ad can't report a close to the
    // adapter. `ad` is the adapter's own member, passed by reference, and is null on return; a
    // second call does nothing.
    if (!ad) return;
    ad->SetOnPaid(nullptr);
    ad->SetOnClicked(nullptr);
    ad->SetOnClosed(nullptr);
    ad->Destroy();
    ad.reset();
}

// One load whose answer is handed to `answer` on the main thread while the
// adapter lives; an ad that arrives for a gone adapter is destroyed.
template <class Adapter>
void LoadOnMain(
    AdsSdk& sdk, AdFormat format, const std::string& unit, const std::weak_ptr<Adapter>& weak,
    std::function<void(Adapter&, std::shared_ptr<FullScreenAd>, bool has_error)> answer) {
    sdk.LoadFullScreen(format, unit,
                       [weak, answer = std::move(answer)](std::shared_ptr<FullScreenAd> ad,
                                                          std::optional<AdError> error) {
                           // The adapter is locked inside the queued job, not on the SDK's thread,
                           // so `self` keeps it alive for the whole of `answer`. When the adapter
                           // is gone, `answer` is skipped and the requester's callback does not
                           // run.
                           LoomHelper::QueueOnMainThread([weak, answer, ad = std::move(ad),
                                                          has_error = error.has_value()]() mutable {
                               auto self = weak.lock();
                               if (!self) {
                                   if (ad) ad->Destroy();
                                   return;
                               }
                               answer(*self, std::move(ad), has_error);
                           });
                       });
}

}  // namespace

// A float holds whole numbers exactly only up to 16,777,216, so 16,777,217 micros are reported as
// 16.777216. Widening to double afterwards does not bring the lost digits back.
double RevenueOfMicros(std::int64_t micros) {
    return static_cast<double>(static_cast<float>(micros) / 1000000.0f);
}

void ReportAdRevenue(const AdValue& value, const AdResponseInfo& info) {
    AdRevenueRecord record;
    record.source = "admob_sdk";
    record.revenue = RevenueOfMicros(value.value_micros);
    record.currency = value.currency_code;
    record.network = info.loaded_adapter_source_name;
    AttributionHelper::Service().TrackAdRevenue(record);
}

// ---------------------------------------------------------------------------
// Banner

void AdmobBannerAd::RequestAd(std::function<void(bool)>, const std::string& string_id) {
    // One view serves every request: once it exists, a new request only shows it again, and a
    // different `string_id` has no effect.
    if (bannerView) {
        bannerView->Show();
        return;
    }
    AdsSdk* sdk = GoogleAdHelper::Sdk();
    if (!sdk) return;
    const std::string unit = GoogleAdHelper::UnitId(string_id.empty() ? kDefaultKey : string_id);
    // The window the game draws in, in pixels (the device's screen when no app runs).
    const engine::App* app = engine::App::Current();
    const float width =
        app ? app->ScreenSize().x : static_cast<float>(engine::Device::ScreenSize().width);
    // The view is stored before its notices are set, and the load starts last, so a quick failure
    // or payment already finds its handler. A null view leaves the member empty and the next
    // request tries again.
    bannerView = sdk->CreateBanner(unit, width);
    if (!bannerView) return;
    const std::weak_ptr<AdmobBannerAd> weak = WeakOf(this);
    bannerView->SetOnClicked([] {});
    // Each failure books one new load 30 seconds later, and a failure of that load books the next,
    // so retries go on until a load succeeds or the adapter is gone.
    bannerView->SetOnLoadFailed([weak](const AdError&) {
        LoomHelper::QueueOnMainThread(
            [weak] {
                auto self = weak.lock();
                if (self && self->bannerView) self->bannerView->LoadAd();
            },
            kRetrySeconds);
    });
    bannerView->SetOnPaid(PaidNotice(bannerView));
    bannerView->LoadAd();
}

// Only hides the view. It stays held, so CanShowAd still answers true and the next RequestAd shows
// it without a new load.
void AdmobBannerAd::DestoryAd() {
    if (bannerView) bannerView->Hide();
}

float AdmobBannerAd::GetHeightInPixels() {
    return bannerView ? bannerView->HeightInPixels() : 0.0f;
}

// ---------------------------------------------------------------------------
// Interstitial and app-open

void AdmobFullScreenAd::RequestAd(std::function<void(bool)> call_back,
                                  const std::string& string_id) {
    const std::string unit = GoogleAdHelper::UnitId(string_id.empty() ? default_key_ : string_id);
    if (format_ == AdFormat::AppOpen) {
        // The app-open request starts from the main-thread queue.
        const std::weak_ptr<AdmobFullScreenAd> weak = WeakOf(this);
        LoomHelper::QueueOnMainThread([weak, call_back = std::move(call_back), unit]() mutable {
            if (auto self = weak.lock()) self->Load(std::move(call_back), unit);
        });
        return;
    }
    Load(std::move(call_back), unit);
}

// The held ad is dropped before the load starts, so CanShowAd answers false until the new ad
// arrives. Without an SDK the callback hears false at once, inside this call.
void AdmobFullScreenAd::Load(std::function<void(bool)> call_back, const std::string& unit) {
    DestoryAd();
    AdsSdk* sdk = GoogleAdHelper::Sdk();
    if (!sdk) {
        if (call_back) call_back(false);
        return;
    }
    const AdFormat format = format_;
    LoadOnMain<AdmobFullScreenAd>(
        *sdk, format, unit, WeakOf(this),
        [format, call_back = std::move(call_back)](
            AdmobFullScreenAd& self, std::shared_ptr<FullScreenAd> ad, bool has_error) {
            // An ad that came in meanwhile (an overlapping request) is
            // dropped: the adapter holds one ad, the newest.
            self.DestoryAd();
            // App-open needs an ad and no error; the interstitial looks at the ad alone. An answer
            // carrying both would count as a success for the interstitial and as a failure for
            // app-open.
            const bool success = format == AdFormat::AppOpen ? !has_error && ad : ad != nullptr;
            self.ad_ = success ? std::move(ad) : nullptr;
            if (call_back) call_back(success);
        });
}

bool AdmobFullScreenAd::CanShowAd() {
    return ad_ && ad_->CanShowAd();
}

void AdmobFullScreenAd::DestoryAd() {
    DropAd(ad_);
}

// False means nothing was shown and neither callback will run. After true, the end callback gets
// true from whichever comes first, the close notice or the one-second step; with a close at 0.4 s
// it runs then, and the step at 1 s finds the event empty.
bool AdmobFullScreenAd::ShowAd(std::function<void(bool)> call_back,
                               std::function<void()> click_back) {
    if (!CanShowAd()) return false;
    end_event_.RemoveAllListeners();
    end_event_.AddListener([call_back] {
        if (call_back) call_back(true);
    });
    if (format_ == AdFormat::Interstitial) {
        click_event_.RemoveAllListeners();
        if (click_back) click_event_.AddListener(click_back);
    }
    const std::weak_ptr<AdmobFullScreenAd> weak = WeakOf(this);
    ad_->SetOnClosed(nullptr);
    ad_->SetOnClosed([weak] {
        LoomHelper::QueueOnMainThread([weak] {
            if (auto self = weak.lock()) self->OnClosed();
        });
    });
    ad_->SetOnClicked(nullptr);
    // The format is copied into the notice so that the SDK's thread never reads the adapter.
    // RunOnce clears the click listener, so several clicks in one showing are reported once.
    ad_->SetOnClicked([weak, format = format_] {
        if (format != AdFormat::Interstitial) return;
        LoomHelper::QueueOnMainThread([weak] {
            if (auto self = weak.lock()) RunOnce(self->click_event_);
        });
    });
    ad_->SetOnPaid(nullptr);
    ad_->SetOnPaid(PaidNotice(ad_));
    ad_->Show(nullptr);
    // Booked whether or not a close notice ever comes, so the caller's flow goes on even if the
    // SDK stays silent.
    LoomHelper::QueueOnMainThread(
        [weak] {
            if (auto self = weak.lock()) self->RunEnd();
        },
        kEndSeconds);
    return true;
}

void AdmobFullScreenAd::RunEnd() {
    RunOnce(end_event_);
}

// The app-open ad is dropped first, so the end callback finds CanShowAd false and not the used ad.
// A closed interstitial stays held until the next request or DestoryAd.
void AdmobFullScreenAd::OnClosed() {
    if (format_ == AdFormat::AppOpen) DestoryAd();
    RunEnd();
}

// ---------------------------------------------------------------------------
// Rewarded

void AdmobRewardedAd::RequestAd(std::function<void(bool)> call_back, const std::string& string_id) {
    DestoryAd();
    AdsSdk* sdk = GoogleAdHelper::Sdk();
    if (!sdk) {
        if (call_back) call_back(false);
        return;
    }
    const std::string unit = GoogleAdHelper::UnitId(string_id.empty() ? kDefaultKey : string_id);
    LoadOnMain<AdmobRewardedAd>(*sdk, AdFormat::Rewarded, unit, WeakOf(this),
                                [call_back = std::move(call_back)](
                                    AdmobRewardedAd& self, std::shared_ptr<FullScreenAd> ad, bool) {
                                    // Drops an ad that an overlapping request delivered in the
                                    // meantime, before the new one takes its place.
                                    self.DestoryAd();
                                    const bool success = ad != nullptr;
                                    self.rewardBasedVideo = std::move(ad);
                                    if (call_back) call_back(success);
                                });
}

bool AdmobRewardedAd::CanShowAd() {
    return rewardBasedVideo && rewardBasedVideo->CanShowAd();
}

void AdmobRewardedAd::DestoryAd() {
    DropAd(rewardBasedVideo);
}

// Unlike the other full-screen formats there is no timed end: the result comes only through the
// close notice. `completed` is reset here so that a reward from an earlier showing can't count for
// this one.
bool AdmobRewardedAd::ShowAd(std::function<void(bool)> call_back, std::function<void()>) {
    if (!rewardBasedVideo) return false;
    completed = false;
    reward_event.RemoveAllListeners();
    if (!rewardBasedVideo->CanShowAd()) return false;
    reward_event.AddListener([call_back](bool earned) {
        if (call_back) call_back(earned);
    });
    const std::weak_ptr<AdmobRewardedAd> weak = WeakOf(this);
    rewardBasedVideo->SetOnClicked(nullptr);
    rewardBasedVideo->SetOnClicked([] {});
    rewardBasedVideo->SetOnClosed(nullptr);
    rewardBasedVideo->SetOnClosed([weak] {
        LoomHelper::QueueOnMainThread([weak] {
            if (auto self = weak.lock()) self->OnClosed();
        });
    });
    rewardBasedVideo->SetOnPaid(nullptr);
    rewardBasedVideo->SetOnPaid(PaidNotice(rewardBasedVideo));
    // The reward notice only sets the flag; OnClosed reads it and tells the caller.
    rewardBasedVideo->Show([weak] {
        LoomHelper::QueueOnMainThread([weak] {
            if (auto self = weak.lock()) self->completed = true;
        });
    });
    return true;
}

// The wait leaves room for a reward notice that arrives after the close: with the close at 0 s and
// the reward at 0.1 s, the flag read at 0.2 s is true. Input is held for the same time, so the
// player can't act before the result is in.
void AdmobRewardedAd::OnClosed() {
    GoogleAdHelper::HoldInput(kResultSeconds);
    const std::weak_ptr<AdmobRewardedAd> weak = WeakOf(this);
    LoomHelper::QueueOnMainThread(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            // The flag is copied and cleared before the listeners run, so a callback that starts
            // another showing begins from a clean state.
            const bool earned = self->completed;
            self->completed = false;
            RunOnce(self->reward_event, earned);
        },
        kResultSeconds);
}

}  // namespace services
