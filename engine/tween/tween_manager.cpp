#include "engine/tween/tween_manager.h"

namespace engine {

void TweenManager::Update(float scaled_delta, float unscaled_delta) {
    (void)scaled_delta;
    (void)unscaled_delta;
}

}  // namespace engine
