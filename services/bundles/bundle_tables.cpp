// The text formats and small rules of the bundle refresh. Kept apart from
// the routines so that the fuzz targets build them alone.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/base/json.h"
#include "engine/base/log.h"
#include "engine/base/version.h"
#include "services/bundles/assetbundle_helper.h"

namespace {

std::string_view TrimEnd(std::string_view text) {
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    return first == std::string_view::npos ? std::string_view() : TrimEnd(text.substr(first));
}

// The parts are views into `text`, and there is one more of them than there are separators: "a,,b"
// gives "a", "" and "b", and empty text gives one empty part. Callers may therefore read the first
// part without a check.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

bool IsMd5(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// Lines split on "\n"; a "\r" before it belongs to the line's last field,
// which both formats trim.
std::vector<std::string_view> Lines(std::string_view text) {
    return Split(text, '\n');
}

}  // namespace

// Linear search that returns the first match. The pointer refers into `entries`, so it must not be
// kept across a change to that container.
const std::string* BundleHashes::Find(std::string_view name) const {
    for (const auto& [key, md5] : entries) {
        if (key == name) return &md5;
    }
    return nullptr;
}

// The stem must hold at least one character, so a bare ".assetbundle" fails. Since only lower-case
// letters, digits and underscores pass, a name can hold no path separator or second dot:
// "ui_01.assetbundle" passes, "ui/01.assetbundle" does not.
bool AssetbundleHelper::IsBundleName(std::string_view name) {
    constexpr std::string_view kSuffix = ".assetbundle";
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix)) return false;
    const std::string_view stem = name.substr(0, name.size() - kSuffix.size());
    return std::all_of(stem.begin(), stem.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Reads rows of name, lower MD5 and newer MD5; further fields are ignored and rows with fewer are
// skipped silently. Both hashes are stored in lower case, the form CompareMD5 compares with.
std::map<std::string, AssetBundleMD5, std::less<>> AssetbundleHelper::ParseMD5Table(
    std::string_view text) {
    std::map<std::string, AssetBundleMD5, std::less<>> table;
    std::set<std::string, std::less<>> reported;
    for (const std::string_view line : Lines(text)) {
        const auto fields = Split(line, ',');
        if (fields.size() <= 2) continue;
        const std::string name(fields[0]);
        const std::string_view lower = fields[1];
        const std::string_view newer = Trim(fields[2]);
        // Tested before the duplicate check, so a malformed row does not claim its name and a
        // later good row can still fill it. The second field is not trimmed, so a blank beside it
        // fails here.
        if (!IsMd5(lower) || !IsMd5(newer)) {
            engine::Log::Error("AssetBundleMD5: " + name + " has an MD5 that is not 32 hex digits");
            continue;
        }
        if (table.contains(name)) {
            // The first row wins; `reported` limits the message to one per name, however often the
            // name repeats.
            if (reported.insert(name).second) {
                engine::Log::Error("AssetBundleMD5: " + name +
                                   " already exists, please check the MD5 file.");
            }
            continue;
        }
        table.emplace(name, AssetBundleMD5{engine::LowerAscii(lower), engine::LowerAscii(newer)});
    }
    return table;
}

// Stricter than ParseMD5Table: a row needs exactly two fields and a valid bundle name. Entries
// keep the order of the text, and a repeated name is dropped without a message.
BundleHashes AssetbundleHelper::ParseManifest(std::string_view text) {
    BundleHashes hashes;
    for (const std::string_view line : Lines(text)) {
        if (line.find(',') == std::string_view::npos) continue;
        const auto fields = Split(line, ',');
        if (fields.size() != 2) continue;
        const std::string_view name = fields[0];
        const std::string_view md5 = TrimEnd(fields[1]);
        if (!IsBundleName(name)) {
            engine::Log::Error("Bundle manifest: '" + std::string(name) +
                               "' is not a bundle name; line skipped");
            continue;
        }
        if (!IsMd5(md5)) {
            engine::Log::Error("Bundle manifest: " + std::string(name) +
                               " has an MD5 that is not 32 hex digits; line skipped");
            continue;
        }
        if (hashes.Find(name)) continue;  // the first line stays
        hashes.entries.emplace_back(std::string(name), engine::LowerAscii(md5));
    }
    return hashes;
}

BundleHashes AssetbundleHelper::LoadHashFromAssetbundle(engine::AssetBundle& assetBundle) {
    const auto text = assetBundle.Load<engine::TextAsset>(kManifestTable);
    // A bundle without the manifest text gives the same empty result as a manifest with no usable
    // line.
    if (!text) return {};
    return ParseManifest(text->Text());
}

bool AssetbundleHelper::CompareMD5(std::string_view string_asset_bundle,
                                   std::string_view string_remote_md5,
                                   std::string_view string_local_md5) {
    const std::string remote = engine::LowerAscii(string_remote_md5);
    const std::string local = engine::LowerAscii(string_local_md5);
    if (remote == local) return true;
    // Differing hashes still count as a match when the table lists exactly this pair for the
    // bundle. Direction matters: with lower A and newer B, remote B against local A passes, but
    // remote A against local B does not.
    const auto found = asset_bundles_md5.find(string_asset_bundle);
    return found != asset_bundles_md5.end() && found->second.newer_md5 == remote &&
           found->second.lower_md5 == local;
}

// The wait is 3 to the power of the retry number plus 12, capped: retries 0 to 5 give 13, 15, 21,
// 39, 93 and 255 seconds, and later ones 300. A negative number counts as 0.
float AssetbundleHelper::GetWaitSeconds(int retry_number) {
    constexpr int kCap = 300;
    // 3^6 + 12 is past the cap; stopping there keeps the power from overflowing.
    const int exponent = std::clamp(retry_number, 0, 6);
    int power = 1;
    for (int i = 0; i < exponent; ++i) power *= 3;
    return static_cast<float>(std::min(power + 12, kCap));
}

engine::WaitInstruction AssetbundleHelper::GetWaitForSeconds(int retry_number) {
    return engine::WaitForSeconds(GetWaitSeconds(retry_number));
}

// Bad JSON, a reply that is not an object, and a missing, non-string or empty "Url" all give
// nullopt, so callers have one failure case to handle and a returned text is never empty.
std::optional<std::string> AssetbundleHelper::ReadReplyUrl(std::string_view body) {
    const std::optional<nlohmann::json> json =
        engine::ParseJsonMap(body, "the bundle service reply");
    if (!json || !json->is_object()) return std::nullopt;
    const auto url = json->find("Url");
    if (url == json->end() || !url->is_string()) return std::nullopt;
    std::string text = url->get<std::string>();
    if (text.empty()) return std::nullopt;
    return text;
}

// Slashes are stripped at both joints so that exactly one stands there: "host//" and "/a/b" give
// "host/", the engine version, then "/a/b". Slashes inside either part stay.
std::string AssetbundleHelper::ServiceUrl(std::string_view server, std::string_view string_bundle) {
    while (!server.empty() && server.back() == '/') server.remove_suffix(1);
    while (!string_bundle.empty() && string_bundle.front() == '/') string_bundle.remove_prefix(1);
    return std::string(server) + "/" + std::string(engine::kEngineVersion) + "/" +
           std::string(string_bundle);
}
