#pragma once
// StepBufferSystem: the board's undo history.
//
// A last-in-first-out stack of records grouped into user steps by markers;
// one undo reverses records back to and including the newest marker. Records
// added without a marker of their own (a run collection, the card it
// uncovers) belong to the step of the action that caused them, so one undo
// takes both back.
//
// Saved form: a JSON array, newest first: "user_step" for a marker, else an
// object keyed "buffer_type" ("stacks_buffer", "stack_buffer",
// "open_poker_buffer", "append_score_buffer"). Cards and piles are written as
// their positions on the board at the moment of writing (card: all column
// cards column by column bottom to top, then the stock, then the foundations;
// pile: stock 0, foundations 1..8, columns 9..18), and read back against the
// board just rebuilt from the same save.
//
// Reading saved history is reading outside input: every index, number and
// element type is checked, and any fault discards the whole history with one
// logged line; the game itself plays on with nothing to undo.
//
// The history holds at most kMaxHistoryRecords records (the bound a saved
// game is checked against); past it the oldest user step is dropped.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cardtable/board/step_recorder.h"
#include "cardtable/undo/step_buffer.h"
#include "engine/base/event.h"

class StepBufferSystem : public StepRecorder {
public:
    using Json = nlohmann::ordered_json;

    StepBufferSystem() = default;
    // Builds the history from a saved array; null gives an empty history.
    StepBufferSystem(BoardContext& board, const Json& string_buffer);

    void AppendBuffer(std::unique_ptr<IStepBuffer> step_buffer);
    template <class T, class... A>
    void Append(A&&... args) {
        AppendBuffer(std::make_unique<T>(std::forward<A>(args)...));
    }
    void RecordUserStep() override { Append<UserStepBuffer>(); }
    void RecordStacks(const std::vector<NormalPoker*>& run, DefaultStack* from,
                      DefaultStack* to) override {
        Append<StacksBuffer>(run, from, to);
    }
    void RecordStack(NormalPoker* poker, DefaultStack* from, DefaultStack* to) override {
        Append<StackBuffer>(poker, from, to);
    }
    void RecordOpenPoker(NormalPoker* poker) override { Append<OpenPokerBuffer>(poker); }
    void RecordScore(int points) override { Append<AppendScoreBuffer>(points); }

    // Reverses back to the last marker, then saves the board.
    void Undo(BoardContext& board);
    bool HasBuffer() const { return !step_buffers.empty(); }
    void Clear();
    void DisableBuffer();
    void RunningBuffer() { buffer_disable = false; }
    Json ToBufferString(const BoardContext& board) const;

    std::size_t Size() const { return step_buffers.size(); }
    const IStepBuffer* At(std::size_t index) const { return step_buffers[index].get(); }
    // Why the last read discarded the history; empty when it did not.
    const std::string& LastReadError() const { return last_read_error_; }

    std::vector<std::unique_ptr<IStepBuffer>> step_buffers;  // oldest first
    engine::Event<> on_changed;
    bool buffer_disable = false;

private:
    bool Read(BoardContext& board, const Json& array, std::string& error);
    std::string last_read_error_;
};

// The board positions the saved form uses.
struct BoardPositions {
    std::vector<NormalPoker*> cards;
    std::vector<DefaultStack*> piles;
    static BoardPositions Of(const BoardContext& board);
};
