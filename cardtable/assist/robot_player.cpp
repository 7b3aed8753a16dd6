/*
 * Decides what an automatic player does next and can play a whole game on the rules model. The two
 * free functions decide from the board and the flags alone, while RobotPlayer also keeps a set of
 * board hashes to avoid going round in circles. PlayRobotGame drives it in the required order:
 * Next, carry out the action, then Played with the changed board.
 */
#include "cardtable/assist/robot_player.h"

#include "cardtable/assist/auto_move.h"

namespace cardtable::assist {
namespace {

// The action starts as kWait, and that is what is returned when the stock cannot be dealt and a
// collection or magic is still running. The flags hold back only the magic, not the deal.
RobotAction Fallback(const rules::Board& board, const InFlight& in_flight) {
    RobotAction action;
    if (rules::CanDealStock(board)) {
        action.kind = RobotAction::Kind::kDealStock;
    } else if (!in_flight.collection && !in_flight.magic) {
        action.kind = RobotAction::Kind::kMagic;
    }
    return action;
}

RobotAction MoveAction(const rules::Move& move) {
    RobotAction action;
    action.kind = RobotAction::Kind::kMove;
    action.move = move;
    return action;
}

RobotAction DoneAction() {
    RobotAction action;
    action.kind = RobotAction::Kind::kDone;
    return action;
}

}  // namespace

RobotAction NextRobotAction(const rules::Board& board, const InFlight& in_flight) {
    if (board.IsWon()) return DoneAction();
    if (const auto found = FindAutoMove(board)) return MoveAction(found->move);
    return Fallback(board, in_flight);
}

// Offers neither run moves nor deals: the answer is done, magic or wait.
RobotAction NextDeveloperFinishAction(const rules::Board& board, const InFlight& in_flight) {
    if (board.IsWon()) return DoneAction();
    RobotAction action;
    if (!in_flight.collection && !in_flight.magic) action.kind = RobotAction::Kind::kMagic;
    return action;
}

std::uint64_t HashBoard(const rules::Board& board) {
    // FNV-1a over the bytes that matter; a separator keeps column borders apart.
    std::uint64_t hash = 14695981039346656037ull;
    // The multiplication after each XOR makes the order of the bytes count, so the same cards in
    // another order, or in swapped columns, give a different position.
    const auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (const auto& column : board.columns) {
        // The sign survives the cast: 5 feeds byte 5 and -5 feeds byte 251, so turning a card
        // changes the hash.
        for (int i = 0; i < column.Size(); ++i) mix(static_cast<std::uint8_t>(column.cards[i]));
        mix(0xff);
    }
    for (int i = 0; i < board.stock_count; ++i) mix(static_cast<std::uint8_t>(board.stock[i]));
    mix(0xfe);
    for (const auto suit : board.foundations) mix(static_cast<std::uint8_t>(suit));
    return hash;
}

RobotAction RobotPlayer::Next(const rules::Board& board, const InFlight& in_flight) {
    if (board.IsWon()) return DoneAction();
    // Remembers the starting position too, which no Played call has reported before the first
    // move.
    seen_.insert(HashBoard(board));
    if (const auto found = FindAutoMove(board)) {
        // Tries the move on a separate result board first. Only this one candidate is tested: if
        // it is refused or leads to a known hash, the fallback is used. A chance hash collision
        // would therefore cost a deal or a magic, never an illegal move.
        const rules::MoveOutcome outcome = rules::ApplyMove(board, found->move);
        if (outcome.Accepted() && !seen_.contains(HashBoard(outcome.board))) {
            return MoveAction(found->move);
        }
    }
    return Fallback(board, in_flight);
}

void RobotPlayer::Played(const RobotAction& action, const rules::Board& after) {
    // A deal or a magic changes the cards in play for good: older positions cannot return.
    if (action.kind == RobotAction::Kind::kDealStock || action.kind == RobotAction::Kind::kMagic) {
        seen_.clear();
    }
    // Has to follow the clear, so that the position right after a deal or magic is the first one
    // remembered.
    seen_.insert(HashBoard(after));
}

RobotGameResult PlayRobotGame(const rules::Board& board, int max_actions) {
    RobotGameResult result;
    result.board = board;
    RobotPlayer robot;
    // A limit of zero or less plays nothing and returns the given board. A magic that finds no
    // card still counts as an action, so the limit also ends a game that cannot progress.
    while (result.actions < max_actions) {
        const RobotAction action = robot.Next(result.board, InFlight{});
        if (action.kind == RobotAction::Kind::kDone) break;
        if (action.kind == RobotAction::Kind::kWait) break;  // never in a headless game
        switch (action.kind) {
            case RobotAction::Kind::kMove:
                rules::ApplyMoveInPlace(result.board, action.move);
                ++result.moves;
                break;
            case RobotAction::Kind::kDealStock:
                rules::ApplyMoveInPlace(result.board, rules::Move::DealStock());
                ++result.deals;
                break;
            case RobotAction::Kind::kMagic:
                result.board = PlanMagic(result.board).board;
                ++result.magics;
                break;
            case RobotAction::Kind::kWait:
            case RobotAction::Kind::kDone: break;
        }
        ++result.actions;
        robot.Played(action, result.board);
    }
    // Read from the final board, so a win on the very last permitted action is still reported.
    result.won = result.board.IsWon();
    return result;
}

}  // namespace cardtable::assist
