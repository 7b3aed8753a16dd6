#pragma once
// StreamAssetHelper: which files ship inside the package. Two built-in text
// resources list them, one file name per line: "builds_files_both" (shipped,
// may also be downloaded) and "builds_local" (used only from the package).
// Both are read once, on the first Get(); a missing list reads as empty with
// a logged warning, so every file then counts as not shipped.

#include <string>
#include <string_view>
#include <vector>

#include "framework/core/singleton_class.h"

namespace Halcyra::Helpers {

class StreamAssetHelper : public SingletonClass<StreamAssetHelper> {
public:
    StreamAssetHelper();

    bool IsAtLocal(std::string_view file_name) const;
    // Also true for the MD5 compatibility table, the bundle root name +
    // ".assetbundle".
    bool IsAtBoth(std::string_view file_name) const;
    bool IsAtStreamAsset(std::string_view file_name) const {
        return IsAtBoth(file_name) || IsAtLocal(file_name);
    }

    const std::vector<std::string>& BuildsFilesBoth() const { return builds_files_both_; }
    const std::vector<std::string>& BuildsLocal() const { return builds_local_; }

    // Lines split on "\n", trimmed, empty ones dropped.
    static std::vector<std::string> SplitList(std::string_view text);

private:
    std::vector<std::string> builds_files_both_;
    std::vector<std::string> builds_local_;
};

}  // namespace Halcyra::Helpers
