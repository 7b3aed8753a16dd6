/*
 * Answers whether a file name is on one of two lists loaded from built-in text resources. The
 * constructor fills both lists through ReadList and SplitList, and the queries then scan them
 * without changing them. Names are compared by FileHelper::IsSameFile, so that function decides
 * what counts as a match.
 */
#include "framework/assets/stream_asset_helper.h"

#include "engine/assets/resources.h"
#include "engine/base/log.h"
#include "framework/assets/file_helper.h"
#include "framework/assets/platform_helper.h"

namespace Halcyra::Helpers {
namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> ReadList(std::string_view resource) {
    const auto asset = engine::Resources().Load<engine::TextAsset>(resource);
    if (!asset) {
        engine::Log::Warning("Built-in file list '" + std::string(resource) +
                             "' is missing; no file counts as shipped on it");
        return {};
    }
    return StreamAssetHelper::SplitList(asset->Text());
}

bool AnyMatches(const std::vector<std::string>& list, std::string_view file_name) {
    for (const auto& entry : list) {
        if (FileHelper::IsSameFile(entry, file_name)) return true;
    }
    return false;
}

}  // namespace

StreamAssetHelper::StreamAssetHelper()
    : builds_files_both_(ReadList("builds_files_both")), builds_local_(ReadList("builds_local")) {}

// A last line without "\n" still counts, and trimming removes the "\r" of "\r\n" ends: "a\r\n\nb"
// gives "a" and "b".
std::vector<std::string> StreamAssetHelper::SplitList(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        const std::string_view line = Trim(text.substr(0, newline));
        if (!line.empty()) out.emplace_back(line);
        if (newline == std::string_view::npos) break;
        text.remove_prefix(newline + 1);
    }
    return out;
}

bool StreamAssetHelper::IsAtLocal(std::string_view file_name) const {
    return AnyMatches(builds_local_, file_name);
}

bool StreamAssetHelper::IsAtBoth(std::string_view file_name) const {
    // The root name is worked out on each call for the current device, so only the variant this
    // device uses (normal or low-memory) matches here, not the other one.
    if (FileHelper::IsSameFile(Platform::PlatformHelper::GetBundleRootPath() + ".assetbundle",
                               file_name)) {
        return true;
    }
    return AnyMatches(builds_files_both_, file_name);
}

}  // namespace Halcyra::Helpers
