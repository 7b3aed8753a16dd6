/*
 * Parses one text asset into a string map in a process-wide slot, opens links found there, and
 * names the bundle root folder. LoadTable fills the slot from ParseTable's result, and SendEmail
 * and JoinMarket read it through ReadConfig, so LoadTable has to run first; otherwise both log a
 * warning and return false. The folder name needs no table: memory and screen size choose between
 * two variants.
 */
#include "framework/assets/platform_helper.h"

#include <algorithm>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "framework/assets/loader_helper.h"

namespace Halcyra::Platform {
namespace {

using Table = std::map<std::string, std::string, std::less<>>;

std::optional<Table>& Configs() {
    static std::optional<Table> table;
    return table;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text ends here, so the search for the last character below always finds one. For " a
    // b\r" first is 1 and last is 3, which gives the three characters "a b".
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The pieces are views into the caller's text, which must outlive them. Empty pieces are kept:
// "a,,b" gives "a", "" and "b", and empty text gives one empty piece.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    while (true) {
        const auto at = text.find(separator);
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return out;
}

}  // namespace

engine::Routine PlatformHelper::StartInitialized() {
    LoadTable();
    co_await engine::NextFrame();
}

bool PlatformHelper::LoadTable() {
    const auto asset = Helpers::LoaderHelper::GetAsset<engine::TextAsset>(kTableName);
    if (!asset) {
        engine::Log::Warning("Platform string table '" + std::string(kTableName) +
                             "' not found; links from it are unavailable");
        return false;
    }
    // Replaces the whole table, so a reload drops keys the new text lacks; the failed path above
    // leaves an earlier table in place.
    Configs() = ParseTable(asset->Text());
    return true;
}

std::map<std::string, std::string, std::less<>> PlatformHelper::ParseTable(std::string_view text) {
    Table table;
    int line_number = 0;
    for (const std::string_view line : Split(text, '\n')) {
        // Counted before any line is skipped, so the logged number is the line's position in the
        // text, from 1.
        ++line_number;
        const auto fields = Split(line, ',');
        // There is no quoting: a comma inside a value ends it, and the rest lands in a field that
        // is not read.
        if (fields.size() < 3) continue;
        const std::string key(fields[1]);
        // Trimming also drops the "\r" left over from "\r\n" line ends. The key is stored
        // untrimmed, so blanks around it count.
        const std::string value(Trim(fields[2]));
        if (!table.emplace(key, value).second) {
            engine::Log::Error(
                engine::Format("{0} line {1}: key {2} is repeated; the first value "
                               "is kept",
                               kTableName, line_number, engine::Quote(key)));
        }
    }
    return table;
}

void PlatformHelper::UnloadForTests() {
    Configs().reset();
}

std::optional<std::string> PlatformHelper::ReadConfig(std::string_view string_key) {
    const auto& table = Configs();
    if (!table) return std::nullopt;
    const auto it = table->find(string_key);
    return it == table->end() ? std::string() : it->second;
}

bool PlatformHelper::SendEmail(std::string_view subject, std::string_view body) {
    const std::string address = ReadConfig("support_email").value_or(std::string());
    if (address.empty()) {
        engine::Log::Warning("No support e-mail address is configured");
        return false;
    }
    // The address comes from a downloadable table: escaped too, so it cannot
    // add recipients or header fields of its own. Only its last "@" stays.
    const std::size_t at = address.rfind('@');
    // "a@b@c" splits at index 3 and becomes "a%40b@c".
    const std::string escaped_address =
        at == std::string::npos ? EscapeUriText(address)
                                : EscapeUriText(std::string_view(address).substr(0, at)) + "@" +
                                      EscapeUriText(std::string_view(address).substr(at + 1));
    return engine::Device::OpenUrl(engine::Format("mailto:{0}?subject={1}&body={2}",
                                                  escaped_address, EscapeUriText(subject),
                                                  EscapeUriText(body)));
}

bool PlatformHelper::JoinMarket() {
    const std::string url = ReadConfig("store_url").value_or(std::string());
    if (url.empty()) {
        engine::Log::Warning("No store link is configured");
        return false;
    }
    // Passed on unescaped, since escaping would also encode the ":" and "/" that make it a link.
    return engine::Device::OpenUrl(url);
}

void PlatformHelper::ApplicationQuit() {
    engine::Device::MoveToBackground();
}

std::string PlatformHelper::GetBundleRootPath() {
    return GetBundleRootPath(engine::Device::SystemMemoryMB(), engine::Device::ScreenSize());
}

std::string PlatformHelper::GetBundleRootPath(int memory_mb, engine::PixelSize screen) {
    // Both tests must hold, and the longer side counts, so turning the screen changes nothing.
    // 4096 MB with 1080x1920 gets the normal bundles; exactly 3172 MB, or 4096 MB with 1280x720,
    // gets the low-memory ones.
    if (memory_mb > 3172 && std::max(screen.width, screen.height) >= 1920) {
        return GetBundleRootPathWithNormal();
    }
    return GetBundleRootPathWithLowMemory();
}

std::string PlatformHelper::GetBundleRootPathWithNormal() {
    return std::string(engine::Device::kAppIdentifier) + "-Default-" + GetPlatformString();
}

std::string PlatformHelper::GetBundleRootPathWithLowMemory() {
    return std::string(engine::Device::kAppIdentifier) + "-LowMemory-" + GetPlatformString();
}

std::string PlatformHelper::EscapeUriText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // A plain char may be negative, which would break the table index below. Text is encoded
        // byte by byte: a space (0x20) becomes "%20", and a two-byte UTF-8 character becomes two
        // groups.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                                byte == '.' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

}  // namespace Halcyra::Platform
