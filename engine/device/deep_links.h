#pragma once
// DeepLinks: the links the app is opened with. On a phone the system hands
// over the launch link and later raises an activation notice, possibly on a
// thread of its own; on the desktop the launch link comes from the command
// line and tests raise activations from any thread.
//
// Subscribe, Unsubscribe and Activate are safe from any thread. Handlers run
// on the thread that called Activate, outside the lock, so a handler that
// touches game state must hand its work to the main thread itself.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class DeepLinks {
public:
    using Handler = std::function<void(const std::string& url)>;
    using Token = std::uint64_t;

    // The link the app was launched with; "" when none.
    static std::string LaunchUrl();
    static void SetLaunchUrl(std::string url);

    // A token that Unsubscribe takes back; 0 is never handed out.
    static Token Subscribe(Handler handler);
    static void Unsubscribe(Token token);
    // Calls every handler subscribed at that moment with `url`.
    static void Activate(const std::string& url);
    static std::size_t HandlerCount();

    // No launch link, no handlers.
    static void ResetForTests();
};

}  // namespace engine
