/*
 * Gives each start-up test its own app, player record and recorder, and takes the shared state
 * down again. SetUp clears the static helpers before it creates the app and installs the
 * recorder's hooks; the test then drives frames through Frame or RunUntil and reads recorder_.
 */
#pragma once
// A headless app with a fresh player record, an empty popup queue and the
// recording hooks installed; frames advance a manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cardtable/records/game_data.h"
#include "engine/app/app.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "framework/core/block_helper.h"
#include "progression/popups/my_stack_helper.h"
#include "progression/startup/my_game_helper.h"
#include "recording_hooks.h"
#include "shipped_content.h"

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseShippedContent();
        engine::FrameClock::Get().Reset();
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        BlockHelper::ClearForTests();
        MyStackHelper::ResetForTests();
        GameData::ResetForTests();
        GameData::Get() = GameData::NewPlayer();
        app_ = std::make_unique<engine::App>(engine::AppOptions::Headless());
        MyGameHelper::SetHooks(recorder_.Hooks());
    }
    void TearDown() override {
        // The hooks point into recorder_, a member of this fixture, so an empty table replaces
        // them before the app goes and before the recorder is destroyed.
        MyGameHelper::SetHooks(StartupHooks{});
        app_.reset();
        MyStackHelper::ResetForTests();
        BlockHelper::ClearForTests();
        engine::FrameClock::Get().Reset();
    }
    void Frame(float delta = 0.05f) { app_->RunFrame(delta); }
    bool Traced(const std::string& name) const {
        for (const auto& entry : recorder_.trace) {
            if (entry == name) return true;
        }
        return false;
    }
    // Frames until `name` is traced; false after max_frames without it.
    bool RunUntil(const std::string& name, int max_frames = 400) {
        // Checks before each frame, so a name already traced costs no frame. The default limit is
        // 400 × 0.05 s = 20 s of engine time.
        for (int i = 0; i < max_frames && !Traced(name); ++i) Frame();
        return Traced(name);
    }

    Recorder recorder_;
    std::unique_ptr<engine::App> app_;
};
