/*
 * Builds the language rows, tracks which one is chosen and applies the choice on OK. StartLanguage
 * must run first: it resets the state, makes the rows and wires the buttons. A tap goes to Choose,
 * which only changes the look and next_language_; nothing is stored until OK, where CloseList is
 * followed by ApplyChoice. The button callbacks reach the scene through handles, and closed_ keeps
 * the list from closing twice.
 */
#include "screens/dialogs/language_scene.h"

#include "engine/assets/asset.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "framework/assets/loader_helper.h"
#include "framework/localization/language_config.h"
#include "framework/localization/localization_helper.h"
#include "framework/localization/ui_localization.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_effect.h"
#include "framework/ui/template_instancer.h"
#include "screens/layout/banding_layout.h"

using Halcyra::Localization::LanguageConfig;
using Halcyra::Localization::LocalizationHelper;
using Halcyra::ScenesManager::MySceneManager;
using Halcyra::ScenesManager::SceneEffects;
using Halcyra::UI::UIs::UIComplex;

namespace {

// Gives null when the root, the path or the Button is missing, so a template without one of the
// buttons just leaves it unwired.
engine::Button* ButtonAt(engine::Object* root, const char* path) {
    engine::Object* object = root ? root->Find(path) : nullptr;
    return object ? object->GetComponent<engine::Button>() : nullptr;
}

void SetRowState(engine::Object* row, bool chosen) {
    if (auto* complex = row ? row->GetComponent<UIComplex>() : nullptr) complex->SetState(chosen);
}

}  // namespace

void LanguageScene::StartLanguage(std::function<void()> action) {
    action_ = std::move(action);
    closed_ = false;

    start_language_ = LanguageConfig::GetLanguageFile();
    if (!Halcyra::Helpers::LoaderHelper::GetAsset<engine::TextAsset>(start_language_ + ".json")) {
        start_language_ = kEnglish;
    }
    next_language_ = start_language_;

    engine::Object* content = GetObject()->Find(kContent);
    // Rows of an earlier call go first, so filling the list again does not pile up a second set.
    for (const Row& row : rows_) engine::Object::Destroy(row.object.Get());
    rows_.clear();
    const auto list = LanguageConfig::GetLanguageConfig();
    if (!list) engine::Log::Warning("LanguageScene: no language list; the list stays empty");
    if (content && list) {
        for (const auto& entry : list->Configs) {
            // The look follows the number of rows made, not the entry's position in the list. When
            // a template fails, the count stays put and the next entry tries the same template
            // again.
            const std::string& name =
                rows_.size() % 2 == 0 ? first_language_template : second_language_template;
            engine::Object* row = Halcyra::UI::TemplateInstancer::Instantiate(name, content);
            if (!row) continue;  // logged by the instancer
            // Taken before push_back, so it is this row's own place in rows_. Skipped entries
            // leave no gap, and the index captured below stays right for Choose.
            const std::size_t index = rows_.size();
            rows_.push_back({row->GetHandle(), entry.FileName});
            SetRowState(row, entry.FileName == start_language_);
            if (engine::Object* label = row->Find("label")) {
                if (auto* text = label->GetComponent<engine::Text>()) text->SetText(entry.Title);
            }
            if (auto* button = row->GetComponent<engine::Button>()) {
                // The callback holds a handle instead of this, so a tap that arrives after the
                // scene is gone does nothing.
                engine::Handle<LanguageScene> self = GetHandle<LanguageScene>();
                button->on_click.AddListener([self, index] {
                    if (LanguageScene* scene = self.Get()) scene->Choose(index);
                });
            }
        }
    }

    engine::Handle<LanguageScene> self = GetHandle<LanguageScene>();
    if (engine::Button* close = ButtonAt(GetObject(), kCloseButton)) {
        // This button belongs to the scene and outlasts a refill, unlike the rows; without the
        // removal a second StartLanguage would add a second listener.
        close->on_click.RemoveAllListeners();
        close->on_click.AddListener([self] {
            if (LanguageScene* scene = self.Get()) scene->CloseList();
        });
    }
    if (engine::Button* ok = ButtonAt(GetObject(), kOkButton)) {
        ok->on_click.RemoveAllListeners();
        ok->on_click.AddListener([self] {
            LanguageScene* scene = self.Get();
            // CloseList has its own check, but returning from it would not stop ApplyChoice. This
            // one keeps an OK that follows Close from applying a discarded choice.
            if (!scene || scene->closed_) return;
            // The caller's action runs inside CloseList, so it runs before the new language is
            // stored and the labels are refreshed.
            scene->CloseList();
            scene->ApplyChoice();
        });
    }
}

std::vector<engine::Object*> LanguageScene::Rows() const {
    std::vector<engine::Object*> rows;
    for (const Row& row : rows_) {
        if (engine::Object* object = row.object.Get()) rows.push_back(object);
    }
    return rows;
}

// The old choice is found by file name, which also covers the start language before the first tap.
// It is cleared before the new row is set, so tapping the chosen row again leaves it chosen.
void LanguageScene::Choose(std::size_t index) {
    if (index >= rows_.size()) return;
    for (const Row& row : rows_) {
        if (row.file_name == next_language_) SetRowState(row.object.Get(), false);
    }
    SetRowState(rows_[index].object.Get(), true);
    next_language_ = rows_[index].file_name;
}

void LanguageScene::CloseList() {
    // Close and OK may both fire before the closing transition locks input;
    // the list closes and calls back once.
    if (closed_) return;
    closed_ = true;
    if (auto* stack = GetObject()->GetComponentInParent<MySceneManager>()) {
        stack->Close(this, SceneEffects::ScaleFadeOutEffect, nullptr, nullptr);
    }
    // The action is moved to a local before it runs, so a new action_ set during the call does not
    // replace the function being executed.
    if (auto action = std::move(action_)) action();
}

void LanguageScene::ApplyChoice() {
    // Tapping another row and then the start language again ends here, with no preference written
    // and no refresh.
    if (next_language_.empty() || next_language_ == start_language_) return;
    engine::Prefs().SetString(LanguageConfig::kLanguagePreference, next_language_);
    // The order matters: the preference is stored and the cached tables are dropped before the
    // labels are read again, else they could be filled from the old language.
    LocalizationHelper::Clear();
    RefreshDefaultStack();
}

void LanguageScene::RefreshDefaultStack() {
    for (auto* scene : MySceneManager::GetDefault()->GetScenes()) {
        engine::Object* root = scene->GetObject();
        // A scene's labels are refreshed before its panels, so the layouts are rebuilt with the
        // new texts in place.
        for (auto* label :
             root->GetComponentsInChildren<Halcyra::Localization::UILocalization>(true)) {
            label->Refresh();
        }
        for (auto* panel : root->GetComponentsInChildren<LayoutFixPannel>(true)) {
            panel->UpdateLayouts();
        }
    }
}
