/*
 * Lets a test play both the game and the ads SDK. Calls to the SDK are stored with their
 * callbacks; the test fires a callback through FromThread, the service puts the result on the
 * main-thread queue, and Frames or Advance runs the frame that delivers it. A check right after an
 * answer therefore sees the state before delivery, and a check after a frame sees the result. Paid
 * notices are different: they reach the attribution recorder without a frame. AdsTest resets the
 * global services around each test, and Started brings the ad service up before loads can be
 * answered.
 */
#pragma once
// A headless app with the shipped bundles (templates, sprites, fonts, texts),
// the scene stacks and the main-thread queue on a manual clock, and a
// scripted ads SDK: every load waits until the test answers it, and every
// answer and notice comes from a thread of its own, as a platform SDK's may.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../support/temp_folders.h"
#include "cardtable/records/game_data.h"
#include "engine/app/app.h"
#include "engine/app/input.h"
#include "engine/app/time.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/files/paths.h"
#include "engine/prefs/preference_store.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_runtime.h"
#include "framework/core/block_helper.h"
#include "framework/core/loom_helper.h"
#include "framework/dialogs/dialog_components.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_components.h"
#include "framework/ui/ui_components.h"
#include "services/ads/ads_sdk.h"
#include "services/ads/google_ad_helper.h"
#include "services/ads/my_ad_helper.h"
#include "services/attribution/attribution_helper.h"
#include "services/firebase/firebase_helper.h"

namespace ads_test {

using services::AdError;
using services::AdFormat;
using services::AdResponseInfo;
using services::AdValue;

// Runs `work` on a thread of its own and waits for it.
inline void FromThread(std::function<void()> work) {
    // The join makes a test repeatable: when this returns, the notice has run and its writes can
    // be read without a lock. The work must not wait for a frame, since the thread that runs
    // frames is blocked here.
    std::thread(std::move(work)).join();
}

// Records what an adapter does to an ad and keeps the handlers it sets, so that the test can send
// the notices when it chooses. Showing brings no close, click or reward by itself.
class ScriptedAd : public services::FullScreenAd {
public:
    explicit ScriptedAd(AdFormat format) : format_(format) {}
    AdFormat Format() const override { return format_; }
    // Showing does not use the ad up; a test that needs a used ad sets can_show to false. A
    // destroyed ad is refused whatever can_show says.
    bool CanShowAd() const override { return can_show && !destroyed; }
    void Show(std::function<void()> on_reward) override {
        ++shows;
        reward_notice = std::move(on_reward);
    }
    // Destruction is just marked. The test shares ownership of the ad, so it can still look at it
    // after the adapter has dropped it.
    void Destroy() override { destroyed = true; }
    AdResponseInfo ResponseInfo() const override { return {"scripted_network"}; }
    void SetOnClosed(std::function<void()> n) override { closed = std::move(n); }
    void SetOnClicked(std::function<void()> n) override { clicked = std::move(n); }
    void SetOnPaid(std::function<void(const AdValue&)> n) override { paid = std::move(n); }

    // Notices as the SDK sends them, each from a thread of its own.
    void Close() {
        // With no handler set, nothing is sent and no thread is started. The thread runs a copy,
        // so a handler that replaces or clears the member does not destroy the function being run.
        if (auto n = closed) FromThread(n);
    }
    void Click() {
        if (auto n = clicked) FromThread(n);
    }
    void Reward() {
        if (auto n = reward_notice) FromThread(n);
    }
    void Paid(AdValue value) {
        if (auto n = paid) FromThread([n, value] { n(value); });
    }

    bool can_show = true;
    bool destroyed = false;
    int shows = 0;
    std::function<void()> closed, clicked, reward_notice;
    std::function<void(const AdValue&)> paid;

private:
    AdFormat format_;
};

// Loading is counted and gives no answer; a test that wants a failure calls Fail, and may do so
// again after each load.
class ScriptedBanner : public services::BannerView {
public:
    void LoadAd() override { ++loads; }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    float HeightInPixels() const override { return 168; }
    void Destroy() override {}
    AdResponseInfo ResponseInfo() const override { return {"banner_network"}; }
    void SetOnLoadFailed(std::function<void(const AdError&)> n) override { failed = std::move(n); }
    void SetOnClicked(std::function<void()> n) override { clicked = std::move(n); }
    void SetOnPaid(std::function<void(const AdValue&)> n) override { paid = std::move(n); }
    void Fail() {
        if (auto n = failed) FromThread([n] { n(AdError{3, "No fill."}); });
    }

    int loads = 0;
    // Starts as true, so a test of showing has to hide the banner first for the check to mean
    // anything.
    bool visible = true;
    std::function<void(const AdError&)> failed;
    std::function<void()> clicked;
    std::function<void(const AdValue&)> paid;
};

// Keeps the last value or callback of each call, and a list just for full-screen loads, because
// several of those can wait at once. The volume and the under-age tag start at values the service
// is expected to change, so an omitted call shows up in the checks.
class ScriptedSdk : public services::AdsSdk {
public:
    // Index 0 is the first request of any format, since all formats share one list. An entry stays
    // in the list after its answer, so indexes do not shift.
    struct Load {
        AdFormat format;
        std::string unit;
        FullScreenLoaded done;
        bool answered = false;
    };

    void DisableMediationInitialization() override { mediation_disabled = true; }
    void Initialize(std::function<void()> completed) override { initialize = std::move(completed); }
    void SetAppVolume(float v) override { volume = v; }
    void SetPartnerPrivacy(const services::PartnerPrivacy& f) override { privacy = f; }
    void LoadFullScreen(AdFormat format, const std::string& unit, FullScreenLoaded done) override {
        loads.push_back({format, unit, std::move(done)});
    }
    std::shared_ptr<services::BannerView> CreateBanner(const std::string& unit,
                                                       float width) override {
        banner_unit = unit;
        banner_width = width;
        banner = std::make_shared<ScriptedBanner>();
        ++banners;
        return banner;
    }
    void RequestConsentInfoUpdate(bool under_age, FormDone done) override {
        under_age_tag = under_age;
        consent_update = std::move(done);
    }
    void LoadAndShowConsentFormIfRequired(FormDone dismissed) override {
        consent_form = std::move(dismissed);
    }
    void ShowPrivacyOptionsForm(FormDone done) override {
        ++privacy_forms;
        privacy_form = std::move(done);
    }

    // The SDK reports its start (from its own thread).
    void CompleteInitialize() {
        // Does nothing if the service has not called Initialize yet, so a frame has to run between
        // starting the service and this call.
        if (auto n = initialize) FromThread(n);
    }
    // Answers the load at `index` with an ad, or with an error.
    std::shared_ptr<ScriptedAd> Fill(std::size_t index, bool can_show = true) {
        auto ad = std::make_shared<ScriptedAd>(loads.at(index).format);
        ad->can_show = can_show;
        Answer(index, ad, std::nullopt);
        return ad;
    }
    void Fail(std::size_t index) { Answer(index, nullptr, AdError{0, "Internal error."}); }
    // Takes the ad and the error separately, so a test can send both at once. The ASSERT leaves
    // just this method, which must return void for it, and the calling test goes on.
    void Answer(std::size_t index, std::shared_ptr<ScriptedAd> ad, std::optional<AdError> error) {
        Load& load = loads.at(index);
        ASSERT_FALSE(load.answered) << "load " << index << " answered twice";
        load.answered = true;
        // The callback is copied first because its handler may ask for another load. That would
        // grow the list, and could move its entries and leave the reference above dangling.
        auto done = load.done;
        FromThread([done, ad, error] { done(ad, error); });
    }
    std::size_t LoadsOf(AdFormat format) const {
        std::size_t n = 0;
        // The comparison adds 1 or 0, and answered loads are counted too.
        for (const Load& load : loads) n += load.format == format;
        return n;
    }
    // The index of the last load of that format.
    std::size_t Last(AdFormat format) const {
        // The index is unsigned, so it is tested before it is lowered: with three loads it visits
        // 2, 1 and 0, and with none the body is skipped.
        for (std::size_t i = loads.size(); i-- > 0;) {
            if (loads[i].format == format) return i;
        }
        ADD_FAILURE() << "no load of that format";
        return 0;
    }

    bool mediation_disabled = false;
    float volume = 1;
    bool under_age_tag = true;
    services::PartnerPrivacy privacy;
    std::function<void()> initialize;
    std::vector<Load> loads;
    std::shared_ptr<ScriptedBanner> banner;
    std::string banner_unit;
    float banner_width = 0;
    int banners = 0;
    FormDone consent_update, consent_form, privacy_form;
    int privacy_forms = 0;
};

// Records every ad-revenue notice.
class RecordedAttribution : public services::AttributionService {
public:
    void Start(const services::AttributionConfig&) override {}
    void TrackAdRevenue(const services::AdRevenueRecord& r) override {
        // Paid notices come straight from the SDK's thread, without passing through the
        // main-thread queue, so writing needs the lock. The mutex is public because tests must
        // take it when they read the list.
        std::lock_guard<std::mutex> lock(mutex);
        records.push_back(r);
    }
    void SetPushToken(std::string_view) override {}
    std::mutex mutex;
    std::vector<services::AdRevenueRecord> records;
};

// Gives each test a new app and cleared services, while the bundles, the component registry and
// the data folder last longer than one test.
class AdsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        suite_folder_ = test_support::FreshDataFolder("ads");
        const auto shipped = std::filesystem::path(VELMORA_BINARY_DIR) / "app/shipped";
        for (const char* name : {"local.assetbundle", "common.assetbundle"}) {
            // Bundles are held by the process and not by the suite, so one that is already there
            // is not loaded again.
            if (!engine::Bundles().Find(name)) engine::Bundles().LoadFromFile(shipped / name);
        }
        FirebaseHelper::ResetForTests();
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(suite_folder_); }
    static inline std::filesystem::path suite_folder_;

    void SetUp() override { MakeApp(540, 960); }

    // Clears the clock, tweens and input before the app is built, so nothing from an earlier test
    // reaches its first frame. The size is a parameter so that a test can ask for another screen.
    void MakeApp(int width, int height) {
        engine::FrameClock::Get().Reset();
        engine::TweenManager::Reset();
        engine::Input::Reset();
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        // The global registry outlives the app, so the engine's components are registered just
        // once; Canvas stands for the whole set.
        if (!engine::ComponentRegistry::Global().Has("Canvas")) {
            engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
        }
        Halcyra::UI::RegisterUiComponents();
        Halcyra::ScenesManager::RegisterSceneComponents();
        Halcyra::Dialogs::RegisterDialogComponents();
        engine::AppOptions options = engine::AppOptions::Headless();
        options.logical_width = width;
        options.logical_height = height;
        app_ = std::make_unique<engine::App>(options);
        ui_ = engine::UiRuntime::Attach(*app_);
        // The queue is reset before it is set up, so that actions left by an earlier test do not
        // run in this one.
        LoomHelper::ResetForTests();
        LoomHelper::Initialize();
        engine::Prefs().DeleteAll();
        GameData::ResetForTests();
        BlockHelper::ClearForTests();
        GoogleAdHelper::ResetForTests();
        MyAdHelper::ResetForTests();
        attribution_ = std::make_shared<RecordedAttribution>();
        services::AttributionHelper::SetService(attribution_);
        // Starts from the plain defaults; a test that needs other values calls Defaults again.
        Defaults({});
        // Frames run on the thread that builds the app, so OnMainThread compares with this one.
        main_thread_ = std::this_thread::get_id();
    }

    // The order matters: the services and scenes go first, one more frame runs while the app still
    // exists, and the UI goes before the app it is attached to. The queue is reset last of these,
    // because that frame may still use it.
    void TearDown() override {
        GoogleAdHelper::ResetForTests();
        MyAdHelper::ResetForTests();
        Halcyra::ScenesManager::MySceneManager::DisposeAll();
        app_->RunFrame(0.01f);
        ui_.reset();
        app_.reset();
        LoomHelper::ResetForTests();
        engine::TweenManager::Reset();
        BlockHelper::ClearForTests();
        services::AttributionHelper::ResetForTests();
        FirebaseHelper::ResetForTests();
    }

    // Remote values: the shipped defaults, with these replacing some.
    void Defaults(std::map<std::string, std::string> values) {
        engine::Json json = {{"interstitialWithFirstAvailabe", "Open"},
                             {"firstAdWithLoading", "5"},
                             {"openAdWithWinNumber", "3"},
                             {"openAdWithLoading", "4"},
                             {"openAdWithIntervals", "180"},
                             {"interstitialAdWithWinNumber", "2"},
                             {"interstitialAdIntervals", "90"},
                             {"interstitialAdWithLoading", "3"},
                             {"rewardAdWithLoading", "5"}};
        for (const auto& [key, value] : values) {
            // A marker and not a value: it removes the key, so a test can see what happens when a
            // remote value is absent.
            if (value == "<missing>") {
                json.erase(key);
            } else {
                json[key] = value;
            }
        }
        // The table is built anew on each call, so replacements from an earlier call are not part
        // of it.
        FirebaseHelper::LoadDefaults(json.dump());
    }

    void Frames(int count, float delta = 0.05f) {
        for (int i = 0; i < count; ++i) app_->RunFrame(delta);
    }
    // Frames of `delta` seconds until `seconds` have passed.
    void Advance(float seconds, float delta = 0.05f) {
        // Adding a half rounds to the nearest whole frame. 29.9 s at 0.05 s gives 598 frames even
        // if the float division lands just below that. A time shorter than half a frame runs none.
        const int frames = static_cast<int>(seconds / delta + 0.5f);
        for (int i = 0; i < frames; ++i) app_->RunFrame(delta);
    }

    // A started service over a scripted SDK on a device of `memory_mb`.
    std::shared_ptr<ScriptedSdk> Started(bool high_end = true, int memory_mb = 4096) {
        auto sdk = std::make_shared<ScriptedSdk>();
        GoogleAdHelper::SetSdk(sdk);
        GoogleAdHelper::Hooks hooks;
        // Puts the key into the unit name, so a test can tell from a stored load which key the
        // adapter asked for.
        hooks.unit_id = [](std::string_view key) { return "unit/" + std::string(key); };
        hooks.high_end = [high_end] { return high_end; };
        hooks.input_hold = [this](float seconds) { holds_.push_back(seconds); };
        hooks.memory_mb = [memory_mb] { return memory_mb; };
        GoogleAdHelper::SetHooks(hooks);
        // The SDK and the hooks are set before this because the routine uses them. One frame takes
        // it to the wait for the SDK, and two more after the SDK's report let it finish. Consent
        // is left waiting for the test to answer.
        Host()->StartRoutine(GoogleAdHelper::StartInitialized());
        Frames(1);
        sdk->CompleteInitialize();
        Frames(2);
        return sdk;
    }

    engine::Behaviour* Host() {
        // The host is made on first use, and again if the handle no longer finds it, so tests can
        // call this at any time while the app exists.
        if (!host_.Get()) {
            host_ = engine::Object::Create("test_host")
                        ->AddComponent<HostBehaviour>()
                        ->GetHandle<HostBehaviour>();
        }
        return host_.Get();
    }
    // An empty behaviour to run routines on. It has to stand above the handle field below, which
    // names it; method bodies may use it earlier.
    class HostBehaviour : public engine::Behaviour {};

    bool OnMainThread() const { return std::this_thread::get_id() == main_thread_; }

    std::unique_ptr<engine::App> app_;
    std::unique_ptr<engine::UiRuntime> ui_;
    std::shared_ptr<RecordedAttribution> attribution_;
    engine::Handle<HostBehaviour> host_;
    // The seconds of each input hold the service asks for, in order. The list goes on growing when
    // Started is called more than once in a test.
    std::vector<float> holds_;
    std::thread::id main_thread_;
};

}  // namespace ads_test
