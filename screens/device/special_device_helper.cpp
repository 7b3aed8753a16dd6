/*
 * Compares the device model with a list of name fragments and keeps the model and the result in
 * one function-local state, which the two getters read. The Load without arguments gathers the
 * inputs and the other Load decides, so a model and a table can also be handed in directly. Until
 * one of them has run, the model is empty and the flag is false.
 */
#include "screens/device/special_device_helper.h"

#include "engine/assets/asset.h"
#include "engine/base/log.h"
#include "engine/base/strings.h"
#include "engine/device/device.h"
#include "framework/assets/loader_helper.h"

namespace {

struct SpecialDeviceState {
    std::string model;
    bool special = false;
};

SpecialDeviceState& State() {
    static SpecialDeviceState state;
    return state;
}

}  // namespace

engine::Routine SpecialDeviceHelper::StartInitialized() {
    co_await engine::NextFrame();
    Load();
}

void SpecialDeviceHelper::Load() {
    auto asset = Halcyra::Helpers::LoaderHelper::GetAsset<engine::TextAsset>(kTableName);
    std::string text;
    if (asset) text = std::string(asset->Text());
    // The null pointer, not an empty text, selects the built-in list: an asset that exists but is
    // empty gives no fragments, so no model is special.
    Load(engine::Device::Model(), asset ? &text : nullptr);
}

void SpecialDeviceHelper::Load(std::string model, const std::string* table_text) {
    std::vector<std::string> list;
    if (table_text != nullptr) {
        for (std::string& line : engine::Split(*table_text, '\n')) {
            if (!line.empty()) list.push_back(std::move(line));
        }
    } else {
        list = BuiltInList();
    }
    bool special = false;
    for (const std::string& fragment : list) {
        if (model.find(fragment) != std::string::npos) special = true;
    }
    // The model is moved from only after the search above; the log line below therefore reads the
    // stored copy.
    State().model = std::move(model);
    State().special = special;
    if (special) engine::Log::Info("Special device: " + State().model);
}

const std::string& SpecialDeviceHelper::string_deviceModel() {
    return State().model;
}

bool SpecialDeviceHelper::special_device() {
    return State().special;
}
