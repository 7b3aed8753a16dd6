/*
 * Turns incoming links into popup-queue steps. The launch link and links that arrive later both
 * pass through AppendLinkStep, and the comparison with the accepted link waits until the step
 * runs. The subscription token and the opener share one process-wide state, so the opener may be
 * set after a link was queued, as long as it is there when the step runs.
 */
#include "progression/popups/deep_link_helper.h"

#include "engine/base/log.h"
#include "engine/device/deep_links.h"
#include "framework/core/loom_helper.h"
#include "progression/popups/my_stack_helper.h"

namespace {

struct DeepLinkState {
    engine::DeepLinks::Token token = 0;
    std::function<void()> opener;
};

DeepLinkState& State() {
    static DeepLinkState state;
    return state;
}

void AppendLinkStep(const std::string& url) {
    MyStackHelper::AppendStack([url] { return DeepLinkHelper::StartDeepLink(url); });
}

}  // namespace

engine::Routine DeepLinkHelper::StartInitialized() {
    // Dropping the old subscription first keeps a second call from leaving two handlers, which
    // would append two steps for one link.
    engine::DeepLinks::Unsubscribe(State().token);
    State().token = engine::DeepLinks::Subscribe([](const std::string& url) {
        // Any thread: only the main-thread queue is touched here.
        LoomHelper::QueueOnMainThread([url] {
            if (!url.empty()) AppendLinkStep(url);
        });
    });
    co_await engine::NextFrame();
}

void DeepLinkHelper::StartWithApplication() {
    const std::string url = engine::DeepLinks::LaunchUrl();
    if (!url.empty()) AppendLinkStep(url);
}

bool DeepLinkHelper::StartDeepLink(const std::string& absoluteURL) {
    if (absoluteURL.empty() || absoluteURL != kMonthlyLink) return false;
    if (!State().opener) {
        engine::Log::Warning("DeepLinkHelper: \"" + absoluteURL +
                             "\" asks for the monthly event, which this build cannot open");
        return false;
    }
    State().opener();
    return true;
}

void DeepLinkHelper::SetMonthlyActivityOpener(std::function<void()> opener) {
    State().opener = std::move(opener);
}

void DeepLinkHelper::ResetForTests() {
    engine::DeepLinks::Unsubscribe(State().token);
    State().token = 0;
    State().opener = nullptr;
}
