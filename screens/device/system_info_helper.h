#pragma once
// Device facts and start-up tables the rest of the game reads.
//
// SystemInfoHelper classes the device by memory: more than 3072 MB is
// high-end (the app-open ad adapter and the foundation's extra effect exist
// only there); it starts true and StartInitialized can only clear it. It also
// shows only the top scenes of the default stack while a full page covers
// the play screen, and shows them all again afterwards.
//
// The scene stack is reached through SceneStackView so this file does not
// pin the scene manager's shape; start-up hands in the default stack's view.
// Without one, UpdateBackground and RevertBackground do nothing.
//
// Main thread only.

#include <memory>

class SceneStackView {
public:
    virtual ~SceneStackView() = default;
    virtual int SceneCount() const = 0;
    // index 0 is the top scene.
    virtual void UpdateVisable(int index_from_top, bool visible) = 0;
    // Marks every text of the scene for redraw.
    virtual void RefreshTexts(int index_from_top) = 0;
};

class SystemInfoHelper {
public:
    static constexpr int kHighEndAboveMB = 3072;

    // Reads the machine's memory (engine::Device::SystemMemoryMB).
    static void StartInitialized();
    // The same with a given memory size; 0 (unknown) counts as not high-end.
    static void StartInitialized(int memory_mb);
    static bool IsHighEquipment();

    // The top `number` scenes of the default stack visible, all below hidden.
    static void UpdateBackground(int number);
    // Every scene visible again, their texts redrawn.
    static void RevertBackground();

    static void SetDefaultStack(std::shared_ptr<SceneStackView> stack);
    static void ResetForTests();  // high-end again, no stack
};
