#pragma once
// WebClient: HTTP requests that never block a frame.
//
// Transfers run on libcurl's multi interface and advance only inside Poll(),
// which the App calls once per frame on the main thread (the app wires it as
// a frame-phase hook; nothing here depends on the App). Poll() moves every
// transfer as far as it can go without waiting and then delivers the
// finished ones' callbacks, in the order they finished, on the main thread.
//
// Nobody is called who stopped listening:
//   - Cancel(id) ends a transfer; its callback is never run, even when the
//     transfer had already finished and was waiting for delivery.
//   - A request sent with a listener handle is delivered only while that
//     handle is still alive; a destroyed listener is skipped silently.
//   - Destroying the client ends every transfer without callbacks.
// A callback may send, cancel or clear cookies; a request it sends is
// delivered by a later Poll(). Callbacks are never run from inside Send().
//
// Addresses: only https is accepted, with TLS peer and host verification
// on. Tests that talk to a server they start themselves set
// allow_loopback_http to reach http://127.0.0.1. A redirect is followed only
// to the same host and an accepted address; one to another host fails the
// request. A refused address, like any other failure, completes on the next
// Poll() with done = false and the reason in error.
//
// Limits (WebRequest::limits): a reply longer than its limit, a connection
// not made within the connect time-out and a transfer not finished within
// the total time-out all fail the request; no reply is held in memory past
// its limit.
//
// Cookies are kept in memory for the life of the client and shared by all
// of its requests; ClearCookies(url) forgets those that would go to an
// address.
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/web/web_request.h"

namespace engine {

using WebRequestId = std::uint64_t;  // 0 is never a request
using WebCallback = std::function<void(const WebResult&)>;

struct WebClientOptions {
    // Accept plain http to 127.0.0.1 as well; for tests and local tools only.
    bool allow_loopback_http = false;
};

class WebClient {
public:
    explicit WebClient(WebClientOptions options = {});
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The game's client, created on first use; the app polls it every frame.
    static WebClient& Shared();

    const WebClientOptions& Options() const { return options_; }
    void SetOptions(WebClientOptions options) { options_ = options; }

    // Why this address would be refused, or nothing when it is accepted.
    std::optional<std::string> CheckAddress(std::string_view url) const;

    // Starts a request; on_done (may be empty) runs from a later Poll().
    WebRequestId Send(WebRequest request, WebCallback on_done);
    // The same, delivered only while listener is alive.
    WebRequestId Send(WebRequest request, Handle<Tracked> listener, WebCallback on_done);

    // Ends a request without calling anyone. False when it is not running
    // (unknown, already delivered or already cancelled).
    bool Cancel(WebRequestId id);
    bool IsRunning(WebRequestId id) const;
    // Download progress 0..1 of a running request; 0 while the size is unknown.
    float Progress(WebRequestId id) const;
    std::size_t RunningCount() const;

    // Advances every transfer without waiting and delivers finished ones.
    void Poll();

    // Blocks up to milliseconds until a transfer has something to do, or
    // returns at once when a result is waiting for delivery. For tests and
    // command-line tools that drive Poll() in a loop; never in a frame.
    void WaitForActivity(int milliseconds);

    // Forgets every cookie that a request to this address would carry
    // (domain and path match). An unparsable address clears nothing.
    void ClearCookies(std::string_view url);

private:
    struct Impl;
    WebClientOptions options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
