#pragma once
// ThemeBundles: what the theme system needs from bundle delivery: whether a
// bundle or a file is on the device, loading a bundle (once), waiting for
// one still on its way, reading a file's bytes, unloading, and fetching the
// missing theme bundles.
//
// The theme system calls only this, so its tests hand in a loader that
// answers when they say; AssetbundleThemeBundles, the default, is bundle
// delivery itself (services/bundles). Routine parameters are taken by value
// (they live in the frame).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/routine.h"

class ThemeBundles {
public:
    using Bytes = std::optional<std::vector<std::uint8_t>>;

    virtual ~ThemeBundles() = default;
    // The bundle is on the device (a downloaded or a shipped copy).
    virtual bool IsAssetbundleAtLocal(std::string_view name) = 0;
    // The file is in the data folder or ships.
    virtual bool IsAtLocal(std::string_view file_name) = 0;
    // Loads the bundle unless it is loaded or absent.
    virtual engine::Routine LoadingBundle(std::string name) = 0;
    // Waits until the bundle is on the device, then loads it.
    virtual engine::Routine LoadingBundleWithAzure(std::string name) = 0;
    // The file's bytes into *bytes; nothing there when it cannot be read.
    virtual engine::Routine LoadingBytes(std::string file_name, std::shared_ptr<Bytes> bytes) = 0;
    virtual void UnloadAssetBundles(std::span<const std::string> names, bool destroy_objects) = 0;
    // Fetches each named bundle the device lacks.
    virtual engine::Routine ReadyAssetBundle(std::vector<std::string> names) = 0;
};

// Bundle delivery as the game runs it: AssetbundleHelper.
class AssetbundleThemeBundles : public ThemeBundles {
public:
    bool IsAssetbundleAtLocal(std::string_view name) override;
    bool IsAtLocal(std::string_view file_name) override;
    engine::Routine LoadingBundle(std::string name) override;
    engine::Routine LoadingBundleWithAzure(std::string name) override;
    engine::Routine LoadingBytes(std::string file_name, std::shared_ptr<Bytes> bytes) override;
    void UnloadAssetBundles(std::span<const std::string> names, bool destroy_objects) override;
    engine::Routine ReadyAssetBundle(std::vector<std::string> names) override;
};
