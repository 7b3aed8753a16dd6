#pragma once
// LanguageScene: the language list opened from the settings sheet.
//
// Template, by path from the scene root:
//   main_canvas/root/languages/viewport/content      the row container
//   main_canvas/root/title_background/close_button   discards the choice
//   main_canvas/root/button_ok                       applies it
// Rows come from two row templates named by the scene template's fields
// (first_language_template, second_language_template), alternating, the first
// row from the first. Each row carries a UIComplex and a Button on its root
// and a Text "label" below it; the chosen row shows its default look.
//
// The list is "languages.json" in order; a missing or unreadable list gives
// no rows (and OK then changes nothing). The start language is the current
// table's FileName when "<FileName>.json" is loaded, else "English".
//
// OK with a language other than the start one stores it as the plain
// preference "Language", drops the cached tables (LocalizationHelper::Clear)
// and relabels every localized label under the default stack's scenes,
// inactive ones too, rebuilding their LayoutFixPannels; the front stack
// (loading, waiting and message scenes) is left alone. Close and OK both
// close the list with the scale-fade-out and then run the caller's action.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "framework/scenes/base_scene.h"
#include "framework/ui/ui_complex.h"

class LanguageScene : public Halcyra::ScenesManager::BaseScene {
public:
    static constexpr const char* kContent = "main_canvas/root/languages/viewport/content";
    static constexpr const char* kCloseButton = "main_canvas/root/title_background/close_button";
    static constexpr const char* kOkButton = "main_canvas/root/button_ok";
    static constexpr const char* kEnglish = "English";

    // Template names of the two row looks; set by the scene template.
    std::string first_language_template;
    std::string second_language_template;

    // Fills and wires the list; `action` (may be null) runs once the list closes.
    void StartLanguage(std::function<void()> action);

    const std::string& StartLanguageFile() const { return start_language_; }
    // The chosen row's FileName; the start language until a row is tapped.
    const std::string& NextLanguage() const { return next_language_; }
    // The rows in list order (tests tap them).
    std::vector<engine::Object*> Rows() const;

    // Re-reads every localized label under the default stack's scenes
    // (inactive ones too) and rebuilds their LayoutFixPannels.
    static void RefreshDefaultStack();

private:
    void Choose(std::size_t index);
    void CloseList();
    void ApplyChoice();

    struct Row {
        engine::Handle<engine::Object> object;
        std::string file_name;
    };
    std::vector<Row> rows_;
    std::string start_language_;
    std::string next_language_;
    std::function<void()> action_;
    bool closed_ = false;
};
