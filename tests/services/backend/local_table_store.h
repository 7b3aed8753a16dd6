/*
 * Runs an HTTP server inside the test process that decodes posted batches, records every form and
 * can hold back a reply until told to go on. Handlers run on the server's threads while the test
 * reads from its own, so the recorded data and the release flag are guarded by one mutex and the
 * getters return copies. The constructor adds the routes and then starts the server, so a test
 * must check Started() before posting. Destruction first frees held requests, then stops the
 * server.
 */
#pragma once
// A stand-in for the backend's table store on 127.0.0.1: it reads the posted
// form with the same contract records, keeps what it was sent and answers
// with an encoded BaseResponse.
//
//   POST /container/ondrel/storage/103  batch write: keeps the rows, answers ErrorCode 1
//   POST /reply/<name>                  a canned reply (see Reply())
//   POST /slow/103                      answers ErrorCode 1 once Release() was called
//   POST /echo                          records the form, answers ErrorCode 1

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/web/local_http_server.h"
#include "services/backend/proto_data_utility.h"

namespace velmora_test {

// Parts missing from the post leave their defaults, so has_args is what tells an absent args part
// from an empty one.
struct PostedForm {
    std::string request_id;
    std::string args;  // the raw bytes of the "args" part
    std::string args_file_name;
    bool has_args = false;
};

class LocalTableStore {
public:
    // The handlers capture this, so they may run only while the object lives; the destructor stops
    // the server for that reason.
    LocalTableStore() {
        auto& server = server_.Server();
        server.Post("/container/ondrel/storage/103", [this](const httplib::Request& request,
                                                            httplib::Response& response) {
            // Recorded before decoding, so a form that fails to decode still shows up in Forms().
            const PostedForm form = Record(request);
            // Points into form.args without copying, so form must outlive the decoding below.
            const auto* data = reinterpret_cast<const std::uint8_t*>(form.args.data());
            const auto batch = Ondrel::ProtoDataUtility::Deserialize<
                Ondrel::ProtoData::Storage::TableBatchWriteRequest>({data, form.args.size()});
            Ondrel::ProtoData::BaseResponse reply;
            // atoi gives 0 for text without digits, so a post without a requestId is answered with
            // RequestId 0.
            reply.RequestId = std::atoi(form.request_id.c_str());
            if (batch && batch->TableName && batch->Payload) {
                // The false argument turns exceptions off: bad JSON gives a discarded value, for
                // which is_array() is false.
                const auto rows = nlohmann::json::parse(*batch->Payload, nullptr, false);
                std::lock_guard lock(mutex_);
                // Table name and payload are kept even when the payload is bad JSON, so a test can
                // look at what was sent. Rows and ErrorCode 1 need an array.
                tables_.push_back(*batch->TableName);
                payloads_.push_back(*batch->Payload);
                if (rows.is_array()) {
                    for (const auto& row : rows) rows_.push_back(row);
                    reply.ErrorCode = 1;
                }
            }
            Answer(response, reply);
        });
        server.Post(
            R"(/reply/(\w+))", [](const httplib::Request& request, httplib::Response& response) {
                const std::string name = request.matches[1];
                // Returning without content gives status 200 with an empty body. A name not listed
                // below ends the same way.
                if (name == "empty") return;
                if (name == "garbage") {
                    // 0x08 announces field 1 as a varint and 0x80 says another byte follows, but
                    // none does, so decoding must fail.
                    response.set_content(std::string("\x08\x80", 2), "application/octet-stream");
                } else if (name == "code1") {
                    Answer(response, {1, 9, "fine"});
                } else if (name == "code0") {
                    Answer(response, {0, 9, std::nullopt});
                } else if (name == "code2") {
                    Answer(response, {2, 9, "busy"});
                } else if (name == "error500") {
                    // The body alone would mean success, so only the status can make the post
                    // fail.
                    Answer(response, {1, 9, std::nullopt});
                    response.status = 500;
                }
            });
        server.Post("/slow/103", [this](const httplib::Request& request,
                                        httplib::Response& response) {
            // Must come before the lock below, because Record takes the same mutex, which is not
            // recursive. It also makes the form visible while the reply is held.
            Record(request);
            // wait_for gives the mutex up while it sleeps, so Release() and the getters can get
            // in. The predicate makes it return at once if the release came first.
            std::unique_lock lock(mutex_);
            // Bounded so a failing test cannot hang the server's shutdown.
            released_signal_.wait_for(lock, std::chrono::seconds(5), [this] { return released_; });
            lock.unlock();
            Answer(response, {1, 0, std::nullopt});
        });
        server.Post("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            Record(request);
            Answer(response, {1, 0, std::nullopt});
        });
        started_ = server_.Start();
    }

    // Releasing first wakes a handler waiting in /slow; otherwise stopping could be held up until
    // its five seconds ran out.
    ~LocalTableStore() {
        Release();
        server_.Stop();
    }

    bool Started() const { return started_; }
    std::string Url(std::string_view path) const { return server_.Url(path); }
    std::string BaseUrl() const { return server_.Url(""); }

    // The flag is set under the mutex, so a waiter cannot miss the signal between its check and
    // its sleep. It is never cleared, so later posts to /slow are answered at once.
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        released_signal_.notify_all();
    }

    // Returns a copy made under the lock, so the caller can read it while handlers add more rows.
    std::vector<nlohmann::json> Rows() {
        std::lock_guard lock(mutex_);
        return rows_;
    }
    std::vector<std::string> Payloads() {
        std::lock_guard lock(mutex_);
        return payloads_;
    }
    std::vector<std::string> Tables() {
        std::lock_guard lock(mutex_);
        return tables_;
    }
    std::vector<PostedForm> Forms() {
        std::lock_guard lock(mutex_);
        return forms_;
    }

    // Static because it touches no store state, which lets the canned replies use it without
    // capturing this.
    static void Answer(httplib::Response& response, const Ondrel::ProtoData::BaseResponse& reply) {
        const auto bytes = Ondrel::ProtoDataUtility::Serialize(reply);
        response.set_content(std::string(bytes->begin(), bytes->end()), "application/octet-stream");
    }

private:
    // Locks the mutex itself, so the caller must not hold it. The returned copy lets the handler
    // carry on without the lock.
    PostedForm Record(const httplib::Request& request) {
        PostedForm form;
        if (request.has_file("requestId"))
            form.request_id = request.get_file_value("requestId").content;
        if (request.has_file("args")) {
            const auto args = request.get_file_value("args");
            form.args = args.content;
            form.args_file_name = args.filename;
            form.has_args = true;
        }
        std::lock_guard lock(mutex_);
        forms_.push_back(form);
        return form;
    }

    // Declared first and so destroyed last, after the mutex and the lists its handlers use. The
    // explicit Stop() in the destructor is what ends the handlers before those go.
    LocalHttpServer server_;
    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable released_signal_;
    bool released_ = false;
    std::vector<nlohmann::json> rows_;
    std::vector<std::string> payloads_;
    std::vector<std::string> tables_;
    std::vector<PostedForm> forms_;
};

}  // namespace velmora_test
