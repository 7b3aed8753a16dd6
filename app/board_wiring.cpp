/*
 * Forwards the board's sound and orientation callbacks to static helpers; the lambdas capture
 * nothing, so they hold no reference to the board.
 */
#include "app/board_wiring.h"

#include <string_view>

#include "cardtable/controller/solitaire_board.h"
#include "screens/device/my_audio_helper.h"
#include "screens/layout/orientation_helper.h"

void ConnectBoard(SolitaireBoard& board) {
    board.seams.play_sound = [](std::string_view key) { MyAudioHelper::PlaySound(key); };
    board.seams.play_sound_loop = [](std::string_view key, int loops) {
        MyAudioHelper::PlayLoop(key, loops);
    };
    board.seams.stop_sound = [](std::string_view key) { MyAudioHelper::StopSound(key); };
    // Disable and recover pass the same key, kDefaultFixed, so both calls name the same hold.
    board.seams.orientation_disable = [] {
        OrientationHelper::OrientationDisable(OrientationHelper::kDefaultFixed);
    };
    board.seams.orientation_recover = [] {
        OrientationHelper::OrientationRecover(OrientationHelper::kDefaultFixed);
    };
}
