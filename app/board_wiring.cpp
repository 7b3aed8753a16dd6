#include "app/board_wiring.h"

#include <string_view>

#include "cardtable/controller/solitaire_board.h"
#include "screens/device/my_audio_helper.h"
#include "screens/layout/orientation_helper.h"

void ConnectBoard(SolitaireBoard& board) {
    board.play_sound = [](std::string_view key) { MyAudioHelper::PlaySound(key); };
    board.hooks.play_sound_loop = [](std::string_view key, int loops) {
        MyAudioHelper::PlayLoop(key, loops);
    };
    board.hooks.stop_sound = [](std::string_view key) { MyAudioHelper::StopSound(key); };
    board.hooks.orientation_disable = [] {
        OrientationHelper::OrientationDisable(OrientationHelper::kDefaultFixed);
    };
    board.hooks.orientation_recover = [] {
        OrientationHelper::OrientationRecover(OrientationHelper::kDefaultFixed);
    };
}
