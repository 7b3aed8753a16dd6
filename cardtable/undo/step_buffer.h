#pragma once
// The undo records. Each reverses one change it recorded; the user-step
// marker reverses nothing and ends an undo.
//
// Why records of changes rather than board snapshots: the view must animate
// each card back to where it came from, which a snapshot does not say, and a
// record is a few words against a 104-card board per action. The cost is
// that every change a player may take back must be recorded where it happens
// (the column, the stock deal, the collection), in the order it happened.
//
// Records hold handles: a card or pile that is gone makes its record do
// nothing rather than touch freed memory.

#include <vector>

#include "engine/core/handle.h"

class BoardContext;
class DefaultStack;
class NormalPoker;

class IStepBuffer {
public:
    virtual ~IStepBuffer() = default;
    // Reverses the record; true only for the user-step marker.
    virtual bool Undo(BoardContext& board) = 0;
};

class UserStepBuffer final : public IStepBuffer {
public:
    bool Undo(BoardContext& board) override {
        (void)board;
        return true;
    }
};

class StacksBuffer final : public IStepBuffer {
public:
    StacksBuffer(const std::vector<NormalPoker*>& pokers, DefaultStack* start, DefaultStack* next);
    bool Undo(BoardContext& board) override;
    std::vector<NormalPoker*> Pokers() const;

    std::vector<engine::Handle<NormalPoker>> normal_pokers;  // the run, bottom to top
    engine::Handle<DefaultStack> start_default_poker;        // where it came from
    engine::Handle<DefaultStack> next_default_poker;         // where it went
};

class StackBuffer final : public IStepBuffer {
public:
    StackBuffer(NormalPoker* poker, DefaultStack* start, DefaultStack* next);
    bool Undo(BoardContext& board) override;

    engine::Handle<NormalPoker> normal_poker;
    engine::Handle<DefaultStack> start_default_poker;
    engine::Handle<DefaultStack> next_default_poker;
};

class OpenPokerBuffer final : public IStepBuffer {
public:
    explicit OpenPokerBuffer(NormalPoker* poker);
    bool Undo(BoardContext& board) override;

    engine::Handle<NormalPoker> normal_poker;  // the card that was turned face-up
};

class AppendScoreBuffer final : public IStepBuffer {
public:
    explicit AppendScoreBuffer(int score) : play_score(score) {}
    bool Undo(BoardContext& board) override;

    int play_score = 0;  // points that were added
};
