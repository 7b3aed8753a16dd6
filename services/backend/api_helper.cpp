/*
 * Sends form posts through the web client and tracks each one in a map keyed by identity until its
 * result arrives. Both kinds of HttpPost build an identity and go through StartPost, which drops
 * repeats, checks the address, numbers the post and registers it. The completion handler removes
 * the entry before passing the result on.
 */
#include "services/backend/api_helper.h"

#include <cstdio>

namespace Ondrel {

ApiHelper::ApiHelper(engine::WebClient& client) : client_(client) {}

// The completion handlers capture this helper, so posts still pending must be cancelled before the
// map and the helper go away.
ApiHelper::~ApiHelper() {
    for (const auto& [identity, post] : running_api_call_) client_.Cancel(post.request);
}

ApiHelper& ApiHelper::Instance() {
    static ApiHelper helper(engine::WebClient::Shared());
    return helper;
}

int ApiHelper::RequestId() {
    std::lock_guard lock(request_lock_);
    return ++request_id_;
}

// Command 103 with a buffer gives "Post_<api_url>_103_<pointer>". Without a buffer the last part
// is absent, so a typed post with no body shares its identity with a raw post to the same address
// and command.
std::string ApiHelper::Identity(std::string_view api_url, std::optional<int> cmd,
                                const Bytes* buffer) {
    std::string identity = "Post_" + std::string(api_url);
    if (cmd) identity += "_" + std::to_string(*cmd);
    if (buffer) {
        // Room for "0x", two hex digits per pointer byte and the terminator: 2 + 16 + 1 = 19
        // characters with 8-byte pointers.
        char address[2 + 2 * sizeof(void*) + 1];
        std::snprintf(address, sizeof address, "%p", static_cast<const void*>(buffer));
        identity += "_";
        identity += address;
    }
    return identity;
}

bool ApiHelper::StartPost(std::string identity, std::string_view api_url, std::optional<int> cmd,
                          SharedBytes proto_bytes,
                          std::function<void(const engine::WebResult&)> on_done) {
    // This check and the address check come before RequestId(), so a dropped or refused post uses
    // up no number.
    if (running_api_call_.contains(identity)) return false;  // the same post is in flight

    // Owns the command's text, because PathCombine takes views that must stay valid during the
    // call.
    const std::optional<std::string> command =
        cmd ? std::optional<std::string>(std::to_string(*cmd)) : std::nullopt;
    const std::string address =
        PathCombine({api_url, command ? std::optional<std::string_view>(*command) : std::nullopt});
    if (const std::optional<std::string> refused = client_.CheckAddress(address)) {
        engine::Log::Error("backend: post not sent: " + *refused);
        return false;
    }

    engine::WebForm form;
    if (proto_bytes) {
        form.AddField("requestId", std::to_string(RequestId()));
        form.AddBinaryData("args", *proto_bytes);
    } else {
        RequestId();  // every post takes a number, with or without a body
    }
    auto on_result = [this, identity, address,
                      on_done = std::move(on_done)](const engine::WebResult& result) {
        // Erasing first lets on_done send the same post again without being taken for a duplicate.
        // It also releases the pinned buffer.
        running_api_call_.erase(identity);
        if (!result.Succeeded()) {
            engine::Log::Warning("backend: post to " + address + " failed: " + result.error);
        }
        if (on_done) on_done(result);
    };
    PostInFlight& post = running_api_call_[identity];
    post.keep_alive = std::move(proto_bytes);
    post.request =
        client_.Send(engine::WebRequest::Post(address, std::move(form)), std::move(on_result));
    return true;
}

void ApiHelper::HttpPost(std::string_view api_url, std::optional<int> cmd, SharedBytes proto_bytes,
                         RawCallback call_back) {
    std::string identity = Identity(api_url, cmd, nullptr);
    StartPost(std::move(identity), api_url, cmd, std::move(proto_bytes),
              [call_back = std::move(call_back)](const engine::WebResult& result) {
                  if (!call_back) return;
                  // An empty body counts as failure here even when the transfer succeeded.
                  if (!result.Succeeded() || result.body.empty()) {
                      call_back(false, std::nullopt);
                      return;
                  }
                  call_back(true, Bytes(result.body.begin(), result.body.end()));
              });
}

std::string ApiHelper::PathCombine(std::span<const std::optional<std::string_view>> paths) {
    std::string joined;
    for (const std::optional<std::string_view>& path : paths) {
        if (!path || path->empty()) continue;
        std::string part(*path);
        for (char& c : part) {
            if (c == '\\') c = '/';
        }
        const std::size_t first = part.find_first_not_of('/');
        if (first == std::string::npos) {
            part.clear();
        } else {
            // Only the ends are trimmed: in "/v1/api/" the first kept index is 1 and the last is
            // 6, so 6 characters remain, "v1/api".
            part = part.substr(first, part.find_last_not_of('/') - first + 1);
        }
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return joined;
}

std::string ApiHelper::PathCombine(std::initializer_list<std::optional<std::string_view>> paths) {
    return PathCombine(
        std::span<const std::optional<std::string_view>>(paths.begin(), paths.size()));
}

}  // namespace Ondrel
