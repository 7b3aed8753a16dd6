#pragma once
// Inset components: placed on template objects, each moves or grows its
// object once, when created, by an inset converted into the object's own
// units (so a canvas scaled to a small window still clears a full banner).
//
//   component                  inset                 change
//   BannerPositionPanenl       banner height         anchored y + d
//   BannerHalfPositionPanenl   banner height         anchored y + d / 2
//   BannerSizePannel           banner height         height + d
//   BannerOffsetSizePannel     banner height         bottom offset + d
//   BottomPositionPannel       safe-area bottom      anchored y + d
//   BottomSizePannel           safe-area bottom      height + d
//   SafeAreaPositionPannel     top inset             anchored y - d
//   SafeAreaSizePannel         top inset             height + d
//   SafeAreaOffsetSizePannel   top inset             top offset - d
//   ModePannel                 -                     anchored y + 30, except in
//                                                    monthly and tutorial games
//
// Acting once is deliberate: a screen is rebuilt from its template when the
// orientation family changes, so its insets are taken afresh then.
#include "engine/core/component.h"
#include "engine/core/object.h"

// The screen distance from (0, 0) to (0, pixels), in the object's own units.
float ScreenDistanceInRect(engine::Object* object, float pixels);

class InsetPanel : public engine::Component {
protected:
    void Awake() override;
    virtual void Apply(engine::RectTransform& rect) = 0;
};

#define VELMORA_INSET_PANEL(Name)                         \
    class Name : public InsetPanel {                      \
    protected:                                            \
        void Apply(engine::RectTransform& rect) override; \
    }

VELMORA_INSET_PANEL(BannerPositionPanenl);
VELMORA_INSET_PANEL(BannerHalfPositionPanenl);
VELMORA_INSET_PANEL(BannerSizePannel);
VELMORA_INSET_PANEL(BannerOffsetSizePannel);
VELMORA_INSET_PANEL(BottomPositionPannel);
VELMORA_INSET_PANEL(BottomSizePannel);
VELMORA_INSET_PANEL(SafeAreaPositionPannel);
VELMORA_INSET_PANEL(SafeAreaSizePannel);
VELMORA_INSET_PANEL(SafeAreaOffsetSizePannel);
VELMORA_INSET_PANEL(ModePannel);

#undef VELMORA_INSET_PANEL
