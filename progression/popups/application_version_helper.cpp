#include "progression/popups/application_version_helper.h"

#include <charconv>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/base/log.h"
#include "engine/device/device.h"
#include "framework/assets/loader_helper.h"
#include "framework/assets/platform_helper.h"
#include "framework/dialogs/message_scene.h"
#include "framework/localization/localization_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_effect.h"
#include "progression/popups/my_stack_helper.h"

using Halcyra::ScenesManager::MySceneManager;
using Halcyra::ScenesManager::SceneEffects;

namespace {

constexpr std::string_view kSpaces = " \t\r\n\v\f";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kSpaces);
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

std::optional<ApplicationVersionHelper::Version> ApplicationVersionHelper::ParseVersion(
    std::string_view text) {
    const std::vector<std::string_view> parts = Split(Trim(text), '.');
    if (parts.size() < 2 || parts.size() > 4) return std::nullopt;
    Version version;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        long value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (ec != std::errc{} || end != part.data() + part.size() || value > 2147483647L) {
            return std::nullopt;
        }
        version.parts[i] = value;
    }
    return version;
}

std::optional<ApplicationVersionHelper::VersionTable> ApplicationVersionHelper::ParseTable(
    std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::string_view line : Split(text, '\n')) {
        if (!Trim(line).empty()) lines.push_back(line);
        if (lines.size() == 2) break;
    }
    if (lines.size() < 2) return std::nullopt;
    VersionTable table;
    Version* targets[2] = {&table.newest, &table.minimum};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::vector<std::string_view> fields = Split(lines[i], ',');
        if (fields.size() < 2) return std::nullopt;
        const auto version = ParseVersion(fields[1]);
        if (!version) return std::nullopt;
        *targets[i] = *version;
    }
    return table;
}

ApplicationVersionHelper::Prompt ApplicationVersionHelper::Decide(const VersionTable& table,
                                                                  const Version& running,
                                                                  bool play_mute) {
    if (!(table.newest > running)) return Prompt::None;
    const bool supported = running >= table.minimum;
    if (play_mute && supported) return Prompt::None;
    return supported ? Prompt::Closable : Prompt::Forced;
}

void ApplicationVersionHelper::OpenApplicationVersion(bool play_mute) {
    MyStackHelper::AppendStack([play_mute] { return ShowApplicationVersion(play_mute); });
}

bool ApplicationVersionHelper::ShowApplicationVersion(bool play_mute) {
    auto asset = Halcyra::Helpers::LoaderHelper::GetAsset<engine::TextAsset>(kTableName);
    if (!asset) return false;
    const auto table = ParseTable(asset->Text());
    if (!table) {
        engine::Log::Error("ApplicationVersionHelper: \"" + std::string(kTableName) +
                           "\" is not two lines of versions; no update prompt");
        return false;
    }
    const auto running = ParseVersion(engine::Device::Version());
    if (!running) {
        engine::Log::Error("ApplicationVersionHelper: the app's own version \"" +
                           std::string(engine::Device::Version()) + "\" is not a version");
        return false;
    }
    const Prompt prompt = Decide(*table, *running, play_mute);
    if (prompt == Prompt::None) return false;

    auto* scene = MySceneManager::GetDefault()->Popup<MessageScene>(
        prompt == Prompt::Closable ? kClearTemplate : kForcedTemplate,
        SceneEffects::ScaleFadeInEffect, nullptr, nullptr, MySceneManager::kGrayColor);
    // A missing template is logged by the stack; nothing opened, so the
    // queue goes on.
    if (!scene) return false;
    const auto texts = Halcyra::Localization::LocalizationHelper::Get();
    scene->StartMessage(texts->GetString("application_version_title", ""),
                        texts->GetString("application_version_message", ""),
                        texts->GetString("btn_update", ""), [](bool sure) {
                            if (sure) {
                                Halcyra::Platform::PlatformHelper::JoinMarket();
                                return;
                            }
                            MySceneManager::GetDefault()->Close(SceneEffects::ScaleFadeOutEffect,
                                                                nullptr, nullptr,
                                                                MySceneManager::kGrayColor);
                        });
    return true;
}
