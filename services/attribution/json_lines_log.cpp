#include "services/attribution/json_lines_log.h"

#include <fstream>
#include <system_error>

#include "engine/base/log.h"

namespace services {

bool JsonLinesLog::Append(const engine::Json& record) {
    // Replacing invalid UTF-8 keeps one bad byte in outside text from
    // throwing out of dump() and losing the whole line.
    const std::string line = record.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
    std::lock_guard<std::mutex> lock(mutex_);
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (out) {
        out << line << '\n';
        out.flush();
    }
    if (out) return true;
    if (!failure_logged_) {
        failure_logged_ = true;
        engine::Log::Error("Cannot append to " + path_.string() +
                           "; its records are dropped until the folder is writable");
    }
    return false;
}

std::string MaskSecret(std::string_view secret) {
    if (secret.size() <= 4) return std::string(secret.size(), '*');
    std::string masked(secret.size() - 4, '*');
    masked.append(secret.substr(secret.size() - 4));
    return masked;
}

}  // namespace services
