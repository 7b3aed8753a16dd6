/*
 * Passes plain pixel counts to the headless device, so callers need no engine types.
 */
#include "device_setup.h"

#include "engine/device/device.h"

void SetVirtualScreen(int width, int height) {
    engine::Device::SetHeadlessWindowSize({width, height});
}

void SetSimulatedNotch(int top_pixels) {
    engine::Device::SetSimulatedInsets({0, 0, 0, top_pixels});
}
