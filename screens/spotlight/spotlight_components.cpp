/*
 * Ties the spotlight overlay's component types to the names and property keys that templates use.
 * Only the image has keys; the two tutorial behaviours are registered with an empty property list.
 */
#include "screens/spotlight/spotlight_components.h"

#include "engine/templates/component_registry.h"
#include "screens/spotlight/circle_tutorial.h"
#include "screens/spotlight/rectangle_tutorial.h"
#include "screens/spotlight/spotlight_image.h"

void RegisterSpotlightComponents(engine::ComponentRegistry& registry) {
    namespace props = engine::props;
    // The colour goes through SetColor rather than straight into the field. raycast_target is
    // inherited, so its member pointer has the base class's type and needs the cast.
    registry.Register<SpotlightImage>(
        "SpotlightImage",
        {{"color", props::Field(&engine::Graphic::SetColor,
                                [](const engine::Graphic& g) { return g.color; })},
         {"raycast_target", props::Field<SpotlightImage>(static_cast<bool SpotlightImage::*>(
                                &SpotlightImage::raycast_target))},
         {"shape",
          props::Enum(&SpotlightImage::shape, {{"Circle", SpotlightShape::Circle},
                                               {"Rectangle", SpotlightShape::Rectangle}})}});
    registry.Register<CircleTutorial>("CircleTutorial", {});
    registry.Register<RectangleTutorial>("RectangleTutorial", {});
}
