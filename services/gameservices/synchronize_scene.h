#pragma once
// SynchronizeScene: the cloud-conflict popup. The cloud copy's panel shows
// its date and counts, this device's panel its counts; each panel's
// "sure_button" picks that record.
//
// Picking closes this popup (never whatever else is on top), then:
//   cloud:  the record becomes the cloud copy (GameData::LoadGameData), the
//           short restart runs, then the end action;
//   device: the end action.
// Closing without a pick (a navigation of the front stack) counts as keeping
// this device's record: OnClosedWithoutChoice runs instead of the end action.

#include <functional>

#include "cardtable/records/game_data.h"
#include "framework/scenes/base_scene.h"

class SynchronizeScene : public Halcyra::ScenesManager::BaseScene {
public:
    static constexpr const char* kTemplate = "synchronize_scene";

    void StartSynchronize(const GameData& server_data, const GameData& local_data,
                          std::function<void()> call_back);
    // Runs once when the popup closes without either button.
    std::function<void()> OnClosedWithoutChoice;
    // Picks as the buttons do (the buttons call these).
    void ChooseCloud();
    void ChooseDevice();
    bool Chosen() const { return chosen_; }

    // "{0}: {1}" with the localized name and the number.
    static std::string CountLabel(std::string_view key, std::int64_t count);
    // Games won summed over every suit count, in 64 bits (a record's counts
    // are outside input).
    static std::int64_t WinCount(const GameData& data);

protected:
    void Awake() override;

private:
    bool Pick();
    void CloseSelf();

    GameData server_data_;
    std::function<void()> call_back_;
    bool chosen_ = false;
    bool listening_ = false;
};
