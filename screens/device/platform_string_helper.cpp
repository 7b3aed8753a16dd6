/*
 * Looks up a string by key, first in the remote configuration and then in a table loaded from a
 * text asset chosen by platform. StartInitialized fills that table through Load, while SetTable
 * replaces it directly.
 */
#include "screens/device/platform_string_helper.h"

#include "engine/assets/asset.h"
#include "engine/base/log.h"
#include "engine/base/strings.h"
#include "framework/assets/loader_helper.h"
#include "framework/assets/platform_helper.h"
#include "services/firebase/firebase_helper.h"

namespace {

PlatformStringHelper::Table& Configs() {
    static PlatformStringHelper::Table string_configs;
    return string_configs;
}

}  // namespace

std::string PlatformStringHelper::TableName() {
    // The platform name is lowered to match the asset names: "Android" would give
    // "string_android.csv".
    return "string_" + engine::ToLower(Halcyra::Platform::PlatformHelper::GetPlatformString()) +
           ".csv";
}

engine::Routine PlatformStringHelper::StartInitialized() {
    // The table isn't loaded until the next frame; before that, GetString has only remote values
    // and whatever the table already held.
    co_await engine::NextFrame();
    Load();
}

void PlatformStringHelper::Load() {
    // Cleared before the asset is looked for, so a missing asset leaves an empty table, not the
    // previous one.
    Configs().clear();
    const std::string name = TableName();
    auto asset = Halcyra::Helpers::LoaderHelper::GetAsset<engine::TextAsset>(name);
    if (!asset) {
        engine::Log::Warning("No " + name + "; ad units come from remote configuration only");
        return;
    }
    Configs() = ParseTable(asset->Text());
}

PlatformStringHelper::Table PlatformStringHelper::ParseTable(std::string_view text) {
    Table table;
    for (const std::string& line : engine::Split(text, '\n')) {
        const auto fields = engine::SplitCsvLine(line);
        // Short lines, blank ones included, are skipped without a log line.
        if (fields.size() < 2) continue;
        const std::string value(engine::Trim(fields[1]));
        if (!table.emplace(fields[0], value).second) {
            engine::Log::Warning("string table: key " + engine::Quote(fields[0]) +
                                 " appears twice; the first value is kept");
        }
    }
    return table;
}

void PlatformStringHelper::SetTable(Table table) {
    Configs() = std::move(table);
}

std::string PlatformStringHelper::GetString(std::string_view string_key) {
    // A remote value that is present but empty counts as unset and falls through to the table.
    if (auto remote = FirebaseHelper::GetStringValue(string_key); remote && !remote->empty()) {
        return *remote;
    }
    if (auto it = Configs().find(string_key); it != Configs().end()) return it->second;
    // An unknown key gives the same result as a key whose table value is empty.
    return "";
}
