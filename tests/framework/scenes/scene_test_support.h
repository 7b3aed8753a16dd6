/*
 * Gives every scene test a fresh headless engine and lets it advance time by hand. SetUp resets
 * shared engine state, registers components and sets the template source before it creates the app
 * and attaches the UI runtime. Tests then open scenes, step frames with Run and collect scene
 * states with Record. TearDown releases the runtime and the app before it removes the template
 * source and resets the shared state again.
 */
#pragma once
// A headless app with the UI runtime, the framework components registered
// and templates read from a fixtures folder (this folder's unless a test
// names its own).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/input.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_runtime.h"
#include "framework/scenes/base_scene.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_components.h"
#include "framework/ui/template_instancer.h"

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameClock::Get().Reset();
        engine::TweenManager::Reset();
        engine::Input::Reset();
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        // The registry is global and outlives a test, so the engine's components are registered
        // only if they are not there yet.
        if (!engine::ComponentRegistry::Global().Has("Canvas")) {
            engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
        }
        Halcyra::ScenesManager::RegisterSceneComponents();
        // The folder is copied into the callback, so loading a template does not need the fixture
        // object.
        Halcyra::UI::TemplateInstancer::SetSource(
            [folder = FixtureFolder()](std::string_view name, std::string& text) {
                // Keeps only the last part of the name: "a/b/page.prefab" becomes "page". Without
                // a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
                std::string base(name.substr(name.rfind('/') + 1));
                if (base.size() > 7 && base.ends_with(".prefab")) base.resize(base.size() - 7);
                std::ifstream in(folder + base + ".prefab");
                // Returning false is how a missing template is reported.
                if (!in) return false;
                std::stringstream buffer;
                buffer << in.rdbuf();
                text = buffer.str();
                return true;
            });
        engine::AppOptions options;
        options.headless = true;
        options.logical_width = 540;
        options.logical_height = 960;
        app_ = std::make_unique<engine::App>(options);
        ui_ = engine::UiRuntime::Attach(*app_);
    }
    void TearDown() override {
        // The runtime was attached to the app, so it goes first.
        ui_.reset();
        app_.reset();
        Halcyra::UI::TemplateInstancer::SetSource(nullptr);
        engine::TweenManager::Reset();
        engine::Input::Reset();
    }
    // Called from SetUp rather than a constructor, so an override in a derived fixture takes
    // effect.
    virtual std::string FixtureFolder() const {
        return std::string(VELMORA_SOURCE_DIR) + "/tests/framework/scenes/fixtures/";
    }
    // Frames of `delta` seconds until `seconds` have passed.
    void Run(float seconds, float delta = 0.01f) {
        // The small slack absorbs float rounding: 0.05 s at 0.01 s gives five frames, not six.
        for (float t = 0; t < seconds - 1e-4f; t += delta) app_->RunFrame(delta);
    }
    // Records "<state>" for every state a scene raises.
    void Record(Halcyra::ScenesManager::BaseScene* scene, std::vector<std::string>& log,
                const std::string& prefix = "") {
        // The log is held by reference and must outlive the scene's events; the prefix is copied.
        scene->AddListener(
            [&log, prefix](const std::string& state, Halcyra::ScenesManager::BaseScene*) {
                log.push_back(prefix + state);
            });
    }

    std::unique_ptr<engine::App> app_;
    std::unique_ptr<engine::UiRuntime> ui_;
};
