#pragma once
// SafetyConfig: the usable height of a tableau column in one layout (normal
// or big cards). The screen template places two marker objects; the height
// is the vertical distance between them in `rect_transform`'s local units.
// A table built in code has no markers and uses `height` instead.
//
// It lives with the column that reads it; the layout components of the
// screens layer fill it from their templates.

#include "engine/core/handle.h"
#include "engine/core/object.h"

struct SafetyConfig {
    engine::Handle<engine::Object> start_pointer;
    engine::Handle<engine::Object> limit_pointer;
    engine::Handle<engine::Object> rect_transform;
    float height = 1400;  // used while any of the three markers is missing

    float GetSafetyHeight() const;
};
