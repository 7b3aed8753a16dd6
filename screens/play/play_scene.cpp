/*
 * Runs the game screen around a card board: it finds its parts by path in the template, connects
 * the board to sound, orientation, cloud save and logging, and binds the buttons. StartPlay stores
 * the caller's callbacks and starts a routine that waits for the board, wires its events and then
 * shows the screen. The board's ready event lays out the panels, starts watching the screen size
 * and shows the mode notice. Callbacks and routines reach the scene, board and flying icon through
 * handles and look them up again after a wait, because these can be destroyed meanwhile. Optional
 * features are supplied through the shared seams.
 */
#include "screens/play/play_scene.h"

#include <vector>

#include "cardtable/board/disable_system.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/score_system.h"
#include "cardtable/board/timing_system.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/playaids/auto_hint_system.h"
#include "cardtable/playaids/ghost_copy.h"
#include "cardtable/playaids/hint_system.h"
#include "cardtable/playaids/resurrection_system.h"
#include "cardtable/records/game_data.h"
#include "cardtable/records/game_type.h"
#include "cardtable/undo/step_buffer_system.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/device/device.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "framework/assets/platform_helper.h"
#include "framework/dialogs/message_scene.h"
#include "framework/extensions/tween_shortcuts.h"
#include "framework/extensions/ui_extensions.h"
#include "framework/localization/localization_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_effect.h"
#include "framework/ui/background_helper.h"
#include "framework/ui/template_instancer.h"
#include "screens/device/my_audio_helper.h"
#include "screens/device/system_info_helper.h"
#include "screens/layout/orientation_helper.h"
#include "screens/play/resurrection_scene.h"
#include "screens/play/visable_pannel.h"
#include "services/firebase/firebase_helper.h"
#include "services/gameservices/game_center_helper.h"

using Halcyra::Localization::LocalizationHelper;
using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;
using Halcyra::ScenesManager::SceneEffects;
namespace Shortcuts = Halcyra::Extensions::TweenShortcuts;

namespace {

// Null passes through, so the result of a failed path lookup can be handed in directly and callers
// test once.
engine::Button* ButtonOf(engine::Object* object) {
    return object ? object->GetComponent<engine::Button>() : nullptr;
}

std::string Localized(std::string_view key) {
    return LocalizationHelper::Get(LocalizationHelper::kDefaultRegion)->GetString(key, "");
}

// Every VisablePannel below the scene, found afresh (panels may be added by
// other screens' pieces while the game runs).
std::vector<VisablePannel*> Panels(engine::Object* root) {
    return root ? root->GetComponentsInChildren<VisablePannel>(true)
                : std::vector<VisablePannel*>{};
}

}  // namespace

// One instance serves all play scenes; it is created on the first call, and a seam set once holds
// for later scenes too.
PlayScene::Seams& PlayScene::seams() {
    static Seams instance;
    return instance;
}

// A count of 3 gives "3", while 0 or less gives "+", the same case in which OnMagicClick offers to
// get a magic instead of spending one.
std::string PlayScene::MagicLabelText(int booster_magic) {
    return booster_magic <= 0 ? "+" : std::to_string(booster_magic);
}

// Null before StartPlayRunning has found a board and again once that board is destroyed.
SolitaireBoard* PlayScene::Board() const {
    return board_.Get();
}

engine::Object* PlayScene::Part(const char* path) const {
    return GetObject()->Find(path);
}

void PlayScene::StartPlay(SolitaireStart solitaire_start, ReadyCall ready_call,
                          ReadyCall start_call, ReadyCall replay_call, GameCall game_call) {
    // The callbacks are stored before the routine starts, because the board events it wires read
    // them from these fields when they fire. An empty ready, start or game callback is skipped.
    ready_call_ = std::move(ready_call);
    start_call_ = std::move(start_call);
    replay_call_ = std::move(replay_call);
    game_call_ = std::move(game_call);
    StartRoutine(StartPlayRunning(std::move(solitaire_start)));
}

// Runs before StartBoard, so the hooks are in place for whatever the board does while it starts.
// Only find_label needs the scene; the others go to static helpers and global data.
void PlayScene::WireBoardHooks(SolitaireBoard& board) {
    BoardSeams& hooks = board.seams;
    hooks.orientation_disable = [] {
        OrientationHelper::OrientationDisable(OrientationHelper::kDefaultFixed);
    };
    hooks.orientation_recover = [] {
        OrientationHelper::OrientationRecover(OrientationHelper::kDefaultFixed);
    };
    hooks.play_sound_loop = [](std::string_view key, int loops) {
        MyAudioHelper::PlayLoop(key, loops);
    };
    hooks.stop_sound = [](std::string_view key) { MyAudioHelper::StopSound(key); };
    hooks.schedule_cloud_upload = [] { GameCenterHelper::SaveGameDataWithEnumerator(); };
    hooks.play_sound = [](std::string_view key) { MyAudioHelper::PlaySound(key); };
    hooks.log_event_with_first_play = [](const std::string& name) {
        FirebaseHelper::LogEventWithFirstPlay(name);
    };
    // The board keeps this hook, so it holds a handle and not `this`. It answers null when the
    // scene is gone, the path finds nothing or the object has no text.
    engine::Handle<PlayScene> self = GetHandle<PlayScene>();
    hooks.find_label = [self](std::string_view path) -> engine::Text* {
        PlayScene* scene = self.Get();
        engine::Object* label = scene ? scene->GetObject()->Find(path) : nullptr;
        return label ? label->GetComponent<engine::Text>() : nullptr;
    };
    // Read on each call, so a changed card size setting counts without wiring the board again.
    hooks.big_card = [] { return GameData::Get().big_card; };
    // The hint's glow frames and the magic's effect come from this screen's content.
    cardtable::playaids::HintTemplates() = [](std::string_view name, engine::Object* parent) {
        return Halcyra::UI::TemplateInstancer::Instantiate(name, parent);
    };
}

engine::Routine PlayScene::StartPlayRunning(SolitaireStart solitaire_start) {
    OrientationHelper::OrientationDisable(OrientationHelper::kDefaultFixed);
    UpdateVisable(false);
    // Stays false through every wait below and becomes true only as the last step, so an
    // unfinished or abandoned start never counts as ready.
    play_ready_ = false;

    engine::Object* board_object = Part(kBoardPath);
    SolitaireBoard* board = board_object ? board_object->GetComponent<SolitaireBoard>() : nullptr;
    if (!board) {
        // A template without a board cannot host a game; the screen stays
        // hidden rather than show buttons that act on nothing.
        engine::Log::Error("PlayScene: the template has no board on \"" + std::string(kBoardPath) +
                           "\"; the game cannot start");
        co_return;
    }
    // Kept as a handle because the board can be destroyed while the scene lives on; later code
    // asks for it anew each time.
    board_ = board->GetHandle<SolitaireBoard>();
    WireBoardHooks(*board);
    // A theme that brings its own table replaces the template's felt, which is hidden before the
    // board starts.
    if (seams().theme_table) {
        if (engine::Object* felt = Part(kTableFelt)) felt->SetActive(false);
    }
    if (seams().attach_board) seams().attach_board(*board);
    // Taken before solitaire_start is handed to the board, as the button states after the wait
    // depend on it.
    const bool tutorial = solitaire_start.level_tutorial;
    co_await board->StartBoard(this, solitaire_start);
    // The wait may outlast the board, so the old pointer is not used again until the handle has
    // confirmed it.
    board = board_.Get();
    if (!board) co_return;

    // Settings and puzzle: shown, usable outside the tutorial.
    if (engine::Object* settings = Part(kSettingsButton)) settings->SetActive(true);
    SetInteractable(kSettingsButton, !tutorial);
    BindButton(kSettingsButton, &PlayScene::OnSettingsClick);
    SetInteractable(kPuzzleButton, !tutorial);
    BindButton(kPuzzleButton, &PlayScene::OnPuzzleClick);

    // StartPlay can run again on the same scene. Without clearing, the resume listener from the
    // previous OnReady would stay, and one ready event would run OnReady twice and start two size
    // watchers.
    application_resume.RemoveAllListeners();
    board->level_ready_event.RemoveAllListeners();
    engine::Handle<PlayScene> self = GetHandle<PlayScene>();
    // The event's bool is ignored; OnReady does the same work for either value.
    board->level_ready_event.AddListener([self](bool) {
        if (PlayScene* scene = self.Get()) scene->OnReady();
    });
    board->level_completed_event.AddListener([self] {
        if (PlayScene* scene = self.Get()) {
            for (VisablePannel* panel : Panels(scene->GetObject())) panel->LevelCompeleted();
        }
    });
    // The caller gets the board along with the result, looked up at that moment, so it is null if
    // the board has been destroyed.
    board->level_result_event.AddListener([self](const SolitaireResult& result) {
        PlayScene* scene = self.Get();
        if (scene && scene->game_call_) scene->game_call_(scene->board_.Get(), result);
    });
    board->level_start_event.AddListener([self] {
        PlayScene* scene = self.Get();
        if (scene && scene->start_call_) scene->start_call_();
    });

    SetInteractable(kPauseButton, !tutorial);
    BindButton(kPauseButton, &PlayScene::OnPauseClick);
    BindButton(kHintButton, &PlayScene::OnHintClick);

    // Sets the undo button once by hand, since the listener added below reports only later
    // changes.
    RefreshUndo();
    if (board->step_buffer_system) {
        board->step_buffer_system->on_changed.RemoveAllListeners();
        board->step_buffer_system->on_changed.AddListener([self] {
            if (PlayScene* scene = self.Get()) scene->RefreshUndo();
        });
    }
    BindButton(kUndoButton, &PlayScene::OnUndoClick);

    UpdateBoosterMagic();
    if (engine::Object* magic = Part(kMagicButton)) {
        // Hidden altogether when magic is switched off or in the tutorial, unlike settings, puzzle
        // and pause, which stay visible but faded in the tutorial.
        magic->SetActive(!GameData::Get().disable_magic && !tutorial);
    }
    BindButton(kMagicButton, &PlayScene::OnMagicClick);

    engine::Object* mission = Part(kMissionButton);
    // The seam takes over the mission button completely and receives null if the template has
    // none. Without the seam the button is hidden.
    if (seams().mission_button) {
        seams().mission_button(ButtonOf(mission));
    } else if (mission) {
        mission->SetActive(false);
    }

    // A not-won result holds the board; the screen showing again means the
    // result's popup closed without a magic, so the game goes back to the player.
    RemoveListener(state_token_);
    // The token lets the next StartPlay remove exactly this listener and leave those that others
    // added to the scene's state.
    state_token_ = AddListener([self](const std::string& state, BaseScene*) {
        if (state != BaseScene::_Showed) return;
        PlayScene* scene = self.Get();
        if (SolitaireBoard* b = scene ? scene->board_.Get() : nullptr) b->ReleaseResultHold();
    });

    // The screen stays hidden until the next frame, so the changes made above have settled before
    // the player sees it.
    co_await engine::WaitForEndOfFrame();
    co_await engine::NextFrame();
    UpdateVisable(true);
    // Set only now, so the quit dialog cannot be opened from here while the board is still being
    // prepared.
    OnEscClick = [self] {
        if (PlayScene* scene = self.Get()) scene->OpenQuitDialog();
    };
    play_ready_ = true;
}

// Replaces whatever was bound before, so starting another game on this scene does not make one tap
// act twice. A template without the button is accepted and skipped.
void PlayScene::BindButton(const char* path, void (PlayScene::*action)()) {
    engine::Button* button = ButtonOf(Part(path));
    if (!button) return;
    button->on_click.RemoveAllListeners();
    engine::Handle<PlayScene> self = GetHandle<PlayScene>();
    button->on_click.AddListener([self, action] {
        if (PlayScene* scene = self.Get()) (scene->*action)();
    });
}

// Changes the button and its look together: full alpha when usable, kDisabledAlpha when not,
// reached over kFadeSeconds. A path without a button is left alone, fade included.
void PlayScene::SetInteractable(const char* path, bool interactable) {
    engine::Object* object = Part(path);
    engine::Button* button = ButtonOf(object);
    if (!button) return;
    button->SetInteractable(interactable);
    Halcyra::Extensions::UIExtensions::DOGraphicFade(object, interactable ? 1.0f : kDisabledAlpha,
                                                     kFadeSeconds);
}

// Runs at the start and after each change of the step buffer. Besides the button it therefore has
// the board repeat its own check for a game completed by all cards being open.
void PlayScene::RefreshUndo() {
    SolitaireBoard* board = board_.Get();
    if (!board) return;
    SetInteractable(kUndoButton,
                    board->step_buffer_system && board->step_buffer_system->HasBuffer());
    board->LevelCompletedByAllPokerOpen();
}

// All three locks must be open. A missing board or lock system counts as busy, so the buttons then
// do nothing.
bool PlayScene::BoardFree() const {
    const SolitaireBoard* board = board_.Get();
    const DisableSystem* locks = board ? board->disable_system : nullptr;
    return locks && locks->Available() && locks->AvailableUndo() && locks->AvailableDrag();
}

// The two running flags exist only on ResurrectionSystem. Any other implementation passes once the
// board is available, as it has no such flags to ask.
bool PlayScene::MagicCanStart() const {
    const SolitaireBoard* board = board_.Get();
    if (!board || !board->Available() || !board->resurrection_system) return false;
    const auto* magic = dynamic_cast<const ResurrectionSystem*>(board->resurrection_system);
    return !magic || (!magic->resurrection_running && !magic->level_completed_running);
}

// Clears the play view for a page that covers it. Each change to the banner, system background and
// play background is taken back by the close callback in OnSettingsClick, so the two must be
// changed together.
void PlayScene::OpenFullPage() {
    Halcyra::UI::BackgroundHelper::Get()->ClearBackground();
    if (seams().destroy_banner) seams().destroy_banner();
    SystemInfoHelper::UpdateBackground(1);
    if (seams().play_background_visable) seams().play_background_visable(false);
    Halcyra::UI::BackgroundHelper::Get()->DisableBackground();
}

void PlayScene::OnSettingsClick() {
    SolitaireBoard* board = board_.Get();
    if (!board || !BoardFree()) return;
    // Timing stops before the sheet is tried, and nothing in this handler starts it again, even
    // when no sheet opens.
    board->timing_system->PauseTiming();
    if (!seams().open_settings) {
        engine::Log::Warning("PlayScene: no settings sheet in this build");
        return;
    }
    // The callback runs on closing and restores what OpenFullPage took away. The seam's answer
    // tells whether a sheet really opened.
    const bool opened = seams().open_settings(*this, *board, [] {
        SystemInfoHelper::RevertBackground();
        OrientationHelper::ShowBanner();
        if (seams().play_background_visable) seams().play_background_visable(true);
    });
    // Only after success, since a refused sheet would never call back to restore the banner and
    // backgrounds.
    if (opened) OpenFullPage();
}

void PlayScene::OnPuzzleClick() {
    SolitaireBoard* board = board_.Get();
    if (!board || !BoardFree()) return;
    board->timing_system->PauseTiming();
    if (seams().open_puzzle) {
        seams().open_puzzle(*this);
    } else {
        engine::Log::Warning("PlayScene: no monthly puzzle in this build");
    }
}

void PlayScene::OnPauseClick() {
    SolitaireBoard* board = board_.Get();
    if (!board || !BoardFree()) return;
    board->timing_system->PauseTiming();
    if (seams().open_pause) {
        // The replay callback given to StartPlay is only passed on here; the scene itself never
        // calls it.
        seams().open_pause(*this, *board, replay_call_);
    } else {
        engine::Log::Warning("PlayScene: no pause sheet in this build");
    }
}

void PlayScene::OnHintClick() {
    SolitaireBoard* board = board_.Get();
    if (!board || !BoardFree()) return;
    // A hint system of another type ends the tap here, before it is counted or any sound is
    // played.
    auto* hint = dynamic_cast<HintSystem*>(board->hint_system);
    if (!hint) return;
    ++board->solitaire_start.hint_number;
    hint->StartHint(*board);
    MyAudioHelper::PlaySound("hint");
}

void PlayScene::OnUndoClick() {
    SolitaireBoard* board = board_.Get();
    if (!board) return;
    // A running hint is stopped even if the undo is then refused by a lock or an empty buffer.
    board->StopHint();
    const DisableSystem* locks = board->disable_system;
    // Unlike BoardFree this leaves out the drag lock, so an undo is still possible while only
    // dragging is locked.
    if (!locks || !locks->Available() || !locks->AvailableUndo()) return;
    if (!board->step_buffer_system || !board->step_buffer_system->HasBuffer()) return;
    ++board->solitaire_start.undo_number;
    board->StartAutoHint();
    board->step_buffer_system->Undo(*board);
    // An undo counts as a move. The step is added first, so the goal update on the next line
    // already sees the raised play_moves.
    board->moves_system->AppendStep(board);
    board->GoalUpdateStep(board->moves_system->play_moves);
    board->score_system->ReverseScore(5);
    MyAudioHelper::PlaySound("button");
}

void PlayScene::OnMagicClick() {
    SolitaireBoard* board = board_.Get();
    if (!board) return;
    GameData& data = GameData::Get();
    if (data.booster_magic > 0) {
        // Spent only on a magic that really starts; a tap while one runs or
        // after the game ended keeps the stored one.
        if (!MagicCanStart()) return;
        // The count falls and the label follows before the magic begins. With one stored, it drops
        // to 0, the label turns to "+", and the next tap opens the popup.
        --data.booster_magic;
        UpdateBoosterMagic();
        board->Resurrection();
        return;
    }
    // With none stored, the popup opens without asking MagicCanStart, because it adds a magic to
    // the store and starts none.
    OpenGetMagic();
}

void PlayScene::UpdateBoosterMagic() {
    engine::Object* label = Part(kMagicLabel);
    if (auto* text = label ? label->GetComponent<engine::Text>() : nullptr) {
        text->SetText(MagicLabelText(GameData::Get().booster_magic));
    }
}

void PlayScene::OpenGetMagic() {
    SolitaireBoard* board = board_.Get();
    if (!board) return;
    auto* popup = MySceneManager::GetDefault()->Popup<ResurrectionScene>(
        kGetMagicTemplate, SceneEffects::ScaleFadeInEffect, nullptr, nullptr,
        MySceneManager::kGrayColor);
    if (!popup) return;  // logged by the stack
    engine::Handle<PlayScene> self = GetHandle<PlayScene>();
    engine::Handle<ResurrectionScene> popup_handle = popup->GetHandle<ResurrectionScene>();
    // The popup may outlive the scene or vanish before its answer is handled, so both are held by
    // handle. A refusal changes nothing.
    popup->StartResurrection(board, [self, popup_handle](bool granted) {
        PlayScene* scene = self.Get();
        if (!granted || !scene) return;
        engine::Object* main = scene->Part(kMainCanvas);
        ResurrectionScene* from = popup_handle.Get();
        engine::Object* icon =
            from ? from->GetObject()->Find(ResurrectionScene::kMagicIcon) : nullptr;
        engine::Object* fly =
            main ? Halcyra::UI::TemplateInstancer::Instantiate(kFlyMagicTemplate, main) : nullptr;
        // The stored count rises at once, but the label keeps its old number until FlyMagicRunning
        // has landed the icon and calls UpdateBoosterMagic.
        ++GameData::Get().booster_magic;
        if (!fly) return;  // logged; the magic is counted, only the flight is missing
        // The flight begins where the popup shows its icon. If that is already gone, it begins
        // where the template placed the new object.
        if (icon) fly->Rect().SetWorldPosition(icon->Rect().WorldPosition());
        scene->StartRoutine(scene->FlyMagicRunning(fly->GetHandle()));
    });
}

// Takes about two seconds: 0.6 of pulsing, 1.0 of flight and 0.45 of button bounce. The icon is
// looked up again after each wait, as it may be destroyed on the way.
engine::Routine PlayScene::FlyMagicRunning(engine::Handle<engine::Object> fly) {
    MyAudioHelper::PlaySound("magic_fly");
    std::string lock = kFlightLockKey;
    // Paired with DeleteGraphicRaycaster under the same key at the end. That is why a missing icon
    // or button only skips its step: an early return would leave the lock in place.
    AppendGraphicRaycaster(lock);
    for (float scale : {1.05f, 1.0f, 1.05f, 1.0f}) {
        if (engine::Object* icon = fly.Get()) Shortcuts::ScaleTo(icon, scale, 0.15f);
        co_await engine::WaitForSeconds(0.15f);
    }
    if (engine::Object* icon = fly.Get()) {
        engine::Object* button = Part(kMagicButton);
        const engine::Vec2 start = icon->Rect().WorldPosition();
        // An arc up and to the right of the start, then down onto the button.
        const engine::Object* parent = icon->Parent();
        // Turns an offset in the parent's units into screen units; subtracting the converted
        // origin removes the parent's position. With a parent drawn at double scale, (100, 300)
        // becomes (200, 600).
        const engine::Vec2 unit =
            parent ? parent->Rect().LocalToScreen({100, 300}) - parent->Rect().LocalToScreen({0, 0})
                   : engine::Vec2{100, 300};
        // Without a magic button the path ends where it began, so the icon still makes its arc and
        // comes back.
        const engine::Vec2 end = button ? button->Rect().WorldPosition() : start;
        // The tween's functions use this raw pointer into the icon, which is why the tween is
        // given the icon as its target.
        engine::RectTransform* rect = &icon->Rect();
        engine::Tween::Path<engine::Vec2>(
            [rect] { return rect->WorldPosition(); },
            [rect](const engine::Vec2& p) { rect->SetWorldPosition(p); },
            {start, start + unit, end}, 1.0f, {engine::PathType::CatmullRom, false, 10})
            .SetTarget(engine::Handle<engine::Tracked>(icon));
        Shortcuts::ScaleTo(icon, 0.45f, 1.0f);
    }
    // Must match the one second of both the path and the shrinking above; a shorter wait would
    // destroy the icon in mid-flight.
    co_await engine::WaitForSeconds(1.0f);
    if (engine::Object* icon = fly.Get()) engine::Object::Destroy(icon);
    MyAudioHelper::PlaySound("get_magic");
    UpdateBoosterMagic();
    // The bounce ends on 1.0, so the button is left at its normal size.
    for (float scale : {1.05f, 0.98f, 1.0f}) {
        if (engine::Object* button = Part(kMagicButton)) Shortcuts::ScaleTo(button, scale, 0.15f);
        co_await engine::WaitForSeconds(0.15f);
    }
    DeleteGraphicRaycaster(lock);
}

void PlayScene::OnReady() {
    // Starts as false because the first flip below turns it to true; the panels are thus laid out
    // as visible when the game begins.
    panels_visable_ = false;
    engine::Button* toggle = ButtonOf(Part(kVisableButton));
    engine::Handle<PlayScene> self = GetHandle<PlayScene>();
    auto flip = [self] {
        PlayScene* scene = self.Get();
        if (!scene) return;
        scene->panels_visable_ = !scene->panels_visable_;
        for (VisablePannel* panel : Panels(scene->GetObject())) {
            panel->UpdateLayouts(scene->panels_visable_);
        }
    };
    if (toggle) {
        toggle->on_click.RemoveAllListeners();
        toggle->on_click.AddListener(flip);
        // Runs the flip through the button just as a tap would. Without a button the flip is
        // called directly, so the panels get their first layout either way.
        toggle->on_click.Invoke();
    } else {
        flip();
    }
    // Added before the Invoke below, which uses the same path to show the notice at the start of a
    // game that is already playing.
    application_resume.AddListener([self] {
        PlayScene* scene = self.Get();
        SolitaireBoard* board = scene ? scene->board_.Get() : nullptr;
        if (board && board->solitaire_playing) scene->ShowMessage(board->solitaire_start);
    });
    // Recorded before the watcher starts, so its first comparison is with the size the game began
    // in.
    const engine::PixelSize size = engine::Device::ScreenSize();
    screen_width_ = size.width;
    screen_height_ = size.height;
    StartRoutine(ScreenSizeRunning());
    application_resume.Invoke();
    if (ready_call_) ready_call_();
}

// Compares the screen size every kPollSeconds and has the board lay itself out again after a
// change. The loop has no exit of its own.
engine::Routine PlayScene::ScreenSizeRunning() {
    while (true) {
        co_await engine::WaitForSeconds(kPollSeconds);
        SolitaireBoard* board = board_.Get();
        // A change outside play is not recorded, so it still differs at the first poll after play
        // resumes and is handled then.
        if (!board || !board->solitaire_playing) continue;
        const engine::PixelSize size = engine::Device::ScreenSize();
        if (size.width == screen_width_ && size.height == screen_height_) continue;
        // Stored before the wait, so if the size changes again during it, the next poll notices
        // that as well.
        screen_width_ = size.width;
        screen_height_ = size.height;
        co_await engine::WaitForSeconds(kRelayoutSeconds);
        // The board may have gone during the wait, hence the second lookup.
        if (SolitaireBoard* still = board_.Get()) still->UpdateLayouts();
    }
}

void PlayScene::ShowMessage(const SolitaireStart&) {
    // One notice at a time: the flag is held until the sequence below ends, so coming back to the
    // app meanwhile does not stack a second one.
    if (showing) return;
    showing = true;
    const GameType type = GameData::Get().gameType;
    // Only daily and monthly games have a notice text; any other type leaves the key null and ends
    // quietly below.
    const char* key = type == GameType::Daily_Challenges ? "play_daily_challenges_mode"
                      : type == GameType::Monthly_Game   ? "play_monthly_mode"
                                                         : nullptr;
    engine::Object* main = Part(kMainCanvas);
    engine::Object* notice =
        key && main ? Halcyra::UI::TemplateInstancer::Instantiate(kNoticeTemplate, main) : nullptr;
    if (!notice) {
        // Nothing to show (a random game, or the notice is missing): the flag
        // goes back at once, so a later notice is not refused.
        showing = false;
        return;
    }
    notice->Rect().SetAnchoredPosition({0, -300});
    if (engine::Object* label = notice->Find("label")) {
        if (auto* text = label->GetComponent<engine::Text>()) text->SetText(Localized(key));
    }
    engine::Handle<PlayScene> self = GetHandle<PlayScene>();
    engine::Handle<engine::Object> handle = notice->GetHandle();
    // Captures the plain pointer, which is fine only because it is called right here while the
    // sequence is built; the later callback uses handles.
    auto move = [notice](float y, float seconds) {
        return Shortcuts::AnchoredTo(notice, Shortcuts::Axis::Y, y, seconds)
            .SetEase(engine::Ease::Linear);
    };
    // The notice rises from -300 past its place to 600, settles at 500, holds, then leaves the
    // same way. In all it takes 0.5 + 0.25 + 0.15 + 3.5 + 0.15 + 0.25 = 4.8 seconds.
    engine::Sequence::Create()
        .AppendInterval(0.5f)
        .Append(move(600, 0.25f))
        .Append(move(500, 0.15f))
        .AppendInterval(3.5f)
        .Append(move(600, 0.15f))
        .Append(move(-300, 0.25f))
        .AppendCallback([self, handle] {
            // Scene and notice are checked separately, so the loss of one does not prevent the
            // cleanup of the other.
            if (PlayScene* scene = self.Get()) scene->showing = false;
            if (engine::Object* object = handle.Get()) engine::Object::Destroy(object);
        })
        .SetTarget(engine::Handle<engine::Tracked>(notice));
}

void PlayScene::OpenQuitDialog() {
    auto* box = MySceneManager::GetDefault()->Popup<MessageScene>(
        kQuitTemplate, SceneEffects::ScaleFadeInEffect, nullptr, nullptr,
        MySceneManager::kGrayColor);
    if (!box) return;  // logged by the stack
    engine::Handle<PlayScene> self = GetHandle<PlayScene>();
    box->StartMessage(Localized("quit_game_title"), Localized("quit_game_message"),
                      Localized("btn_sure"), Localized("btn_cancel"), [self](bool sure) {
                          // The dialog closes on either answer, even when the scene is gone; only
                          // the quitting itself depends on the scene.
                          MySceneManager::GetDefault()->Close(SceneEffects::ScaleFadeOutEffect,
                                                              nullptr, nullptr,
                                                              MySceneManager::kGrayColor);
                          if (PlayScene* scene = self.Get()) {
                              scene->StartRoutine(scene->QuitRunning(sure));
                          }
                      });
}

engine::Routine PlayScene::QuitRunning(bool sure) {
    // The wait leaves time for the dialog's closing effect before the app ends. After a cancel the
    // routine simply finishes.
    co_await engine::WaitForSeconds(kQuitSeconds);
    if (!sure) co_return;
    // When set, the seam replaces the platform's quit entirely.
    if (seams().application_quit) {
        seams().application_quit();
    } else {
        Halcyra::Platform::PlatformHelper::ApplicationQuit();
    }
}

void PlayScene::OnApplicationPause(bool paused) {
    BaseScene::OnApplicationPause(paused);
    // Only the return to the app counts. The listener added in OnReady then shows the notice if a
    // game is being played.
    if (!paused) application_resume.Invoke();
}
