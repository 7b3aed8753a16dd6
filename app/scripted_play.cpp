#include "app/scripted_play.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cardtable/board/collect_stack.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/records/game_data.h"
#include "framework/scenes/my_scene_manager.h"
#include "screens/play/play_scene.h"

namespace {

bool Settled(SolitaireBoard& board) {
    return board.Available() && board.disable_system && board.disable_system->Available() &&
           !board.CollectionRunning();
}

void Print(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

bool ScriptedPlay::TakeLine() {
    while (input_open_) {
        pollfd wait{STDIN_FILENO, POLLIN, 0};
        if (::poll(&wait, 1, 0) <= 0) return false;
        char c = 0;
        if (::read(STDIN_FILENO, &c, 1) != 1) {
            input_open_ = false;
            return false;
        }
        if (c == '\n') return true;
    }
    return false;
}

bool ScriptedPlay::Play(SolitaireBoard& board) {
    const cardtable::rules::Board before = board.Snapshot();
    const cardtable::assist::RobotAction action = robot_.Next(before, {});
    using Kind = cardtable::assist::RobotAction::Kind;
    if (action.kind == Kind::kDealStock) {
        if (!board.next_stack->DealRow()) return false;
    } else if (action.kind == Kind::kMove) {
        NormalStack* source = board.normal_stacks[static_cast<std::size_t>(action.move.from)];
        NormalStack* target = board.normal_stacks[static_cast<std::size_t>(action.move.to)];
        if (!source->DragRunOnto(static_cast<std::size_t>(action.move.count), *target)) {
            return false;
        }
    } else {
        return false;
    }
    const cardtable::rules::Board after = board.Snapshot();
    // A refused drag changes nothing and saves nothing: no answer to wait for.
    if (after == before) return false;
    robot_.Played(action, after);
    return true;
}

void ScriptedPlay::Frame(SolitaireBoard* board) {
    if (!board || !Settled(*board)) return;
    // Every earlier frame's flush is done here, so the record in memory is
    // the one in the store (play-time updates aside, which do not flush).
    // An action is answered once the board has saved it (a deal saves when
    // its cards have landed, some frames after it starts).
    if (answer_owed_ && board->save_count == saves_before_) return;
    if (announced_.Get() != board || answer_owed_) {
        announced_ = engine::Handle<SolitaireBoard>(board);
        answer_owed_ = false;
        Print("saved " + GameData::Get().string_play_data);
        return;
    }
    if (refusals_ == 0 && !TakeLine()) return;
    saves_before_ = board->save_count;
    if (Play(*board)) {
        answer_owed_ = true;
        refusals_ = 0;
    } else if (++refusals_ > kMaxRefusals) {
        // A column refuses a drag while its last cards are still sliding in;
        // the line is tried again on later frames before it counts as idle.
        refusals_ = 0;
        Print("idle");
    }
}

void ScriptedPlayDriver::Update() {
    SolitaireBoard* board = nullptr;
    for (auto* scene : Halcyra::ScenesManager::MySceneManager::GetDefault()->GetScenes()) {
        if (auto* play = dynamic_cast<PlayScene*>(scene)) board = play->Board();
    }
    play_.Frame(board);
}
