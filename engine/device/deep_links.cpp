/*
 * Keeps the launch link and the subscribed handlers in one process-wide state guarded by a mutex.
 * Subscribing yields a token that later removes the handler, and activating copies the handler
 * list under the lock, then calls the copies after releasing it.
 */
#include "engine/device/deep_links.h"

#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct DeepLinkState {
    std::mutex mutex;
    std::string launch_url;
    std::vector<std::pair<DeepLinks::Token, DeepLinks::Handler>> handlers;
    DeepLinks::Token next_token = 1;
};

DeepLinkState& State() {
    static DeepLinkState state;
    return state;
}

}  // namespace

std::string DeepLinks::LaunchUrl() {
    std::lock_guard lock(State().mutex);
    return State().launch_url;
}

void DeepLinks::SetLaunchUrl(std::string url) {
    std::lock_guard lock(State().mutex);
    State().launch_url = std::move(url);
}

DeepLinks::Token DeepLinks::Subscribe(Handler handler) {
    if (!handler) return 0;
    std::lock_guard lock(State().mutex);
    const Token token = State().next_token++;
    State().handlers.emplace_back(token, std::move(handler));
    return token;
}

void DeepLinks::Unsubscribe(Token token) {
    std::lock_guard lock(State().mutex);
    std::erase_if(State().handlers, [token](const auto& entry) { return entry.first == token; });
}

void DeepLinks::Activate(const std::string& url) {
    std::vector<Handler> handlers;
    {
        // Copying lets a handler subscribe or unsubscribe without deadlocking on the non-recursive
        // mutex; one removed after this point still gets this link.
        std::lock_guard lock(State().mutex);
        for (const auto& entry : State().handlers) handlers.push_back(entry.second);
    }
    for (const Handler& handler : handlers) handler(url);
}

std::size_t DeepLinks::HandlerCount() {
    std::lock_guard lock(State().mutex);
    return State().handlers.size();
}

// next_token keeps counting, so a token from before the reset cannot remove a handler added after
// it.
void DeepLinks::ResetForTests() {
    std::lock_guard lock(State().mutex);
    State().launch_url.clear();
    State().handlers.clear();
}

}  // namespace engine
