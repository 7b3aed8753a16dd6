#pragma once
// TransformExtension::SetGrayTransform: the locked look of a whole subtree.
//
// This engine has no materials: a gray "material" is a name, and naming one
// (non-empty) switches every image below to the desaturated look and every
// gray label to gray; an empty name restores the normal look. Particle
// emitters have no material slot and are left as they are.
#include <string_view>

#include "engine/core/object.h"

namespace Halcyra::Extensions::TransformExtension {

void SetGrayTransform(engine::Object* transform, std::string_view gray_material);

}  // namespace Halcyra::Extensions::TransformExtension
