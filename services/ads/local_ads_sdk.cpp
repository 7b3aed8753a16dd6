/*
 * Plays an ad SDK on the local machine: it loads, shows and closes full-screen ads, banners and
 * consent forms as a settings file dictates, and logs what happens as JSON lines. Requests from
 * the game are recorded and queued through Deliver, which creates a hidden host object on first
 * use; the host's Update then drives Tick, where due entries run and the open ad counts down. Game
 * callbacks go out through that same queue on a separate thread, while screens are built and
 * changed on the frame thread. The SDK holds the open ad and form strongly but its banners weakly.
 * Consent answers live in a JSON file that is read afresh whenever they are needed.
 */
#include "services/ads/local_ads_sdk.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include "engine/app/app.h"
#include "engine/app/time.h"
#include "engine/base/format.h"
#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/device/device.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"
#include "engine/routine/behaviour.h"
#include "engine/templates/template_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "framework/assets/sprite_helper.h"
#include "framework/input/escape_input_helper.h"
#include "framework/ui/template_instancer.h"

namespace services {

// The stand-in's frame driver; its SDK is held weakly, so a stand-in dropped
// by the game stops being driven.
class LocalAdsHost : public engine::Behaviour {
public:
    // Must be set before BackHandler is called, since the handler copies this pointer rather than
    // looking it up later.
    std::weak_ptr<LocalAdsSdk> sdk;

protected:
    void Update() override {
        if (auto running = sdk.lock()) running->Tick();
    }
    void OnDestroy() override {
        // The handler is built afresh here, carrying the same this and 0 as the one EnsureHost
        // appended. Peek may give null, in which case there is nothing to take out.
        if (auto* escape = Halcyra::Helpers::EscapeInputHelper::Peek())
            escape->Remove(BackHandler());
    }

public:
    Halcyra::Helpers::PressBackEventHandler BackHandler() {
        std::weak_ptr<LocalAdsSdk> weak = sdk;
        return {[weak] {
                    // The handler holds the SDK weakly too, so once the SDK is gone a back press
                    // is reported as not handled.
                    auto running = weak.lock();
                    return running && running->OnBackKey();
                },
                this, 0};
    }
};

namespace {

constexpr const char* kTemplateFolder = "ads_sdk/";
constexpr const char* kSpriteFolder = "Assets/Builds/local/ads_sdk/";
// Before the developer panel (order 0) and every scene stack.
constexpr int kBackKeyOrder = -100;

engine::Object* FindChild(engine::Object* root, const char* path) {
    return root ? root->Find(path) : nullptr;
}

void SetText(engine::Object* root, const char* path, const std::string& text) {
    // A path that is not there is skipped silently, here and in SetShown. That lets the plain
    // fallback screen, which has no children, go through the same code as a full template.
    if (auto* label = engine::FindComponent<engine::Text>(root, path)) label->SetText(text);
}

void SetShown(engine::Object* root, const char* path, bool shown) {
    if (engine::Object* child = FindChild(root, path)) child->SetActive(shown);
}

bool Landscape() {
    const engine::App* app = engine::App::Current();
    const engine::PixelSize device = engine::Device::ScreenSize();
    // Uses the app's own size when an app is running, and the device screen otherwise. A square
    // window counts as portrait, because the comparison is strict.
    const engine::Vec2 size =
        app ? app->ScreenSize()
            : engine::Vec2{static_cast<float>(device.width), static_cast<float>(device.height)};
    return size.x > size.y;
}

// An overlay screen from the stand-in's templates, drawn at `order`. A
// missing template (the local bundle is not loaded) gives a plain dark
// screen, so an ad can still be seen and closed.
engine::Object* BuildOverlay(const std::string& name, int order) {
    engine::Object* root =
        Halcyra::UI::TemplateInstancer::Instantiate(std::string(kTemplateFolder) + name);
    if (!root) {
        root = engine::Object::Create("local_ads_" + name);
        root->AddComponent<engine::CanvasScaler>();
        root->AddComponent<engine::Canvas>();
        root->AddComponent<engine::GraphicRaycaster>();
        auto* cover = root->AddComponent<engine::Image>();
        cover->SetColor(engine::Color::FromBytes(16, 20, 28));
    }
    // Set for the template and the fallback alike, since a template carries no knowledge of the
    // order its caller wants.
    if (auto* canvas = root->GetComponent<engine::Canvas>()) canvas->SetSortingOrder(order);
    // Laid out for a portrait phone; a landscape window gets the turned reference
    // so the bars and buttons keep their size.
    if (auto* scaler = root->GetComponent<engine::CanvasScaler>(); scaler && Landscape()) {
        scaler->SetReferenceResolution({1920, 1080});
    }
    return root;
}

std::string Countdown(float seconds) {
    // Rounds up so the label does not reach 0 while time is left: 4.2 seconds reads "5" and 0.1
    // reads "1". Negative input is clamped and reads "0".
    return std::to_string(static_cast<int>(std::ceil(std::max(seconds, 0.0f))));
}

engine::Json ErrorJson(const AdError& error) {
    return {{"code", error.code}, {"message", error.message}};
}

}  // namespace

// ---------------------------------------------------------------------------
// Full-screen ads

class LocalAdsSdk::FullScreen : public FullScreenAd,
                                public std::enable_shared_from_this<FullScreen> {
public:
    // The settings and revenue are copied in at load time, so editing the settings file afterwards
    // does not change an ad that is already loaded.
    FullScreen(std::weak_ptr<LocalAdsSdk> sdk, AdFormat format, std::string unit,
               FormatSettings settings, RevenueSettings revenue)
        : sdk_(std::move(sdk)),
          format_(format),
          unit_(std::move(unit)),
          settings_(std::move(settings)),
          revenue_(std::move(revenue)) {}

    AdFormat Format() const override { return format_; }
    bool CanShowAd() const override {
        // An ad can be shown once. The CannotShow answer yields an ad that loads normally but
        // refuses here, which lets the game exercise that path.
        return !destroyed_ && !shown_ && settings_.answer != FillAnswer::CannotShow;
    }
    AdResponseInfo ResponseInfo() const override { return {revenue_.network}; }
    void SetOnClosed(std::function<void()> notice) override { on_closed_ = std::move(notice); }
    void SetOnClicked(std::function<void()> notice) override { on_clicked_ = std::move(notice); }
    void SetOnPaid(std::function<void(const AdValue&)> notice) override {
        on_paid_ = std::move(notice);
    }

    void Show(std::function<void()> on_reward) override {
        auto sdk = sdk_.lock();
        if (!sdk) return;
        // One full-screen ad at a time: showing_ stays set until Close, so a second ad is refused
        // while the first is up. A refusal is logged, but no callback is sent, and on_reward is
        // dropped.
        if (!CanShowAd() || sdk->showing_) {
            sdk->Record(
                {{"kind", "show_refused"}, {"format", FormatName(format_)}, {"unit", unit_}});
            return;
        }
        // Set before the screen is built, so from here on CanShowAd is false, even after the ad
        // has been closed.
        shown_ = true;
        on_reward_ = std::move(on_reward);
        remaining_ = settings_.countdown;
        engine::Object* screen = BuildOverlay("fullscreen_ad", kScreenOrder);
        screen_ = screen->GetHandle();
        Dress(screen);
        // Gives the SDK a strong reference, so the ad stays alive and keeps ticking while it is up
        // even if the game drops its own pointer.
        sdk->showing_ = shared_from_this();
        sdk->Record({{"kind", "impression"}, {"format", FormatName(format_)}, {"unit", unit_}});
        const AdValue value{revenue_.micros, revenue_.currency};
        sdk->Record({{"kind", "paid"},
                     {"format", FormatName(format_)},
                     {"value_micros", value.value_micros},
                     {"currency", value.currency_code}});
        // The paid notice is queued, not sent from inside Show. The handler is looked up on
        // delivery, so one set just after Show returns is still called.
        Notify([value](FullScreen& ad) {
            if (ad.on_paid_) ad.on_paid_(value);
        });
        // Sets the close button, countdown and reward banner for the first frame, without waiting
        // for the next Tick.
        Refresh();
    }

    void Destroy() override {
        // Notices that are already queued check this flag on delivery and are skipped, so the game
        // hears nothing more from an ad it has destroyed.
        destroyed_ = true;
        on_closed_ = nullptr;
        on_clicked_ = nullptr;
        on_paid_ = nullptr;
        on_reward_ = nullptr;
    }

    void Tick(float delta) {
        // Without a screen the countdown stands still, so an ad that was closed early cannot earn
        // its reward afterwards.
        if (!screen_.Get()) return;
        // Clamped at zero: with 0.01 s left and a 0.016 s frame the result is 0, not -0.006. Zero
        // is what Refresh and the reward check treat as finished.
        if (remaining_ > 0) remaining_ = std::max(remaining_ - delta, 0.0f);
        // Reached again on each later frame while the ad stays open; Reward ignores the repeats.
        // It runs before Refresh so the reward banner appears in the same frame.
        if (remaining_ <= 0 && format_ == AdFormat::Rewarded) Reward();
        Refresh();
    }

    engine::Object* ScreenObject() const { return screen_.Get(); }

    bool Press(const std::string& control) {
        engine::Object* screen = screen_.Get();
        if (!screen) return false;
        if (control == "close") {
            engine::Object* close = FindChild(screen, "top_bar/close_button");
            // Obeys the same rule as a player's tap: while the close button is hidden the ad
            // cannot be closed, and the caller is told false.
            if (!close || !close->ActiveInHierarchy()) return false;
            Close();
            return true;
        }
        if (control == "creative") {
            Click();
            return true;
        }
        return false;
    }

    bool CloseShown() const {
        engine::Object* close = FindChild(screen_.Get(), "top_bar/close_button");
        return close && close->ActiveInHierarchy();
    }
    bool Rewarded() const { return rewarded_; }

private:
    void Dress(engine::Object* screen) {
        // Formats other than Rewarded and AppOpen fall through to the interstitial picture. The
        // orientation is sampled once here, so turning the window while the ad is up does not swap
        // the picture.
        const char* creative = format_ == AdFormat::Rewarded  ? "creative_rewarded"
                               : format_ == AdFormat::AppOpen ? "creative_app_open"
                                                              : "creative_interstitial";
        const std::string sprite = std::string(kSpriteFolder) + creative +
                                   (Landscape() ? "_landscape.png" : "_portrait.png");
        if (auto* image = engine::FindComponent<engine::Image>(screen, "creative")) {
            image->SetSprite(Halcyra::Helpers::SpriteHelper::GetSprite(sprite));
        }
        SetText(screen, "top_bar/unit_label", unit_.empty() ? "test ad unit" : unit_);
        SetShown(screen, "reward_banner", false);
        // The button listeners live on the screen and hold the ad weakly, so they neither keep it
        // alive nor touch it once it is gone.
        const std::weak_ptr<FullScreen> weak = weak_from_this();
        auto wire = [&](const char* path, std::function<void(FullScreen&)> press) {
            if (auto* button = engine::FindComponent<engine::Button>(screen, path)) {
                button->on_click.AddListener([weak, press] {
                    if (auto ad = weak.lock()) press(*ad);
                });
            }
        };
        wire("top_bar/close_button", [](FullScreen& ad) { ad.Close(); });
        wire("creative", [](FullScreen& ad) { ad.Click(); });
        wire("footer/cta_button", [](FullScreen& ad) { ad.Click(); });
    }

    void Refresh() {
        engine::Object* screen = screen_.Get();
        if (!screen) return;
        const bool rewarded = format_ == AdFormat::Rewarded;
        const bool done = remaining_ <= 0;
        // A rewarded ad can be closed from the start, at the price of the reward. The other
        // formats hold the player until the countdown reaches zero.
        SetShown(screen, "top_bar/close_button", rewarded || done);
        SetShown(screen, "top_bar/countdown", !done);
        if (!done) {
            SetText(screen, "top_bar/countdown",
                    rewarded ? "Reward in " + Countdown(remaining_) + " s"
                             : "Ad closes in " + Countdown(remaining_));
        }
        SetShown(screen, "reward_banner", rewarded && rewarded_);
    }

    void Reward() {
        // Makes the reward a one-time event however often Tick asks. The flag is set before the
        // notice is queued and is also reported in the "closed" record.
        if (rewarded_) return;
        rewarded_ = true;
        if (auto sdk = sdk_.lock()) {
            sdk->Record({{"kind", "reward"}, {"format", FormatName(format_)}, {"unit", unit_}});
        }
        Notify([](FullScreen& ad) {
            if (ad.on_reward_) ad.on_reward_();
        });
    }

    void Click() {
        // The click is logged even if the game has set no handler or has destroyed the ad; those
        // checks are made when the notice is delivered.
        if (auto sdk = sdk_.lock()) {
            sdk->Record({{"kind", "click"}, {"format", FormatName(format_)}, {"unit", unit_}});
        }
        Notify([](FullScreen& ad) {
            if (ad.on_clicked_) ad.on_clicked_();
        });
    }

    void Close() {
        if (engine::Object* screen = screen_.Get()) engine::Object::Destroy(screen);
        screen_ = {};
        auto sdk = sdk_.lock();
        if (!sdk) return;
        // Cleared before the closed notice is queued, so a handler that shows the next ad straight
        // away is not refused by the check in Show. The comparison leaves another ad's entry
        // alone.
        if (sdk->showing_.get() == this) sdk->showing_.reset();
        sdk->Record({{"kind", "closed"},
                     {"format", FormatName(format_)},
                     {"unit", unit_},
                     {"rewarded", rewarded_}});
        // A reward earned earlier was queued earlier, and Tick keeps queue order, so the game
        // hears of the reward before it hears of the close.
        Notify([](FullScreen& ad) {
            if (ad.on_closed_) ad.on_closed_();
        });
    }

    // The notice goes out from the stand-in's delivery thread, unless the ad
    // was destroyed meanwhile.
    void Notify(std::function<void(FullScreen&)> notice) {
        auto sdk = sdk_.lock();
        if (!sdk) return;
        // The queued entry owns the ad, so it survives until delivery even if both the game and
        // showing_ have let go by then.
        const std::shared_ptr<FullScreen> self = shared_from_this();
        sdk->Deliver(0, [self, notice = std::move(notice)] {
            if (!self->destroyed_) notice(*self);
        });
    }

    std::weak_ptr<LocalAdsSdk> sdk_;
    AdFormat format_;
    std::string unit_;
    FormatSettings settings_;
    RevenueSettings revenue_;
    bool destroyed_ = false;
    bool shown_ = false;
    bool rewarded_ = false;
    float remaining_ = 0;
    engine::Handle<engine::Object> screen_;
    std::function<void()> on_closed_, on_clicked_, on_reward_;
    std::function<void(const AdValue&)> on_paid_;
};

// ---------------------------------------------------------------------------
// Banner

class LocalAdsSdk::Banner : public BannerView, public std::enable_shared_from_this<Banner> {
public:
    Banner(std::weak_ptr<LocalAdsSdk> sdk, std::string unit, float width)
        : sdk_(std::move(sdk)), unit_(std::move(unit)), height_(AdaptiveBannerHeight(width)) {}
    ~Banner() override {
        // The strip belongs to the banner object, so dropping the last pointer to a banner also
        // takes it off the screen.
        if (engine::Object* strip = strip_.Get()) engine::Object::Destroy(strip);
    }

    void LoadAd() override {
        auto sdk = sdk_.lock();
        if (!sdk || destroyed_) return;
        // Read anew for each load, so a changed settings file takes effect on the next request.
        const LocalAdsSettings settings = sdk->Settings();
        const FormatSettings& format = settings.For(AdFormat::Banner);
        sdk->Record({{"kind", "load_request"}, {"format", "banner"}, {"unit", unit_}});
        // Both queued functions hold the banner weakly: a banner dropped during the latency is
        // neither built nor reported to the game.
        const std::weak_ptr<Banner> weak = weak_from_this();
        if (format.answer == FillAnswer::Fill) {
            const AdValue value{settings.revenue.micros, settings.revenue.currency};
            network_ = settings.revenue.network;
            // The first function tells the game and the second builds the strip. Tick runs the
            // second one first, so the strip exists by the time the paid handler is called.
            sdk->Deliver(
                format.latency,
                [weak, value] {
                    auto banner = weak.lock();
                    if (!banner || banner->destroyed_ || !banner->on_paid_) return;
                    banner->on_paid_(value);
                },
                [weak, value] {
                    if (auto banner = weak.lock()) banner->Loaded(value);
                });
            return;
        }
        // Fail gives code 0 with the text from the settings. Whatever else is not Fill ends as no
        // fill, including CannotShow, which has no meaning of its own for a banner.
        const AdError error = format.answer == FillAnswer::Fail ? AdError{0, format.error}
                                                                : AdError{kNoFillCode, "No fill."};
        sdk->Deliver(
            format.latency,
            [weak, error] {
                auto banner = weak.lock();
                if (!banner || banner->destroyed_ || !banner->on_load_failed_) return;
                banner->on_load_failed_(error);
            },
            [weak, error] {
                auto banner = weak.lock();
                auto running = banner ? banner->sdk_.lock() : nullptr;
                if (!running) return;
                running->Record({{"kind", "load_failed"},
                                 {"format", "banner"},
                                 {"unit", banner->unit_},
                                 {"error", ErrorJson(error)}});
            });
    }

    void Show() override {
        // May be called before the ad has loaded: the wish is kept, and Loaded applies it once the
        // strip exists. The same holds for Hide.
        visible_ = true;
        Apply();
    }
    void Hide() override {
        visible_ = false;
        Apply();
    }
    float HeightInPixels() const override { return height_; }
    void Destroy() override {
        // Stops later loads and makes those in flight end without building a strip, because
        // LoadAd, Loaded and the queued notices test this flag.
        destroyed_ = true;
        on_load_failed_ = nullptr;
        on_clicked_ = nullptr;
        on_paid_ = nullptr;
        if (engine::Object* strip = strip_.Get()) engine::Object::Destroy(strip);
        strip_ = {};
    }
    AdResponseInfo ResponseInfo() const override { return {network_}; }
    void SetOnLoadFailed(std::function<void(const AdError&)> notice) override {
        on_load_failed_ = std::move(notice);
    }
    void SetOnClicked(std::function<void()> notice) override { on_clicked_ = std::move(notice); }
    void SetOnPaid(std::function<void(const AdValue&)> notice) override {
        on_paid_ = std::move(notice);
    }

    engine::Object* Strip() const { return strip_.Get(); }

private:
    void Loaded(const AdValue& value) {
        auto sdk = sdk_.lock();
        if (!sdk || destroyed_) return;
        // Loading again reuses the existing strip, while the log still gets a new "loaded" and
        // "paid" pair for the repeat.
        if (!strip_.Get()) Build();
        sdk->Record({{"kind", "loaded"}, {"format", "banner"}, {"unit", unit_}});
        sdk->Record({{"kind", "paid"},
                     {"format", "banner"},
                     {"value_micros", value.value_micros},
                     {"currency", value.currency_code}});
        // A newly built strip has not seen earlier Show or Hide calls, so the remembered state is
        // applied here.
        Apply();
    }

    void Build() {
        engine::Object* strip = BuildOverlay("banner_ad", kBannerOrder);
        // The strip is laid out in screen pixels: its height is the one the
        // game reserves below its screens.
        if (auto* scaler = strip->GetComponent<engine::CanvasScaler>()) {
            // With a scaler that adapts to a reference size, height_ would no longer be in real
            // pixels and the strip would not match the space the game set aside.
            scaler->SetScaleMode(engine::ScaleMode::ConstantPixelSize);
            scaler->SetScaleFactor(1);
        }
        if (engine::Object* body = FindChild(strip, "strip")) {
            body->Rect().SetSizeDelta({0, height_});
        }
        if (auto* image = engine::FindComponent<engine::Image>(strip, "strip/creative")) {
            image->SetSprite(Halcyra::Helpers::SpriteHelper::GetSprite(std::string(kSpriteFolder) +
                                                                       "creative_banner.png"));
        }
        if (auto* button = engine::FindComponent<engine::Button>(strip, "strip/creative")) {
            const std::weak_ptr<Banner> weak = weak_from_this();
            button->on_click.AddListener([weak] {
                auto banner = weak.lock();
                auto sdk = banner ? banner->sdk_.lock() : nullptr;
                if (!sdk) return;
                sdk->Record({{"kind", "click"}, {"format", "banner"}, {"unit", banner->unit_}});
                // The click is logged at once, but the game hears of it through the queue. The
                // banner is looked up again there, as it may be destroyed or dropped in between.
                sdk->Deliver(0, [weak] {
                    auto again = weak.lock();
                    if (again && !again->destroyed_ && again->on_clicked_) again->on_clicked_();
                });
            });
        }
        strip_ = strip->GetHandle();
    }

    void Apply() {
        if (engine::Object* strip = strip_.Get()) strip->SetActive(visible_);
    }

    std::weak_ptr<LocalAdsSdk> sdk_;
    std::string unit_;
    std::string network_;
    float height_;
    bool visible_ = true;
    bool destroyed_ = false;
    engine::Handle<engine::Object> strip_;
    std::function<void(const AdError&)> on_load_failed_;
    std::function<void()> on_clicked_;
    std::function<void(const AdValue&)> on_paid_;
};

// ---------------------------------------------------------------------------
// Consent and privacy-options forms

class LocalAdsSdk::Form {
public:
    // A form counts as open while this handle still resolves; form_ being set is not enough on its
    // own.
    engine::Handle<engine::Object> screen;
    // Holds the callbacks of everyone waiting on this form, chained into one function by ShowForm.
    FormDone done;
};

// ---------------------------------------------------------------------------

LocalAdsSdk::LocalAdsSdk(std::filesystem::path settings_file, std::filesystem::path folder)
    : settings_file_(std::move(settings_file)),
      consent_file_(folder / kConsentFileName),
      events_(folder / kEventsFileName) {}

LocalAdsSdk::~LocalAdsSdk() {
    if (showing_) {
        if (engine::Object* screen = Screen()) engine::Object::Destroy(screen);
    }
    if (form_) {
        if (engine::Object* screen = form_->screen.Get()) engine::Object::Destroy(screen);
    }
    // The host's OnDestroy in turn takes the back-key handler out of the input helper.
    if (LocalAdsHost* host = host_.Get()) engine::Object::Destroy(host->GetObject());
}

std::shared_ptr<LocalAdsSdk> LocalAdsSdk::InDataFolder() {
    const auto folder = engine::Paths::DataFolder();
    // The object has to be owned by a shared_ptr: weak_from_this would otherwise be empty, and the
    // host and the ads would find no SDK to work with.
    return std::make_shared<LocalAdsSdk>(folder / LocalAdsSettings::kFileName, folder);
}

float LocalAdsSdk::AdaptiveBannerHeight(float width_pixels) {
    // Written as a negated comparison so that NaN is caught along with zero and negative widths.
    // Those and infinity give height 0; a usable width gives at least 1. For example, 1080 pixels
    // gives 168.75, rounded to 169.
    if (!(width_pixels > 0) || !std::isfinite(width_pixels)) return 0;
    // The 320 x 50 strip's proportion, in whole pixels.
    return std::max(1.0f, std::round(width_pixels * 0.15625f));
}

LocalAdsSettings LocalAdsSdk::Settings() {
    std::string text;
    // A missing or unreadable file leaves the text empty, and Parse still supplies the settings.
    if (engine::Files::IsFile(settings_file_)) {
        if (auto read = engine::Files::ReadText(settings_file_, engine::JsonLimits{}.max_bytes))
            text = std::move(*read);
    }
    std::string error;
    LocalAdsSettings settings = LocalAdsSettings::Parse(text, &error);
    // This runs on each request, so the same complaint is logged once and not repeated. A clean
    // read resets the memory, and the error is reported again if it comes back.
    if (!error.empty() && error != last_settings_error_) {
        engine::Log::Warning("[Admob] " + error);
    }
    last_settings_error_ = error;
    return settings;
}

void LocalAdsSdk::EnsureHost() {
    // Looks at the live handle instead of a flag, so a host that was destroyed is replaced on the
    // next call.
    if (host_.Get()) return;
    engine::Object* object = engine::Object::Create("Local Ads SDK");
    auto* host = object->AddComponent<LocalAdsHost>();
    // Has to come before BackHandler below, which copies the pointer into the handler.
    host->sdk = weak_from_this();
    host_ = host->GetHandle<LocalAdsHost>();
    Halcyra::Helpers::EscapeInputHelper::Get()->Append(host->BackHandler(), kBackKeyOrder, -1);
}

void LocalAdsSdk::Record(engine::Json line) {
    // Stamps the line with seconds since startup, rounded to milliseconds: 12.34567 becomes
    // 12.346.
    line["t"] = std::round(engine::Time::RealtimeSinceStartup() * 1000.0) / 1000.0;
    events_.Append(line);
}

// Queues two functions for one moment: main runs on the frame thread, then answer runs on a thread
// of its own. The delay is in seconds of real time, and even a delay of 0 waits for a Tick.
void LocalAdsSdk::Deliver(float delay, std::function<void()> answer, std::function<void()> main) {
    EnsureHost();
    // The entry takes main before answer, the reverse of the parameter order.
    pending_.push_back(
        {engine::Time::RealtimeSinceStartup() + delay, std::move(main), std::move(answer)});
}

void LocalAdsSdk::Tick() {
    const double now = engine::Time::RealtimeSinceStartup();
    std::vector<Pending> due;
    // Moves the entries that are due to the back and keeps queue order within both groups. With
    // entries due at 1.0, 3.0 and 0.5 and the time at 2.0, the second stays, and the first and
    // third run in that order, not sorted by due time.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [now](const Pending& p) { return p.due > now; });
    // Due entries leave the queue before they run. Their callbacks may call Deliver, which grows
    // pending_ and would upset a loop over it; such new entries wait for a later Tick.
    std::move(split, pending_.end(), std::back_inserter(due));
    pending_.erase(split, pending_.end());
    for (Pending& one : due) {
        if (one.main) one.main();
        // The game gets its callback off the frame thread, as its handlers must expect. The
        // immediate join keeps the two threads from running at once, so a callback may call back
        // into the SDK, but one that waits for the next frame would hang the program.
        if (one.answer) std::thread(std::move(one.answer)).join();
    }
    // Uses unscaled time, so the countdown goes on while the game has its time scale at zero.
    if (showing_) showing_->Tick(engine::Time::UnscaledDeltaTime());
}

bool LocalAdsSdk::ScreenUp() const {
    return (showing_ && Screen()) || (form_ && form_->screen.Get());
}

engine::Object* LocalAdsSdk::Screen() const {
    // A form takes precedence over an ad, matching Press and OnBackKey.
    if (form_ && form_->screen.Get()) return form_->screen.Get();
    if (!showing_) return nullptr;
    return showing_->ScreenObject();
}

engine::Object* LocalAdsSdk::BannerStrip() const {
    for (const auto& weak : banners_) {
        if (auto banner = weak.lock()) {
            if (engine::Object* strip = banner->Strip()) return strip;
        }
    }
    return nullptr;
}

bool LocalAdsSdk::OnBackKey() {
    if (!ScreenUp()) return false;
    if (form_ && form_->screen.Get()) return true;  // a form must be answered
    // The result is ignored on purpose of the return below: while an ad is up the key is used up,
    // even if the countdown still keeps the ad from closing.
    if (showing_) Press("close");
    return true;
}

bool LocalAdsSdk::Press(const std::string& control) {
    if (form_ && form_->screen.Get()) {
        // While a form is open the names meant for ads, such as "close", have no path here and
        // return false, so the ad beneath cannot be operated.
        const char* path = control == "consent"   ? "panel/consent_button"
                           : control == "decline" ? "panel/decline_button"
                                                  : nullptr;
        auto* button =
            path ? engine::FindComponent<engine::Button>(form_->screen.Get(), path) : nullptr;
        if (!button) return false;
        button->Press();
        return true;
    }
    return showing_ && showing_->Press(control);
}

void LocalAdsSdk::DisableMediationInitialization() {
    // Affects nothing but the flag that Initialize logs, so it has to be called before Initialize
    // to show up there.
    mediation_disabled_ = true;
    Record({{"kind", "mediation_initialization"}, {"enabled", false}});
}

void LocalAdsSdk::Initialize(std::function<void()> completed) {
    Record({{"kind", "initialize"}, {"mediation", !mediation_disabled_}});
    // Initialization has no failing outcome. An empty callback is allowed, since Tick tests the
    // function before starting a thread.
    Deliver(kInitializeSeconds, std::move(completed));
}

void LocalAdsSdk::SetAppVolume(float volume) {
    app_volume_ = volume;
    Record({{"kind", "app_volume"}, {"volume", volume}});
}

void LocalAdsSdk::SetPartnerPrivacy(const PartnerPrivacy& flags) {
    // Reads the whole file and replaces one member, so the player's consent answer in the same
    // file is kept.
    engine::Json file = ReadConsentFile();
    file["partners"] = {{"first_user_consent", flags.first_user_consent},
                        {"first_do_not_sell", flags.first_do_not_sell},
                        {"second_gdpr_consent", flags.second_gdpr_consent},
                        {"second_personalised_consent", flags.second_personalised_consent}};
    engine::Files::WriteText(consent_file_, file.dump(2));
    Record({{"kind", "partner_privacy"}, {"flags", file["partners"]}});
}

void LocalAdsSdk::LoadFullScreen(AdFormat format, const std::string& unit_id,
                                 FullScreenLoaded done) {
    const LocalAdsSettings settings = Settings();
    const FormatSettings& chosen = settings.For(format);
    Record({{"kind", "load_request"}, {"format", FormatName(format)}, {"unit", unit_id}});
    // CannotShow loads just like Fill; the difference appears later, when the ad's CanShowAd
    // returns false.
    if (chosen.answer == FillAnswer::Fill || chosen.answer == FillAnswer::CannotShow) {
        auto ad = std::make_shared<FullScreen>(weak_from_this(), format, unit_id, chosen,
                                               settings.revenue);
        // The callback is called without a check, so done must be callable. It owns the ad until
        // delivery, after which the game has to keep the pointer if it wants the ad.
        Deliver(
            chosen.latency, [ad, done = std::move(done)] { done(ad, std::nullopt); },
            [this, format, unit_id] {
                Record({{"kind", "loaded"}, {"format", FormatName(format)}, {"unit", unit_id}});
            });
        return;
    }
    const AdError error = chosen.answer == FillAnswer::Fail ? AdError{0, chosen.error}
                                                            : AdError{kNoFillCode, "No fill."};
    Deliver(
        chosen.latency, [error, done = std::move(done)] { done(nullptr, error); },
        [this, format, unit_id, error] {
            Record({{"kind", "load_failed"},
                    {"format", FormatName(format)},
                    {"unit", unit_id},
                    {"error", ErrorJson(error)}});
        });
}

std::shared_ptr<BannerView> LocalAdsSdk::CreateBanner(const std::string& unit_id,
                                                      float width_pixels) {
    auto banner = std::make_shared<Banner>(weak_from_this(), unit_id, width_pixels);
    // Kept as a weak pointer for BannerStrip to search; the game owns the banner. Nothing is drawn
    // until LoadAd succeeds.
    banners_.push_back(banner);
    Record({{"kind", "banner_created"},
            {"unit", unit_id},
            {"height_pixels", banner->HeightInPixels()}});
    return banner;
}

void LocalAdsSdk::RequestConsentInfoUpdate(bool under_age_of_consent, FormDone done) {
    const LocalAdsSettings settings = Settings();
    Record({{"kind", "consent_update"}, {"under_age_of_consent", under_age_of_consent}});
    std::optional<AdError> error;
    if (settings.consent.fails) error = AdError{1, settings.consent.error};
    // The age flag is logged but does not change the outcome; a failure comes from the settings
    // alone.
    Deliver(kInitializeSeconds, [error, done = std::move(done)] { done(error); });
}

void LocalAdsSdk::LoadAndShowConsentFormIfRequired(FormDone dismissed) {
    const LocalAdsSettings settings = Settings();
    // Either stored answer, granted or denied, counts as answered. When no form is needed the
    // callback still arrives, without an error, so the caller can carry on the same way.
    if (!settings.consent.required || !StoredConsent().empty()) {
        Record({{"kind", "consent_form"}, {"shown", false}});
        Deliver(0, [dismissed = std::move(dismissed)] { dismissed(std::nullopt); });
        return;
    }
    ShowForm(false, std::move(dismissed));
}

void LocalAdsSdk::ShowPrivacyOptionsForm(FormDone done) {
    const LocalAdsSettings settings = Settings();
    if (settings.consent.privacy_form_fails) {
        const AdError error{2, settings.consent.error};
        Record({{"kind", "privacy_options_form"}, {"error", ErrorJson(error)}});
        Deliver(0, [error, done = std::move(done)] { done(error); });
        return;
    }
    // Unlike the consent form, this one opens even when an answer is stored, so the player can
    // change it.
    ShowForm(true, std::move(done));
}

void LocalAdsSdk::ShowForm(bool privacy_options, FormDone done) {
    if (form_ && form_->screen.Get()) {
        // One form at a time: the second asker hears when it is answered.
        auto first = std::move(form_->done);
        // Earlier askers are called first, and a third asker wraps this pair again, which keeps
        // the order of asking. The open form keeps its own title, whatever kind the later asker
        // wanted.
        form_->done = [first = std::move(first), done = std::move(done)](std::optional<AdError> e) {
            if (first) first(e);
            if (done) done(e);
        };
        return;
    }
    // A form can be the first thing shown, before anything has been queued, and it needs the host
    // for the back key and for delivering its answer.
    EnsureHost();
    engine::Object* screen = BuildOverlay("consent_form", kFormOrder);
    form_ = std::make_shared<Form>();
    form_->screen = screen->GetHandle();
    form_->done = std::move(done);
    SetText(screen, "panel/title",
            privacy_options ? "Privacy options" : "Velmora Spider asks for your consent");
    const std::string stored = StoredConsent();
    if (privacy_options && !stored.empty()) {
        SetText(screen, "panel/status",
                stored == "granted" ? "You currently allow personalised ads."
                                    : "You currently allow only non-personalised ads.");
    } else {
        SetText(screen, "panel/status", "");
    }
    Record({{"kind", privacy_options ? "privacy_options_form" : "consent_form"}, {"shown", true}});
    const std::weak_ptr<LocalAdsSdk> weak = weak_from_this();
    // The listener keeps the bare answer pointer, so callers must pass string literals or other
    // text that outlives the form.
    auto wire = [&](const char* path, const char* answer) {
        auto* button = engine::FindComponent<engine::Button>(screen, path);
        if (!button) return;
        button->on_click.AddListener([weak, answer] {
            auto sdk = weak.lock();
            if (!sdk || !sdk->form_) return;
            // Takes the form out of the SDK first, so a further press on either button finds no
            // form and does nothing. The local pointer keeps done alive for the lines below.
            const std::shared_ptr<Form> form = std::move(sdk->form_);
            if (engine::Object* up = form->screen.Get()) engine::Object::Destroy(up);
            // Stored before the callback is queued, so a game that checks the consent on dismissal
            // sees the new answer.
            sdk->StoreConsent(answer);
            sdk->Record({{"kind", "consent_answer"}, {"answer", answer}});
            if (auto dismissed = std::move(form->done)) {
                sdk->Deliver(0, [dismissed] { dismissed(std::nullopt); });
            }
        });
    };
    wire("panel/consent_button", "granted");
    wire("panel/decline_button", "denied");
}

// Gives an empty object when the file is missing, unreadable, malformed or not a JSON object, so
// callers can set or look up members without checking. A later write then starts the file over.
engine::Json LocalAdsSdk::ReadConsentFile() const {
    if (engine::Files::IsFile(consent_file_)) {
        if (auto text = engine::Files::ReadText(consent_file_, engine::JsonLimits{}.max_bytes)) {
            if (auto json = engine::ParseJson(*text, kConsentFileName); json && json->is_object()) {
                return *json;
            }
        }
    }
    return engine::Json::object();
}

void LocalAdsSdk::StoreConsent(const std::string& answer) {
    // Read and written back whole, so the partner flags saved by SetPartnerPrivacy are kept.
    engine::Json file = ReadConsentFile();
    file["consent"] = answer;
    engine::Files::WriteText(consent_file_, file.dump(2));
}

std::string LocalAdsSdk::StoredConsent() const {
    const std::string answer = engine::GetString(ReadConsentFile(), "consent");
    // Other text in the file counts as no answer, so the consent form is offered again instead of
    // acting on an unknown value.
    return answer == "granted" || answer == "denied" ? answer : "";
}

PartnerPrivacy LocalAdsSdk::StoredPartnerPrivacy() const {
    // Without a "partners" object in the file, the flags are returned with their default values.
    PartnerPrivacy flags;
    const engine::Json file = ReadConsentFile();
    if (const engine::Json* partners = engine::FindMember(file, "partners");
        partners && partners->is_object()) {
        flags.first_user_consent = engine::GetBool(*partners, "first_user_consent");
        flags.first_do_not_sell = engine::GetBool(*partners, "first_do_not_sell");
        flags.second_gdpr_consent = engine::GetInt(*partners, "second_gdpr_consent");
        flags.second_personalised_consent =
            engine::GetInt(*partners, "second_personalised_consent");
    }
    return flags;
}

}  // namespace services
