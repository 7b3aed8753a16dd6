#pragma once
// The board's event types: the ready event carries whether the game was
// restored, the result event the game's outcome.

#include "cardtable/records/solitaire_result.h"
#include "engine/base/event.h"
#include "framework/ui/ui_types.h"

using BoolEvent = Halcyra::Types::BoolEvent;
using SolitaireResultEvent = engine::Event<const SolitaireResult&>;
