#include "framework/dialogs/loading_scene.h"

#include <memory>

#include "engine/base/log.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "framework/extensions/tween_shortcuts.h"

namespace {

// The bar's width by handle: a destroyed bar reads 0 and ignores writes, so
// a tween over it can never touch a dead object.
engine::Tween BarWidthTo(engine::Object* bar, float width, float duration) {
    engine::Handle<engine::Object> handle = bar->GetHandle();
    return engine::Tween::To<engine::Vec2>(
               [handle] {
                   engine::Object* o = handle.Get();
                   return o ? o->Rect().size_delta : engine::Vec2{};
               },
               [handle](const engine::Vec2& size) {
                   if (engine::Object* o = handle.Get()) o->Rect().SetSizeDelta(size);
               },
               engine::Vec2{width, LoadingScene::kBarHeight}, duration)
        .SetEase(engine::Ease::Linear);
}

}  // namespace

engine::Object* LoadingScene::Progress() const {
    return GetObject() ? GetObject()->Find(kProgress) : nullptr;
}

engine::Object* LoadingScene::AdPanel() const {
    return GetObject() ? GetObject()->Find(kAdPanel) : nullptr;
}

void LoadingScene::StartBundle() {
    using Halcyra::Extensions::TweenShortcuts::AnchoredTo;
    using Halcyra::Extensions::TweenShortcuts::Axis;
    if (engine::Object* icon = GetObject()->Find(kGameIcon)) {
        const float template_y = icon->Rect().anchored_position.y;
        icon->Rect().SetAnchoredY(kIconStartY);
        AnchoredTo(icon, Axis::Y, template_y, kIconSeconds).SetEase(engine::Ease::OutQuad);
    }
    engine::Object* bar = Progress();
    if (!bar) {
        engine::Log::Warning("LoadingScene: the template has no \"" + std::string(kProgress) +
                             "\"; the loading bar is not shown");
        return;
    }
    bar->Rect().SetSizeDelta({0, kBarHeight});
    engine::Sequence::Create()
        .Append(BarWidthTo(bar, kWaitingWidth, kWaitingSeconds))
        .SetId(string_loading_bundle)
        .SetTarget(GetObject()->GetHandle());
}

void LoadingScene::StartLoading(std::function<void()> action) {
    engine::TweenManager::Kill(string_loading_bundle, false);
    // One run only, whichever way the fill ends.
    auto pending = std::make_shared<std::function<void()>>(std::move(action));
    auto run_once = [pending] {
        std::function<void()> run = std::move(*pending);
        *pending = nullptr;
        if (run) run();
    };
    engine::Object* bar = Progress();
    if (!bar) {
        engine::Log::Warning("LoadingScene: no loading bar to fill; going on at once");
        run_once();
        return;
    }
    // Deliberately not bound to the scene: the action must run even when the
    // screen is taken down during the fill.
    engine::Sequence::Create()
        .Append(BarWidthTo(bar, kFullWidth, kFillSeconds))
        .AppendCallback(run_once);
}
