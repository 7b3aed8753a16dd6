#pragma once
// PlatformStringHelper: per-platform strings, the ad-unit ids, from the text
// asset "string_" + the platform name in lower case + ".csv"
// (string_googleplay.csv). Lines are split on "\n", fields on ","; field 1
// is the key (as it stands), field 2 the value (trimmed); lines with fewer
// than two fields are skipped. A key given twice keeps its first value and
// is logged, so a content slip never stops start-up.
//
// GetString answers the remote-configuration string of the same key when it
// is not empty (read at each call, so a value activated later applies to the
// next ad request), else the table's value, else "".
//
// Main thread only.

#include <map>
#include <string>
#include <string_view>

#include "engine/routine/routine.h"

class PlatformStringHelper {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    // "string_googleplay.csv" on this build's platform.
    static std::string TableName();

    // Start-up step: one frame, then Load().
    static engine::Routine StartInitialized();
    // A new empty table, filled from the asset when it exists.
    static void Load();
    static Table ParseTable(std::string_view text);
    static void SetTable(Table table);

    static std::string GetString(std::string_view string_key);
};
