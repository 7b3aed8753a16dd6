/*
 * Runs HTTP requests over libcurl's multi interface without blocking and hands results to
 * callbacks from Poll. Send checks the address, builds a Transfer and gives its handle to the
 * multi handle; Poll drives the network, passes completed messages to Finish, and then delivers
 * the results queued in ready. Finish either starts the next redirect hop or fills the result. A
 * Transfer sits in the transfers map until it is delivered or cancelled, and the transfers of a
 * client share one cookie store. Easy handles must leave the multi handle before they are
 * destroyed.
 */
#include "engine/web/web_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/log.h"

namespace engine {

void WebForm::AddField(std::string name, std::string value) {
    parts_.push_back({std::move(name), std::move(value), false, {}, {}});
}

// Copies the bytes, so the caller's buffer need not outlive the call. The true flag marks a file
// part, for which Prepare also sends the file name and content type.
void WebForm::AddBinaryData(std::string name, std::span<const std::uint8_t> bytes,
                            std::string file_name, std::string content_type) {
    std::string data(bytes.size(), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) data[i] = static_cast<char>(bytes[i]);
    parts_.push_back(
        {std::move(name), std::move(data), true, std::move(file_name), std::move(content_type)});
}

WebRequest WebRequest::Get(std::string url) {
    WebRequest request;
    request.url = std::move(url);
    return request;
}

// The reply goes to download_path plus ".part" first and gets its final name once the request has
// succeeded, so an existing file at that path is untouched by a failed download.
WebRequest WebRequest::GetToFile(std::string url, std::string download_path) {
    WebRequest request = Get(std::move(url));
    request.download_path = std::move(download_path);
    return request;
}

WebRequest WebRequest::Post(std::string url, WebForm form) {
    WebRequest request;
    request.method = WebMethod::Post;
    request.url = std::move(url);
    request.form = std::move(form);
    return request;
}

namespace {

// curl_global_init has to run before other libcurl calls, and call_once keeps it to a single run
// however many clients are built.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            Log::Error("web: libcurl failed to initialise; every request will fail");
        }
    });
}

struct UrlParts {
    std::string scheme;
    std::string host;
    std::string path;
};

// Lets libcurl split the address, so the checks here read it the same way as the transfer will. An
// address without a scheme fails to parse and gives nullopt.
std::optional<UrlParts> ParseUrl(std::string_view url) {
    CURLU* handle = curl_url();
    if (!handle) return std::nullopt;
    std::optional<UrlParts> parts;
    const std::string text(url);
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* path = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(handle, CURLUPART_PATH, &path, 0) == CURLUE_OK) {
            parts = UrlParts{scheme, host, path};
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(path);
    }
    curl_url_cleanup(handle);
    return parts;
}

std::string ToLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A cookie in libcurl's Netscape line form goes to (host, path) when its
// domain and path match; see RFC 6265 sections 5.1.3 and 5.1.4.
bool CookieGoesTo(std::string_view line, std::string_view host, std::string_view path) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Only the first three tab-separated fields matter here: domain, subdomain flag and path. A
    // line with fewer than three tabs is malformed and matches nothing.
    while (fields.size() < 3) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) return false;
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    std::string_view domain = fields[0];
    // libcurl writes this prefix in front of the domain of HttpOnly cookies; left in place, it
    // would keep them from matching any host.
    constexpr std::string_view kHttpOnly = "#HttpOnly_";
    if (domain.starts_with(kHttpOnly)) domain.remove_prefix(kHttpOnly.size());
    if (domain.starts_with('.')) domain.remove_prefix(1);
    const std::string cookie_domain = ToLower(std::string(domain));
    const std::string lower_host = ToLower(std::string(host));
    const bool subdomains = fields[1] == "TRUE";
    bool domain_match = lower_host == cookie_domain;
    // The character before the suffix must be a dot. For cookie domain "b.c", host "a.b.c" has a
    // dot at index 5 - 3 - 1 = 1 and matches, while "ab.c" has 'a' at index 0 and does not.
    if (!domain_match && subdomains && lower_host.size() > cookie_domain.size()) {
        domain_match = lower_host.ends_with(cookie_domain) &&
                       lower_host[lower_host.size() - cookie_domain.size() - 1] == '.';
    }
    if (!domain_match) return false;
    const std::string_view cookie_path = fields[2];
    if (cookie_path.empty() || cookie_path == "/") return true;
    // The prefix must end at a path segment. Cookie path "/app" covers "/app" and "/app/x", but
    // not "/apple", whose character at index 4 is 'l'.
    if (!path.starts_with(cookie_path)) return false;
    return path.size() == cookie_path.size() || cookie_path.ends_with('/') ||
           path[cookie_path.size()] == '/';
}

}  // namespace

struct WebClient::Impl {
    // One request from Send to delivery, owning its libcurl objects and its temporary file.
    // libcurl holds raw pointers to it (CURLOPT_PRIVATE, the callbacks' user data, the error
    // buffer), so it must stay at one address while the easy handle lives; the map therefore holds
    // unique_ptrs.
    struct Transfer {
        WebRequestId id = 0;
        CURL* easy = nullptr;
        curl_mime* mime = nullptr;
        curl_slist* headers = nullptr;
        WebCallback on_done;
        bool has_listener = false;
        Handle<Tracked> listener;
        std::string body;
        std::FILE* file = nullptr;
        std::string temp_path;
        std::string final_path;
        char error_buffer[CURL_ERROR_SIZE] = {};
        curl_off_t downloaded = 0;
        curl_off_t download_total = 0;
        bool finished = false;
        WebLimits limits;
        bool allow_http = false;
        std::string origin_host;  // lower case; redirects must stay on it
        int redirects = 0;
        std::size_t received = 0;  // body bytes of the current hop
        bool too_large = false;
        std::optional<std::string> redirect_refused;
        WebResult result;  // filled once finished

        // The file is closed before it is removed, since some platforms refuse to delete an open
        // file. The form and header list go after the easy handle, which refers to them. The
        // caller must have taken the handle off the multi handle first.
        ~Transfer() {
            if (file) std::fclose(file);
            if (!temp_path.empty()) {
                std::error_code ignored;
                std::filesystem::remove(temp_path, ignored);
            }
            if (easy) curl_easy_cleanup(easy);
            if (mime) curl_mime_free(mime);
            if (headers) curl_slist_free_all(headers);
        }

        float CurrentProgress() const {
            if (download_total <= 0) return 0.0f;
            return static_cast<float>(static_cast<double>(downloaded) /
                                      static_cast<double>(download_total));
        }
    };

    CURLM* multi = nullptr;
    CURLSH* share = nullptr;
    WebRequestId next_id = 1;
    std::unordered_map<WebRequestId, std::unique_ptr<Transfer>> transfers;
    std::deque<WebRequestId> ready;  // finished, waiting for delivery, in finishing order
    bool polling = false;

    Impl() {
        InitCurlOnce();
        multi = curl_multi_init();
        share = curl_share_init();
        // Cookies set by one reply are available to later requests of the same client. No lock
        // functions are given to the share, so a client must not be used from several threads at
        // once.
        if (share) curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        if (!multi || !share) Log::Error("web: libcurl handles could not be created");
    }

    // Order matters: easy handles leave the multi handle, then are destroyed with their transfers,
    // and the multi and share handles go last. A share cannot be released while an easy handle
    // still uses it.
    ~Impl() {
        for (auto& [id, transfer] : transfers) Detach(*transfer);
        transfers.clear();
        if (multi) curl_multi_cleanup(multi);
        if (share) curl_share_cleanup(share);
    }

    void Detach(Transfer& transfer) const {
        if (transfer.easy && !transfer.finished && multi) {
            curl_multi_remove_handle(multi, transfer.easy);
        }
    }

    // A short write makes libcurl stop with a write error.
    static bool WithinLimit(Transfer& transfer, std::size_t bytes) {
        // Compares with the room left instead of adding, so the sum cannot overflow, and std::min
        // stops the subtraction from wrapping. With a limit of 100 and 90 received, 10 more bytes
        // pass and 11 are refused.
        if (bytes > transfer.limits.max_reply_bytes -
                        std::min(transfer.received, transfer.limits.max_reply_bytes)) {
            transfer.too_large = true;
            return false;
        }
        transfer.received += bytes;
        return true;
    }

    static std::size_t WriteToMemory(char* data, std::size_t size, std::size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        if (!WithinLimit(*transfer, size * count)) return 0;
        transfer->body.append(data, size * count);
        return size * count;
    }

    static std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        if (!WithinLimit(*transfer, size * count)) return 0;
        return std::fwrite(data, 1, size * count, transfer->file);
    }

    static int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t,
                          curl_off_t) {
        auto* transfer = static_cast<Transfer*>(user);
        transfer->download_total = dltotal;
        transfer->downloaded = dlnow;
        return 0;
    }

    // Queues the failure rather than calling back at once, so the callback runs from Poll even
    // when Send itself found the error.
    void Fail(Transfer& transfer, std::string error) {
        transfer.finished = true;
        transfer.result.done = false;
        transfer.result.error = std::move(error);
        ready.push_back(transfer.id);
    }

    // Sets up the transfer's easy handle; returns an error text when it cannot.
    std::optional<std::string> Prepare(Transfer& transfer, const WebRequest& request,
                                       bool allow_http) {
        if (!multi || !share) return "web client is not available";
        transfer.easy = curl_easy_init();
        if (!transfer.easy) return "could not create a transfer";
        CURL* easy = transfer.easy;
        const char* protocols = allow_http ? "http,https" : "https";
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error_buffer);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
        // Redirects are followed by hand (FollowRedirect) so each hop's host is checked.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.limits.connect_timeout_ms);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.limits.total_timeout_ms);
        // Stops a reply early when the server announces its size; WithinLimit counts the bytes
        // that really arrive, for replies without a stated length.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.limits.max_reply_bytes));
        transfer.limits = request.limits;
        transfer.allow_http = allow_http;
        // Kept from the first address and not updated on redirects, so a chain of hops cannot
        // drift from host to host.
        if (const auto parts = ParseUrl(request.url)) transfer.origin_host = ToLower(parts->host);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing loaded
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);

        for (const auto& [name, value] : request.headers) {
            // A colon in the name or a line break in either part would turn one header into
            // something else on the wire.
            if (name.empty() || name.find(':') != std::string::npos || HasLineBreak(name) ||
                HasLineBreak(value)) {
                return "request header '" + name + "' is not a valid header";
            }
            // "Name;" is libcurl's way of sending a header with an empty value.
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            // On failure curl_slist_append returns null and leaves the old list intact, so
            // transfer.headers is replaced only after the check and the destructor can still free
            // it.
            curl_slist* grown = curl_slist_append(transfer.headers, line.c_str());
            if (!grown) return "out of memory for request headers";
            transfer.headers = grown;
        }
        // Never wait for "100 Continue" before sending a form body.
        if (request.method == WebMethod::Post) {
            curl_slist* grown = curl_slist_append(transfer.headers, "Expect:");
            if (!grown) return "out of memory for request headers";
            transfer.headers = grown;
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);

        if (request.method == WebMethod::Post) {
            if (request.form.Empty()) {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
            } else {
                transfer.mime = curl_mime_init(easy);
                if (!transfer.mime) return "could not build the form";
                for (const WebForm::Part& part : request.form.Parts()) {
                    curl_mimepart* field = curl_mime_addpart(transfer.mime);
                    if (!field) return "could not build the form";
                    curl_mime_name(field, part.name.c_str());
                    // The size is passed explicitly because the data may contain zero bytes;
                    // libcurl makes its own copy.
                    curl_mime_data(field, part.data.data(), part.data.size());
                    if (part.is_file) {
                        curl_mime_filename(field, part.file_name.c_str());
                        curl_mime_type(field, part.content_type.c_str());
                    }
                }
                curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer.mime);
            }
        }

        if (request.method == WebMethod::Get && !request.download_path.empty()) {
            transfer.final_path = request.download_path;
            transfer.temp_path = request.download_path + ".part";
            transfer.file = std::fopen(transfer.temp_path.c_str(), "wb");
            if (!transfer.file) {
                // Cleared so that the destructor does not delete a file this transfer never
                // opened.
                transfer.temp_path.clear();
                return "cannot write the download file " + request.download_path;
            }
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::WriteToFile);
        } else {
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::WriteToMemory);
        }
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);

        // Last step, once every option is set: from here on the handle stays on the multi handle
        // until Finish or Detach removes it.
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) return "could not start the transfer";
        return std::nullopt;
    }

    // Starts the next hop when the answer is a redirect that may be
    // followed; records why when it may not.
    bool FollowRedirect(Transfer& transfer, CURLcode code) {
        if (code != CURLE_OK) return false;
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) {
            return false;
        }
        char* location = nullptr;
        // With automatic following off, libcurl reports here the absolute address it would have
        // gone to, with a relative Location already resolved. The string belongs to the easy
        // handle, hence the copy below.
        curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &location);
        if (location == nullptr) return false;  // a 3xx without a place to go is the answer
        const std::string target(location);
        const std::optional<UrlParts> parts = ParseUrl(target);
        const std::string scheme = parts ? ToLower(parts->scheme) : std::string();
        if (!parts || ToLower(parts->host) != transfer.origin_host) {
            transfer.redirect_refused = "redirect to another host refused: " + target;
        } else if (scheme != "https" &&
                   !(scheme == "http" && transfer.allow_http && parts->host == "127.0.0.1")) {
            transfer.redirect_refused = "redirect to a refused address: " + target;
        } else if (transfer.redirects >= transfer.limits.max_redirects) {
            transfer.redirect_refused =
                "more than " + std::to_string(transfer.limits.max_redirects) + " redirects";
        }
        if (transfer.redirect_refused) return false;
        // Counted after the test above, so a limit of 3 allows three hops and refuses the fourth.
        ++transfer.redirects;
        curl_easy_setopt(transfer.easy, CURLOPT_URL, target.c_str());
        // As browsers do: 303, and 301/302 after a POST, go on as a GET.
        if (status == 303 || ((status == 301 || status == 302) && transfer.mime != nullptr)) {
            curl_easy_setopt(transfer.easy, CURLOPT_HTTPGET, 1L);
        }
        transfer.body.clear();
        transfer.received = 0;
        if (transfer.file != nullptr) {
            std::fflush(transfer.file);
            // Reopening with "wb" empties the file, so the download holds no bytes of the redirect
            // page. A failed freopen has already closed the old stream; clearing the pointer
            // prevents a second fclose.
            if (std::freopen(nullptr, "wb", transfer.file) == nullptr) {
                transfer.file = nullptr;
                transfer.redirect_refused = "cannot rewrite the download file";
                return false;
            }
        }
        return curl_multi_add_handle(multi, transfer.easy) == CURLM_OK;
    }

    // Completes one hop. The handle comes off the multi handle first, because FollowRedirect can
    // only start the next hop by adding it again.
    void Finish(Transfer& transfer, CURLcode code) {
        curl_multi_remove_handle(multi, transfer.easy);
        if (FollowRedirect(transfer, code)) return;
        transfer.finished = true;
        WebResult& result = transfer.result;
        if (transfer.file) {
            // fclose writes out buffered data, so a full disk may surface only here, and such a
            // download must not count as complete. Closing also has to come before the rename
            // below.
            if (std::fclose(transfer.file) != 0 && code == CURLE_OK) code = CURLE_WRITE_ERROR;
            transfer.file = nullptr;
        }
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        result.status = status;
        // Tested first because exceeding the limit also surfaces as a plain write error, whose
        // text would hide the real reason.
        if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
            result.done = false;
            result.error =
                "reply larger than " + std::to_string(transfer.limits.max_reply_bytes) + " bytes";
            transfer.body.clear();
        } else if (transfer.redirect_refused) {
            result.done = false;
            result.error = *transfer.redirect_refused;
            transfer.body.clear();
        } else if (code == CURLE_OK) {
            // done means that an answer arrived, whatever its status; one that Succeeded() rejects
            // gets an error text such as "HTTP 404".
            result.done = true;
            if (!result.Succeeded()) result.error = "HTTP " + std::to_string(status);
        } else {
            result.done = false;
            result.error = transfer.error_buffer[0] != '\0' ? std::string(transfer.error_buffer)
                                                            : std::string(curl_easy_strerror(code));
        }
        // Without a known length there is no fraction to report, so the progress is 1 for an
        // answer and 0 for a failure.
        result.progress =
            transfer.download_total > 0 ? transfer.CurrentProgress() : (result.done ? 1.0f : 0.0f);
        result.body = std::move(transfer.body);
        // Other outcomes keep temp_path set, and the destructor then deletes the partial file.
        if (!transfer.temp_path.empty() && result.Succeeded()) {
            std::error_code error;
            std::filesystem::rename(transfer.temp_path, transfer.final_path, error);
            if (error) {
                result.done = false;
                result.error =
                    "cannot move the download to " + transfer.final_path + ": " + error.message();
            } else {
                transfer.temp_path.clear();  // nothing left to remove
                result.file_path = transfer.final_path;
            }
        }
        ready.push_back(transfer.id);
    }
};

WebClient::WebClient(WebClientOptions options)
    : options_(options), impl_(std::make_unique<Impl>()) {}

WebClient::~WebClient() = default;

WebClient& WebClient::Shared() {
    static WebClient client;
    return client;
}

// Returns nullopt for an acceptable address and the reason otherwise. Plain http passes only with
// the loopback option on and the host written as the numeric loopback address; a name such as
// localhost is refused.
std::optional<std::string> WebClient::CheckAddress(std::string_view url) const {
    const std::optional<UrlParts> parts = ParseUrl(url);
    if (!parts || parts->host.empty()) return "not a valid address: " + std::string(url);
    const std::string scheme = ToLower(parts->scheme);
    if (scheme == "https") return std::nullopt;
    if (scheme == "http" && options_.allow_loopback_http && parts->host == "127.0.0.1") {
        return std::nullopt;
    }
    return "refused address (only https is accepted): " + std::string(url);
}

// Returns an id even when the request cannot start; errors found here reach the callback through
// Poll. The transfer enters the map first, and since it lives on the heap, ref stays valid when
// the map rehashes.
WebRequestId WebClient::Send(WebRequest request, WebCallback on_done) {
    auto transfer = std::make_unique<Impl::Transfer>();
    transfer->id = impl_->next_id++;
    transfer->on_done = std::move(on_done);
    const WebRequestId id = transfer->id;
    Impl::Transfer& ref = *transfer;
    impl_->transfers.emplace(id, std::move(transfer));

    std::optional<std::string> error = CheckAddress(request.url);
    if (!error) error = impl_->Prepare(ref, request, options_.allow_loopback_http);
    if (error) {
        // Fail marks the transfer finished, so it is never taken off the
        // multi handle it was not added to.
        Log::Warning("web: " + *error);
        impl_->Fail(ref, std::move(*error));
    }
    return id;
}

// Attaching the listener after the send is early enough, because callbacks run from Poll alone.
WebRequestId WebClient::Send(WebRequest request, Handle<Tracked> listener, WebCallback on_done) {
    const WebRequestId id = Send(std::move(request), std::move(on_done));
    auto found = impl_->transfers.find(id);
    if (found != impl_->transfers.end()) {
        found->second->has_listener = true;
        found->second->listener = listener;
    }
    return id;
}

bool WebClient::Cancel(WebRequestId id) {
    auto found = impl_->transfers.find(id);
    if (found == impl_->transfers.end()) return false;
    // The easy handle has to leave the multi handle before erase destroys it.
    impl_->Detach(*found->second);
    impl_->transfers.erase(found);  // a pending delivery finds nothing and is skipped
    return true;
}

// Stays true for a finished request until Poll takes it out for delivery.
bool WebClient::IsRunning(WebRequestId id) const {
    return impl_->transfers.contains(id);
}

float WebClient::Progress(WebRequestId id) const {
    auto found = impl_->transfers.find(id);
    if (found == impl_->transfers.end()) return 0.0f;
    return found->second->CurrentProgress();
}

std::size_t WebClient::RunningCount() const {
    return impl_->transfers.size();
}

void WebClient::Poll() {
    if (impl_->polling) return;  // a callback that polls again waits for the next frame
    impl_->polling = true;
    if (impl_->multi) {
        int still_running = 0;
        curl_multi_perform(impl_->multi, &still_running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(impl_->multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            void* user = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &user);
            auto* transfer = static_cast<Impl::Transfer*>(user);
            // The result code is read from the message before Finish removes the handle, which
            // invalidates the message.
            if (transfer) impl_->Finish(*transfer, message->data.result);
        }
    }
    // Deliver only what finished before this point; requests sent from a
    // callback wait for the next Poll().
    std::deque<WebRequestId> batch;
    batch.swap(impl_->ready);
    for (const WebRequestId id : batch) {
        auto found = impl_->transfers.find(id);
        if (found == impl_->transfers.end()) continue;  // cancelled meanwhile
        // Taken out of the map before the callback runs, so the request no longer counts as
        // running and the callback may send or cancel without touching this transfer.
        std::unique_ptr<Impl::Transfer> transfer = std::move(found->second);
        impl_->transfers.erase(found);
        if (!transfer->on_done) continue;
        // A listener that died while the request ran means nobody wants the result, so it is
        // dropped without a call.
        if (transfer->has_listener && !transfer->listener.IsValid()) continue;
        // An exception must not escape: it would skip the rest of the batch and leave polling set,
        // after which Poll would return at once for good.
        try {
            transfer->on_done(transfer->result);
        } catch (const std::exception& exception) {
            Log::Error(std::string("web: a request callback threw: ") + exception.what());
        } catch (...) {
            Log::Error("web: a request callback threw");
        }
    }
    impl_->polling = false;
}

// Returns at once when a result waits for delivery. Otherwise sleeps until there is network
// activity or the time is up; it delivers nothing itself, so Poll must follow.
void WebClient::WaitForActivity(int milliseconds) {
    if (!impl_->ready.empty() || !impl_->multi) return;
    int events = 0;
    curl_multi_poll(impl_->multi, nullptr, 0, milliseconds, &events);
}

// Removes the cookies whose domain and path match url and keeps the rest. The jar lives in the
// share, so a scratch easy handle attached to it is enough to read and change it.
void WebClient::ClearCookies(std::string_view url) {
    const std::optional<UrlParts> parts = ParseUrl(url);
    if (!parts || !impl_->share) return;
    CURL* scratch = curl_easy_init();
    if (!scratch) return;
    curl_easy_setopt(scratch, CURLOPT_SHARE, impl_->share);
    curl_slist* cookies = nullptr;
    curl_easy_getinfo(scratch, CURLINFO_COOKIELIST, &cookies);
    std::vector<std::string> kept;
    bool any_removed = false;
    for (curl_slist* item = cookies; item; item = item->next) {
        if (CookieGoesTo(item->data, parts->host, parts->path)) {
            any_removed = true;
        } else {
            kept.emplace_back(item->data);
        }
    }
    curl_slist_free_all(cookies);
    // The jar is emptied as a whole and the kept lines, in the form in which they were read, are
    // added back. Without a match it stays untouched.
    if (any_removed) {
        curl_easy_setopt(scratch, CURLOPT_COOKIELIST, "ALL");
        for (const std::string& line : kept) {
            curl_easy_setopt(scratch, CURLOPT_COOKIELIST, line.c_str());
        }
    }
    curl_easy_cleanup(scratch);
}

}  // namespace engine
