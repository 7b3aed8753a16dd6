#pragma once
// ContentTask: a text file read from the device and/or fetched through the
// download service, by DownloadStyle.
//
// Local copy: TaskId below the persistent data folder, else below the
// shipped folder when the shipped-file lists name it, else "". TaskId is
// joined with SafeJoin, so a name that leaves its folder reads as "" (logged).
//
// Download service, two steps: a GET of the server path from
// "server_config.json" joined with TaskId, carrying the "___" headers, whose
// JSON reply names the file's address in "url"; then a plain GET of that
// address. What comes back is kept as text and never run. The web client
// accepts https only (plain http to 127.0.0.1 only where a test allows it).
// Every failure is logged, recorded in Progress and Tag (which the next
// attempt reports to the server), and retried after RetryWaitSeconds of
// scaled time, without end:
//
//   failure                                   Progress            Tag
//   no answer, an error status or empty body  0                   "connect error"
//   reply not JSON, or no string "url" in it  0                   "shield user"
//   the file's GET failed                     its progress 0..1   its error text
//
// Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/web/web_client.h"
#include "framework/tasks/normal_task.h"

namespace Halcyra::Tasks {

// The download service's "___" headers, in the order they are sent: device
// id, per-install id, platform, app version, "1", product name, progress
// (shortest text of the float) and the Base64 of the last failure's text.
std::vector<std::pair<std::string, std::string>> DownloadServiceHeaders(std::string_view pid,
                                                                        float progress,
                                                                        std::string_view tag);

class ContentTask : public NormalTask<std::string> {
public:
    // The content task with that TaskId and style, else a new object
    // "Content: <path> = <style>" in the group "Content:<style>".
    static ContentTask* Create(std::string_view path, DownloadStyle style);

    // The client the download service is reached through (null: WebClient::Shared()).
    static void SetWebClient(engine::WebClient* client);
    static engine::WebClient& Client();

    float Progress() const { return progress_; }
    const std::string& Tag() const { return tag_; }
    DownloadStyle style() const { return style_; }
    void SetStyle(DownloadStyle style) { style_ = style; }

    // The file address in the download service's reply: its "url" text;
    // nothing when the reply is not such an object or the text is empty.
    static std::optional<std::string> DownloadUrlFromReply(std::string_view body);

    // The local copy of TaskId ("" when there is none).
    std::string ReadLocal() const;
    // The headers of one service request, in the order they are sent.
    std::vector<std::pair<std::string, std::string>> ServiceHeaders() const;

protected:
    void RunTask() override;
    void OnDestroy() override;

private:
    engine::Routine Run();
    // Fetches TaskId through the service into download_text_; retries until it has it.
    engine::Routine DownloadFromAzure();
    // Sends one GET and waits for its answer in *result.
    engine::Routine Fetch(engine::WebRequest request, std::shared_ptr<engine::WebResult> result);

    float progress_ = 0;
    std::string tag_;
    DownloadStyle style_ = DownloadStyle::ReadOrDownload;
    std::string download_text_;
    engine::WebRequestId request_ = 0;
};

}  // namespace Halcyra::Tasks
