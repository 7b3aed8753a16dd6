#pragma once
// Ghost copies: look-alike objects built from a card's images, for the hint
// to fly or blink without touching the real cards (which stay playable and
// keep their places if the hint is cut short).

#include <functional>
#include <string_view>

namespace engine {
class Object;
}

namespace cardtable::playaids {

// Copies `source`'s active subtree (layout and images only, no behaviour)
// under `parent`, placed at `source`'s world position, touch reception off.
engine::Object* CopyImages(engine::Object& source, engine::Object* parent);

// Switches off touch reception on every graphic at or below `object`.
void DestroyRaycast(engine::Object* object);

// Where the hints get their screen pieces ("normal_poker_hint",
// "normal_poker_hint_arrow", "normal_poker_poker_front"): the play screen
// plugs in its template lookup. Unset (a board without a screen), the hints
// draw plain stand-ins.
using HintTemplateSource =
    std::function<engine::Object*(std::string_view name, engine::Object* parent)>;
HintTemplateSource& HintTemplates();
// The named piece under `parent` with touch reception off, or null.
engine::Object* HintTemplate(std::string_view name, engine::Object* parent);

}  // namespace cardtable::playaids
