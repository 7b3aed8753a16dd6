#pragma once
// SpecialDeviceHelper: whether this device's model is on the list of models
// that need special treatment. The list is "special_devices.csv" (one model
// name fragment per non-empty line, taken as it stands: lines are split on
// "\n" only and not trimmed, so the file must use "\n" line ends) when that
// text asset exists, else the built-in list. A model is special when its
// name contains any fragment, case-sensitively. Nothing in the game reads the
// flag yet; it is kept for device-specific workarounds.
//
// Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/routine.h"

class SpecialDeviceHelper {
public:
    static constexpr std::string_view kTableName = "special_devices.csv";

    // Start-up step: one frame, then Load().
    static engine::Routine StartInitialized();
    // Stores the model (engine::Device::Model) and decides the flag.
    static void Load();
    // The same for a given model and table text (nothing: no table asset).
    static void Load(std::string model, const std::string* table_text);

    static std::vector<std::string> BuiltInList() { return {"motorola ellis", "moto g pure"}; }
    static const std::string& string_deviceModel();
    static bool special_device();
};
