#pragma once
// StepRecorder: what the piles write down for undo as they change.
//
// The piles only report; the undo history (cardtable/undo, StepBufferSystem)
// implements this and keeps the records, so the piles do not depend on the
// history and the history depends on the piles it moves back.

#include <vector>

class DefaultStack;
class NormalPoker;

class StepRecorder {
public:
    virtual ~StepRecorder() = default;
    // Opens a new user step: one undo reverses back to it.
    virtual void RecordUserStep() = 0;
    // A run (bottom to top) moved from one pile to another.
    virtual void RecordStacks(const std::vector<NormalPoker*>& run, DefaultStack* from,
                              DefaultStack* to) = 0;
    // One card moved.
    virtual void RecordStack(NormalPoker* poker, DefaultStack* from, DefaultStack* to) = 0;
    // A card turned face-up.
    virtual void RecordOpenPoker(NormalPoker* poker) = 0;
    // Points added to the score.
    virtual void RecordScore(int points) = 0;
};
