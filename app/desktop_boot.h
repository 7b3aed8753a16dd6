#pragma once
// DesktopBoot: the start-up of the game as far as the layers built so far
// carry it: shipped bundles, the level key and level lists, the app-platform
// stand-in, the player record, and the play screen with the saved or a new
// game; its games are counted in the statistics; a win shows the
// level-completed screen, whose button deals the next game; a stuck game
// gets the magic offer; a failed one is followed by a new deal. The loading
// screen stands in front while it boots; once the play screen is started the
// bar fills, the screen closes and the popup queue gets the launch prompts
// (update, deep link). The full splash sequence (ads, cloud save, popups,
// the game modes) replaces it once those layers exist.

#include <memory>

#include "engine/routine/behaviour.h"

class LoadingScene;
class PlayScene;
class ScriptedPlay;
class SolitaireBoard;
struct SolitaireResult;
struct SolitaireStart;

class DesktopBoot : public engine::Behaviour {
public:
    DesktopBoot();
    ~DesktopBoot() override;

    // Starts the boot routine on this object.
    void Begin();
    // The robot plays one action per line of standard input (scripted_play.h).
    void PlayFromInput();
    // Writes the game in progress and the player record to the preference
    // store and checkpoints it, so the store file alone is current (going to
    // the background, quitting).
    void SaveAll();
    // The game on the board again, from the record as it now is (the record
    // was replaced by the cloud copy).
    void RestartFromRecord();

protected:
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    engine::Routine Running();
    void ShowLoading();
    // Fills the bar, closes the loading screen and drains the launch prompts.
    void FinishLoading();
    // The play screen's seams, then the first game through the game modes.
    void BuildTable();
    void WirePlaySeams();
    // The board of the play screen on top of the default stack, if any.
    SolitaireBoard* Board() const;

    engine::Handle<LoadingScene> loading_;
    std::unique_ptr<ScriptedPlay> scripted_;
};
