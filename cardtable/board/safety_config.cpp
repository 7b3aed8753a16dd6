/*
 * Measures a column's usable height between two markers, or returns the fixed height.
 */
#include "cardtable/board/safety_config.h"

#include <cmath>

#include "engine/core/math.h"

float SafetyConfig::GetSafetyHeight() const {
    const engine::Object* start = start_pointer.Get();
    const engine::Object* limit = limit_pointer.Get();
    const engine::Object* space = rect_transform.Get();
    if (!start || !limit || !space) return height;
    // Both markers are brought into one local space, so screen scaling drops out; fabs makes their
    // order irrelevant.
    const engine::Matrix to_local = space->Rect().WorldMatrix().Inverse();
    const float a = to_local.TransformPoint(start->Rect().WorldPosition()).y;
    const float b = to_local.TransformPoint(limit->Rect().WorldPosition()).y;
    return std::fabs(a - b);
}
