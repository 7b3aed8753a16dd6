/*
 * Makes the play screen's component types known to the global registry, so templates can create
 * them by name and set the properties listed with them. The framework's scene and dialog
 * components go in first, then the screen, its popup, the panels, the board, its piles and its
 * services. A repeated call adds none of this screen's own types again.
 */
#include "screens/play/play_components.h"

#include "cardtable/board/collect_stack.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/playaids/auto_hint_system.h"
#include "cardtable/playaids/goal_system.h"
#include "cardtable/playaids/hint_system.h"
#include "cardtable/playaids/resurrection_system.h"
#include "engine/templates/component_registry.h"
#include "framework/dialogs/dialog_components.h"
#include "framework/scenes/scene_components.h"
#include "screens/play/play_scene.h"
#include "screens/play/resurrection_scene.h"
#include "screens/play/visable_pannel.h"

namespace {

// The column's fan height for normal and big cards (board units).
engine::Property SafetyHeight(SafetyConfig NormalStack::*config) {
    // The member pointer picks which config of the column is read and written, so one pair of
    // functions serves both height properties.
    return {
        [config](engine::Component& c, const nlohmann::json& v, engine::TemplateContext&) {
            // Reading into a local first means an unreadable value leaves the column's height as
            // it was.
            float height = 0;
            if (!engine::props::ReadValue(v, height)) return false;
            (dynamic_cast<NormalStack&>(c).*config).height = height;
            return true;
        },
        [config](const engine::Component& c) {
            // A reference cast throws std::bad_cast on another type, so this property may be
            // listed only for NormalStack or a type derived from it.
            return engine::props::WriteValue((dynamic_cast<const NormalStack&>(c).*config).height);
        }};
}

}  // namespace

void RegisterPlayComponents() {
    Halcyra::ScenesManager::RegisterSceneComponents();
    Halcyra::Dialogs::RegisterDialogComponents();
    engine::ComponentRegistry& r = engine::ComponentRegistry::Global();
    // PlayScene stands for the whole list below. The two framework calls above come before this
    // check and so run on every call.
    if (r.Has("PlayScene")) return;
    using engine::props::Field;
    r.Register<PlayScene>("PlayScene", Halcyra::ScenesManager::SceneProperties());
    r.Register<ResurrectionScene>("ResurrectionScene", Halcyra::ScenesManager::SceneProperties());
    r.Register<VisablePannel>("VisablePannel",
                              {{"start_position", Field(&VisablePannel::start_position)},
                               {"visable_position", Field(&VisablePannel::visable_position)},
                               {"disable_position", Field(&VisablePannel::disable_position)},
                               {"game_over_position", Field(&VisablePannel::game_over_position)}});
    r.Register<SolitaireBoard>("SolitaireBoard", {});
    r.Register<HintSystem>("HintSystem", {});
    r.Register<AutoHintSystem>("AutoHintSystem", {});
    r.Register<GoalSystem>("GoalSystem", {});
    r.Register<ResurrectionSystem>("ResurrectionSystem", {});
    r.Register<NormalStack>("NormalStack",
                            {{"safety_normal_height", SafetyHeight(&NormalStack::safety_normal)},
                             {"safety_bigger_height", SafetyHeight(&NormalStack::safety_bigger)}});
    r.Register<CollectStack>("CollectStack", {});
    r.Register<NextStack>("NextStack", {});
}
