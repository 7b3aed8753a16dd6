#pragma once
// One web request as its caller describes it, and the answer it gets back.
//
// Requests are plain values: build one, hand it to WebClient::Send, and the
// client owns it from then on. The answer arrives as a WebResult on the main
// thread (see web_client.h).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class WebMethod {
    Get,   // body goes to memory or, with a download path, to a file
    Post,  // body is the multipart form, or empty without one
};

// A "multipart/form-data" body: text fields and byte fields, sent in the
// order they were added.
class WebForm {
public:
    struct Part {
        std::string name;
        std::string data;       // the bytes exactly as they go on the wire
        bool is_file = false;   // byte fields travel as file parts
        std::string file_name;  // file parts only
        std::string content_type;
    };

    // Byte fields get this file name and type unless the caller names others.
    static constexpr std::string_view kDefaultFileName = "file.dat";
    static constexpr std::string_view kDefaultContentType = "application/octet-stream";

    void AddField(std::string name, std::string value);
    void AddBinaryData(std::string name, std::span<const std::uint8_t> bytes,
                       std::string file_name = std::string(kDefaultFileName),
                       std::string content_type = std::string(kDefaultContentType));

    const std::vector<Part>& Parts() const { return parts_; }
    bool Empty() const { return parts_.empty(); }

private:
    std::vector<Part> parts_;
};

// How much a request may take. The defaults suit a small API reply; callers
// that fetch more (a downloaded table, a bundle) say so per request.
struct WebLimits {
    // Body bytes kept; a longer reply fails with "reply larger than N bytes".
    std::size_t max_reply_bytes = std::size_t{1} << 20;
    long connect_timeout_ms = 10'000;
    // The whole transfer, redirects included.
    long total_timeout_ms = 30'000;
    // Redirects are followed only to the same host, at most this many.
    int max_redirects = 5;
};

struct WebRequest {
    WebMethod method = WebMethod::Get;
    std::string url;
    // Sent in this order. A header with an empty value is sent as "Name:".
    std::vector<std::pair<std::string, std::string>> headers;
    // POST only.
    WebForm form;
    // GET only: when set, the body is written to a temporary file next to
    // this path and moved onto it once the request has succeeded; a failed
    // request leaves whatever was at the path untouched.
    std::string download_path;
    WebLimits limits;

    static WebRequest Get(std::string url);
    static WebRequest GetToFile(std::string url, std::string download_path);
    static WebRequest Post(std::string url, WebForm form);
};

struct WebResult {
    // The transfer ran to its end: the server answered, whatever the status.
    // False for refused addresses, network failures and file errors.
    bool done = false;
    long status = 0;        // HTTP status, 0 without an answer
    std::string error;      // empty on success; the network error text, or "HTTP <status>"
    std::string body;       // memory downloads and error pages
    std::string file_path;  // file downloads: the path now holding the body (success only)
    float progress = 0;     // download progress at the end, 0..1

    bool Succeeded() const { return done && status >= 200 && status < 300; }
};

}  // namespace engine
