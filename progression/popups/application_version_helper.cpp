/*
 * Runs the update prompt as one step of the popup queue: it loads the version table, parses it and
 * the running version, lets Decide choose the kind of box, then opens that box and fills it with
 * localized texts. Every failure on the way answers false, so the queue pass moves on to its next
 * step. True is answered only once a box is open, which ends the pass.
 */
#include "progression/popups/application_version_helper.h"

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

void ApplicationVersionHelper::OpenApplicationVersion(bool play_mute) {
    // The table and the running version are read when the step runs, not when it is appended, so
    // play_mute is all the closure has to carry.
    MyStackHelper::AppendStack([play_mute] { return ShowApplicationVersion(play_mute); });
}

bool ApplicationVersionHelper::ShowApplicationVersion(bool play_mute) {
    auto asset = Halcyra::Helpers::LoaderHelper::GetAsset<engine::TextAsset>(kTableName);
    if (!asset) return false;
    // The result holds plain numbers, so nothing refers to the asset's text after this line.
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
                            // The callback captures nothing: it fetches the default stack again
                            // when the player answers, so it keeps no pointer to the box.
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
