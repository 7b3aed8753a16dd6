#pragma once
// Event types the widgets raise.
#include "engine/base/event.h"
#include "engine/ui/event_system.h"

namespace Halcyra::Types {

using BoolEvent = engine::Event<bool>;
using PointerEvent = engine::Event<const engine::PointerEventData&>;

}  // namespace Halcyra::Types
