/*
 * Keeps one random generator, created on the first call and handed out by reference.
 */
#include "framework/extensions/normal_extensions.h"

namespace Halcyra::Extensions::NormalExtensions {

engine::Random& SharedRandom() {
    static engine::Random random = engine::Random::FromEntropy();
    return random;
}

}  // namespace Halcyra::Extensions::NormalExtensions
