/*
 * Connects a board object to its services and piles, creating what is absent. Services are handled
 * one by one, while columns, foundations and stock are each looked up first and built from fixed
 * positions only if the lookup finds none. The context's pile lists are replaced by the lookup,
 * and built piles are then appended in index order, which becomes the board order.
 */
#include "cardtable/board/board_layout.h"

#include <string>

#include "cardtable/board/collect_stack.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/score_system.h"
#include "cardtable/board/timing_system.h"
#include "engine/core/object.h"

namespace cardtable::board {
namespace {

template <class T>
T* FindOrAdd(engine::Object* object) {
    if (T* found = object->GetComponent<T>()) return found;
    return object->AddComponent<T>();
}

// With cards 165 wide, this pitch leaves a gap of 3.75 between neighbouring columns.
constexpr float kColumnPitch = 168.75f;
constexpr float kTopRowY = 1180;
constexpr float kBottomRowY = -1180;

}  // namespace

void FindOrBuildTable(engine::Object* board, BoardContext& context) {
    context.disable_system = FindOrAdd<DisableSystem>(board);
    context.moves_system = FindOrAdd<MovesSystem>(board);
    context.score_system = FindOrAdd<ScoreSystem>(board);
    context.timing_system = FindOrAdd<TimingSystem>(board);
    context.normal_stacks = board->GetComponentsInChildren<NormalStack>(true);
    context.collect_stacks = board->GetComponentsInChildren<CollectStack>(true);
    context.next_stack = board->GetComponentInChildren<NextStack>(true);
    // Only a complete lack triggers building: a template with nine columns keeps nine and gets no
    // tenth.
    if (context.normal_stacks.empty()) {
        for (int i = 0; i < 10; ++i) {
            engine::Object* column =
                engine::Object::Create("normal_stack_" + std::to_string(i), board);
            column->Rect().SetSizeDelta({165, 229});
            // Subtracting 4.5 centres the ten columns on the board: column 0 lands at x = -759.375
            // and column 9 at 759.375.
            column->Rect().SetAnchoredPosition(
                {(static_cast<float>(i) - 4.5f) * kColumnPitch, kTopRowY});
            auto* stack = column->AddComponent<NormalStack>();
            stack->safety_normal.height = 1900;
            stack->safety_bigger.height = 1700;
            context.normal_stacks.push_back(stack);
        }
    }
    if (context.collect_stacks.empty()) {
        for (int i = 0; i < 8; ++i) {
            engine::Object* pile =
                engine::Object::Create("collect_stack_" + std::to_string(i), board);
            pile->Rect().SetSizeDelta({165, 229});
            // A step of 40 is far less than the card width, so the piles overlap, running from x =
            // -760 to -480.
            pile->Rect().SetAnchoredPosition({-760.0f + static_cast<float>(i) * 40, kBottomRowY});
            context.collect_stacks.push_back(pile->AddComponent<CollectStack>());
        }
    }
    if (!context.next_stack) {
        // The markers have no size and serve as positions, from x = 760 for next_stack_1 down to
        // 600 for next_stack_5; the first shares the stock's own spot. They are built only
        // together with the stock, so a template that brings a stock must bring its markers as
        // well.
        for (int k = 0; k < 5; ++k) {
            engine::Object* marker =
                engine::Object::Create("next_stack_" + std::to_string(k + 1), board);
            marker->Rect().SetSizeDelta({0, 0});
            marker->Rect().SetAnchoredPosition({760.0f - static_cast<float>(k) * 40, kBottomRowY});
        }
        engine::Object* stock = engine::Object::Create("next_stack", board);
        stock->Rect().SetSizeDelta({165, 229});
        stock->Rect().SetAnchoredPosition({760, kBottomRowY});
        context.next_stack = stock->AddComponent<NextStack>();
    }
}

}  // namespace cardtable::board
