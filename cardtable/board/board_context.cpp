/*
 * Finds the columns a dragged card may be dropped on, by comparing its position with one reference
 * point per column and sorting the hits by distance.
 */
#include "cardtable/board/board_context.h"

#include <algorithm>
#include <cmath>

#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "engine/core/object.h"

std::vector<NormalStack*> BoardContext::GetNormalStacks(NormalPoker* poker) {
    std::vector<NormalStack*> out;
    engine::Object* board = BoardObject();
    if (!poker || !board) return out;
    const engine::RectTransform& space = board->Rect();
    const engine::Vec2 card_world = poker->GetObject()->Rect().WorldPosition();
    // The overlap limits are in board units, so both points are converted into the board's local
    // space before they are compared.
    const engine::Vec2 card = space.ScreenToLocal(card_world);
    struct Candidate {
        NormalStack* stack;
        float distance;
    };
    std::vector<Candidate> found;
    for (NormalStack* stack : normal_stacks) {
        engine::Object* reference = stack->GetObject();
        // The dragged card itself is no reference: use the card below it.
        for (auto it = stack->current_pokers.rbegin(); it != stack->current_pokers.rend(); ++it) {
            // Only a card still parented to the column marks where its pile ends; one re-parented
            // elsewhere is passed over. If none qualifies, the column object stays the reference.
            if (*it != poker && (*it)->GetObject()->Parent() == stack->GetObject()) {
                reference = (*it)->GetObject();
                break;
            }
        }
        const engine::Vec2 world = reference->Rect().WorldPosition();
        const engine::Vec2 point = space.ScreenToLocal(world);
        if (std::fabs(point.y - card.y) < POKER_SIZE_Y &&
            std::fabs(point.x - card.x) < POKER_SIZE_X) {
            const engine::Vec2 d = world - card_world;
            // World distance serves only to rank the columns that passed the box test.
            found.push_back({stack, std::sqrt(d.x * d.x + d.y * d.y)});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance < b.distance;
    });
    for (const Candidate& c : found) out.push_back(c.stack);
    return out;
}
