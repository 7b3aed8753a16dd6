#pragma once
// A cpp-httplib server on 127.0.0.1 and a free port, for tests that need a
// real peer. Handlers run on the server's threads: they may only touch
// state the test guards with a mutex.

#include <httplib.h>

#include <string>
#include <string_view>
#include <thread>

#include "engine/web/web_client.h"

namespace velmora_test {

class LocalHttpServer {
public:
    LocalHttpServer() = default;
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& Server() { return server_; }

    // Binds (the socket accepts connections from here on) and serves on a
    // thread of its own. Add the handlers first.
    bool Start() {
        // One request per connection: a kept-alive connection would hold
        // Stop() until the server's read time-out.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the loop runs would be lost, so wait for it (bounded).
        for (int i = 0; i < 1000000 && !server_.is_running(); ++i) std::this_thread::yield();
        return server_.is_running();
    }

    void Stop() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

    std::string Url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Polls until done() holds or the round budget runs out; each round waits
// at most 10 ms for network activity.
template <class Done>
bool PollUntil(engine::WebClient& client, Done done, int rounds = 1000) {
    for (int i = 0; i < rounds; ++i) {
        client.Poll();
        if (done()) return true;
        client.WaitForActivity(10);
    }
    return false;
}

}  // namespace velmora_test
