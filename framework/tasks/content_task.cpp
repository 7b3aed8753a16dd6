/*
 * Delivers the text of one content path from local files, from a download, or from both, as the
 * task's style asks. Create finds or makes the task in its style's group, and the group starts it
 * through RunTask, which hands the work to the Run routine. A download takes two requests: the
 * service names a URL, then the file is fetched from it. A failure is kept in progress_ and tag_,
 * waits, and is reported in the headers of the next service request, until a download succeeds or
 * the task's object goes away.
 */
#include "framework/tasks/content_task.h"

#include <charconv>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/crypto/base64.h"
#include "engine/device/device.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"
#include "engine/files/safe_path.h"
#include "framework/assets/platform_helper.h"
#include "framework/assets/server_config.h"
#include "framework/assets/stream_asset_helper.h"

namespace Halcyra::Tasks {

namespace {

// Null means the shared client is used; see Client().
engine::WebClient* g_client = nullptr;

// The download service answers with a small JSON object naming the file;
// the file is a text table, held in memory like a bundle's text entry.
constexpr std::size_t kServiceReplyBytes = 64 * 1024;
// 16 << 20 is 16,777,216 bytes (16 MiB).
constexpr std::size_t kDownloadReplyBytes = std::size_t{16} << 20;
constexpr long kDownloadTimeoutMs = 120'000;

// Shortest text that reads back as the same float ("0", "1", "0.35").
std::string ProgressText(float progress) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, progress);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

// Exactly one slash joins the two, however many they bring: "base//" and "/a/b" give "base/a/b".
std::string JoinUrl(std::string_view base, std::string_view path) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return std::string(base) + "/" + std::string(path);
}

// A name that SafeJoin rejects, a missing file and a failed read all come back as empty text,
// which callers treat as "not there".
std::string ReadIfFile(const std::filesystem::path& folder, std::string_view name) {
    const std::optional<std::filesystem::path> file = engine::SafeJoin(folder, name);
    if (!file || !engine::Files::IsFile(*file)) return {};
    return engine::Files::ReadText(*file).value_or(std::string());
}

}  // namespace

// One task exists per path and style. A repeated request returns the existing task in whatever
// state it is, so a Completed one does not run again until Reload.
ContentTask* ContentTask::Create(std::string_view path, DownloadStyle style) {
    const std::string style_name(DownloadStyleName(style));
    engine::Object* group = FindGroup("Content:" + style_name);
    for (int i = 0; i < group->ChildCount(); ++i) {
        engine::Object* child = group->Child(i);
        if (!child || child->IsDestroying()) continue;
        for (ContentTask* task : child->GetComponents<ContentTask>()) {
            if (task->TaskId() == path && task->style() == style) return task;
        }
    }
    engine::Object* object =
        engine::Object::Create("Content: " + std::string(path) + " = " + style_name, group);
    ContentTask* task = object->AddComponent<ContentTask>();
    task->SetTaskId(std::string(path));
    task->SetStyle(style);
    return task;
}

void ContentTask::SetWebClient(engine::WebClient* client) {
    g_client = client;
}

engine::WebClient& ContentTask::Client() {
    return g_client ? *g_client : engine::WebClient::Shared();
}

// The data folder wins over the shipped files. If a file exists there but cannot be read, the
// result is empty and the shipped copy is not tried.
std::string ContentTask::ReadLocal() const {
    const std::optional<std::filesystem::path> data =
        engine::SafeJoin(engine::Paths::DataFolder(), TaskId());
    if (!data) return {};
    if (engine::Files::IsFile(*data)) return engine::Files::ReadText(*data).value_or(std::string());
    if (Helpers::StreamAssetHelper::Get().IsAtStreamAsset(TaskId())) {
        return ReadIfFile(engine::Paths::ShippedFolder(), TaskId());
    }
    return {};
}

std::vector<std::pair<std::string, std::string>> DownloadServiceHeaders(std::string_view pid,
                                                                        float progress,
                                                                        std::string_view tag) {
    return {
        {"___did", engine::Device::UniqueIdentifier()},
        {"___pid", std::string(pid)},
        {"___pf", Platform::PlatformHelper::GetPlatformName()},
        {"___cv", std::string(engine::Device::Version())},
        {"___sv", "1"},
        {"___aid", std::string(engine::Device::kProductName)},
        {"___pp", ProgressText(progress)},
        {"___tag", engine::Base64Encode(tag)},
    };
}

// On the first attempt these hold the members' initial values; on a retry they describe the
// failure before it.
std::vector<std::pair<std::string, std::string>> ContentTask::ServiceHeaders() const {
    return DownloadServiceHeaders("", progress_, tag_);
}

void ContentTask::RunTask() {
    if (State() != TaskState::Ready) return;
    // Set before the routine starts, so a TryRun from a sibling sees the group as busy.
    SetState(TaskState::Running);
    StartRoutine(Run());
}

// A request id of 0 means none is in flight. Cancelling here stops a transfer whose routine ends
// with the object.
void ContentTask::OnDestroy() {
    if (request_ != 0) Client().Cancel(request_);
    request_ = 0;
}

engine::Routine ContentTask::Run() {
    // A local read answers on a later frame, like the file request it
    // stands for; this also keeps a group of local reads from nesting each
    // completion inside the previous one.
    co_await engine::NextFrame();
    switch (style_) {
        case DownloadStyle::ReadOrDownload: {
            std::string text = ReadLocal();
            if (!text.empty()) {
                Invoke(std::move(text));
                co_return;
            }
            break;
        }
        // Ends here even when nothing was found, so listeners may receive empty text.
        case DownloadStyle::Read: Invoke(ReadLocal()); co_return;
        case DownloadStyle::Download: break;
        case DownloadStyle::ReadAndDownload: {
            const std::string text = ReadLocal();
            // The local text goes out first and the run continues to the download, whose text
            // follows through Invoke. An empty read is not announced.
            if (!text.empty()) Announce(text);
            break;
        }
    }
    co_await DownloadFromAzure();
    Invoke(std::move(download_text_));
}

// Sends one request and suspends until its answer is in `result`. The callback shares ownership of
// `result` and `done`, so both stay valid even if this routine has ended. The id is stored for
// OnDestroy and cleared once the answer has arrived.
engine::Routine ContentTask::Fetch(engine::WebRequest request,
                                   std::shared_ptr<engine::WebResult> result) {
    auto done = std::make_shared<bool>(false);
    request_ = Client().Send(std::move(request), GetHandle<engine::Tracked>(),
                             [result, done](const engine::WebResult& answer) {
                                 *result = answer;
                                 *done = true;
                             });
    // Named, not a temporary in the co_await: the condition owns `done`
    // (see the note above engine::WaitUntil).
    const std::function<bool()> is_done = [done] { return *done; };
    engine::WaitInstruction answered = engine::WaitUntil(is_done);
    co_await answered;
    request_ = 0;
}

// Yields a URL only for a JSON object whose "url" is a non-empty string; {"url": ""} and {"url":
// 5} both give nullopt.
std::optional<std::string> ContentTask::DownloadUrlFromReply(std::string_view body) {
    const std::optional<engine::JsonMap> json =
        engine::ParseJsonMap(body, "the download service reply");
    if (!json || !json->is_object()) return std::nullopt;
    const auto it = json->find("url");
    if (it == json->end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

// The only way out of the loop is a successful file download; every failure records its reason,
// waits and starts again from the service request, so each attempt gets a fresh URL.
engine::Routine ContentTask::DownloadFromAzure() {
    while (true) {
        engine::Log::Info("连接服务器下载:" + TaskId());
        const std::optional<Configs::ServerConfig> config = Configs::ServerConfig::GetDefault();
        // Logged without leaving the loop: the request below is still made, and a failed one takes
        // the same wait and retry as a lost connection. The config is fetched anew on each pass.
        if (!config || config->DownloadServerPath.empty()) {
            engine::Log::Error("ContentTask: no DownloadServerPath in server_config.json; " +
                               TaskId() + " is retried");
        }
        engine::WebRequest service = engine::WebRequest::Get(
            config ? JoinUrl(config->DownloadServerPath, TaskId()) : std::string());
        service.headers = ServiceHeaders();
        service.limits.max_reply_bytes = kServiceReplyBytes;
        auto reply = std::make_shared<engine::WebResult>();
        co_await Fetch(std::move(service), reply);

        // An empty body counts as a failed connection even when the request itself succeeded.
        if (!reply->Succeeded() || reply->body.empty()) {
            engine::Log::Warning("无法连接下载服务器:" + TaskId() +
                                 (reply->error.empty() ? "" : " (" + reply->error + ")"));
            progress_ = 0;
            tag_ = "connect error";
            const engine::WaitInstruction wait = engine::WaitForSeconds(GetWaitForSeconds());
            co_await wait;
            continue;
        }

        const std::optional<std::string> url = DownloadUrlFromReply(reply->body);
        // Any reply without a usable URL lands here, malformed JSON included, and is retried like
        // the other failures.
        if (!url) {
            engine::Log::Warning("你已经被屏蔽: " + TaskId());
            progress_ = 0;
            tag_ = "shield user";
            const engine::WaitInstruction wait = engine::WaitForSeconds(GetWaitForSeconds());
            co_await wait;
            continue;
        }

        auto file = std::make_shared<engine::WebResult>();
        // The service headers are not sent with this request; it gets its own larger size limit
        // and a timeout of 120 seconds.
        engine::WebRequest download = engine::WebRequest::Get(*url);
        download.limits.max_reply_bytes = kDownloadReplyBytes;
        download.limits.total_timeout_ms = kDownloadTimeoutMs;
        co_await Fetch(std::move(download), file);
        if (!file->Succeeded()) {
            engine::Log::Warning("下载失败: " + file->error);
            // Unlike the two cases above, the real progress is kept: a transfer that broke off at
            // 0.35 sends "0.35" as "___pp" next time, with the error text as the tag.
            progress_ = file->progress;
            tag_ = file->error;
            const engine::WaitInstruction wait = engine::WaitForSeconds(GetWaitForSeconds());
            co_await wait;
            continue;
        }
        engine::Log::Info("下载成功: " + TaskId());
        // Parked in the member because the routine returns no value; Run moves it out into Invoke.
        download_text_ = std::move(file->body);
        co_return;
    }
}

}  // namespace Halcyra::Tasks
