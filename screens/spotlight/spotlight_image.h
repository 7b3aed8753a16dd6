#pragma once
// SpotlightImage: the overlay's dimming, painted over its whole rectangle
// except for the hole its material describes.
//
// The renderer has no programmable materials, so the hole is geometry: a
// circle is a ring of triangles from the hole's edge out past the
// rectangle's corners (clipped to the rectangle), a rectangle is the four
// bands around it. The material's values are in the canvas's local units
// and are mapped through the canvas's and the image's screen matrices, so
// the hole lands on the target whatever the canvas scale.
//
// Touches on the image are put to the overlay behaviour on the same object
// (BaseTutorial::IsRaycastLocationValid); without one the image takes them.

#include <memory>

#include "engine/ui/graphic.h"
#include "screens/spotlight/spotlight_material.h"

enum class SpotlightShape {
    Circle,     // "_Center" and "_Silder"
    Rectangle,  // "_Center", "_Width" and "_Height"
};

class SpotlightImage : public engine::Graphic {
public:
    SpotlightImage();

    std::shared_ptr<SpotlightMaterial> material;
    SpotlightShape shape = SpotlightShape::Circle;
    // Segments of the circle's edge; enough that a full-screen hole looks round.
    int circle_segments = 128;

    void Paint(engine::PaintContext& context) override;
    bool HitsLocalPoint(engine::Vec2 local) const override;

    // The hole in this image's local units (for tests): the centre, and the
    // radius (circle) or size (rectangle).
    engine::Vec2 HoleCenterLocal() const;
    engine::Vec2 HoleSizeLocal() const;

private:
    // Canvas local units to this image's local units.
    engine::Matrix CanvasToLocal() const;
    void PaintCircle(engine::PaintContext& context, const engine::Rgba& rgba);
    void PaintRectangle(engine::PaintContext& context, const engine::Rgba& rgba);
};
