#pragma once
// Ghost copies: look-alike objects built from a card's images, for the hint
// to fly or blink without touching the real cards (which stay playable and
// keep their places if the hint is cut short).

namespace engine {
class Object;
}

namespace cardtable::playaids {

// Copies `source`'s active subtree (layout and images only, no behaviour)
// under `parent`, placed at `source`'s world position, touch reception off.
engine::Object* CopyImages(engine::Object& source, engine::Object* parent);

}  // namespace cardtable::playaids
