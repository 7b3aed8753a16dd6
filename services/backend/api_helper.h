#pragma once
// ApiHelper: posts encoded contract records to the backend and reads the reply.
//
// A post is a multipart form with the text field "requestId" (this helper's
// next request number) and the byte field "args" (the encoded record),
// POSTed to PathCombine(api_url, cmd). The reply body is decoded as the
// caller's reply record; ErrorCode 1 is success. There is no time-out and
// no retry.
//
// Duplicate suppression: while a post is in flight its identity is kept,
// and a second post with the same identity is dropped without a callback.
// The identity is the address, the command and the byte buffer itself: the
// buffer travels as a shared pointer that the post holds until it
// completes, so its address cannot be reused by another buffer meanwhile.
// Only a repeat of the very same buffer is dropped; a different buffer, even
// with equal bytes, is always posted.
//
// Request numbers come from a counter behind a lock (RequestId may be
// called from any thread); everything else runs on the main thread, and
// callbacks arrive from WebClient::Poll(). Destroying a helper cancels its
// posts without calling anyone. The game uses one helper for the whole
// process (Instance()), so its first post is number 1.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/web/web_client.h"
#include "services/backend/contract_records.h"
#include "services/backend/proto_data_utility.h"

namespace Ondrel {

class ApiHelper {
public:
    using Bytes = std::vector<std::uint8_t>;
    using SharedBytes = std::shared_ptr<const Bytes>;
    template <class T>
    using ReplyCallback = std::function<void(bool success, std::optional<T> reply)>;
    using RawCallback = std::function<void(bool success, std::optional<Bytes> body)>;

    template <class T>
    struct Reply {
        bool success = false;
        std::optional<T> reply;
    };

    explicit ApiHelper(engine::WebClient& client);
    ~ApiHelper();
    ApiHelper(const ApiHelper&) = delete;
    ApiHelper& operator=(const ApiHelper&) = delete;

    // The game's helper, on engine::WebClient::Shared().
    static ApiHelper& Instance();

    // The next request number: 1 for the first post of this helper.
    int RequestId();

    // Posts and decodes the reply as T. cmd nullopt posts to api_url itself;
    // null proto_bytes posts without a body. call_back may be empty.
    template <ProtoData::IResponse T>
    void HttpPost(std::string_view api_url, std::optional<int> cmd, SharedBytes proto_bytes,
                  ReplyCallback<T> call_back);

    // The same post handing back the raw reply body: (true, body) whenever
    // the server answered with a non-empty body, else (false, nullopt). Its
    // identity leaves out the buffer, so any second raw post to the same
    // address and command is dropped while the first is in flight.
    void HttpPost(std::string_view api_url, std::optional<int> cmd, SharedBytes proto_bytes,
                  RawCallback call_back);

    // Joins address parts: null and empty parts are skipped, "\" becomes
    // "/", and every leading and trailing "/" of a part is removed before
    // the parts are joined with "/".
    static std::string PathCombine(std::span<const std::optional<std::string_view>> paths);
    static std::string PathCombine(std::initializer_list<std::optional<std::string_view>> paths);

    // How a finished request reads as a reply of type T: failure without
    // a reply for a transfer that did not finish, an error status, an empty
    // body or bytes that do not decode; otherwise the decoded reply, with
    // success only for ErrorCode 1.
    template <ProtoData::IResponse T>
    static Reply<T> ReadReply(const engine::WebResult& result);

    // Posts in flight (their identities are held).
    std::size_t RunningCount() const { return running_api_call_.size(); }

private:
    struct PostInFlight {
        engine::WebRequestId request = 0;
        SharedBytes keep_alive;  // pins the buffer whose address is in the identity
    };

    // Starts the post; on_done gets the web result. False when the post was
    // dropped (duplicate) or could not be started (logged).
    bool StartPost(std::string identity, std::string_view api_url, std::optional<int> cmd,
                   SharedBytes proto_bytes, std::function<void(const engine::WebResult&)> on_done);
    static std::string Identity(std::string_view api_url, std::optional<int> cmd,
                                const Bytes* buffer);

    engine::WebClient& client_;
    std::mutex request_lock_;  // guards request_id_
    int request_id_ = 0;       // the last number handed out
    std::unordered_map<std::string, PostInFlight> running_api_call_;
};

template <ProtoData::IResponse T>
ApiHelper::Reply<T> ApiHelper::ReadReply(const engine::WebResult& result) {
    if (!result.Succeeded() || result.body.empty()) return {};
    const auto* data = reinterpret_cast<const std::uint8_t*>(result.body.data());
    std::optional<T> reply = ProtoDataUtility::Deserialize<T>({data, result.body.size()});
    if (!reply) return {};
    const bool success = reply->ErrorCode == 1;
    return {success, std::move(reply)};
}

template <ProtoData::IResponse T>
void ApiHelper::HttpPost(std::string_view api_url, std::optional<int> cmd, SharedBytes proto_bytes,
                         ReplyCallback<T> call_back) {
    std::string identity = Identity(api_url, cmd, proto_bytes.get());
    StartPost(std::move(identity), api_url, cmd, std::move(proto_bytes),
              [call_back = std::move(call_back)](const engine::WebResult& result) {
                  Reply<T> reply = ReadReply<T>(result);
                  if (result.Succeeded() && !reply.reply) {
                      engine::Log::Warning("backend: the reply could not be read (" +
                                           std::to_string(result.body.size()) + " bytes)");
                  }
                  if (call_back) call_back(reply.success, std::move(reply.reply));
              });
}

}  // namespace Ondrel
