#pragma once
// The UI side of resizing the headless virtual screen, in a file of its own
// so the device-facing code needs no UI headers.
namespace layout_detail {
void ResizeUiScreen(int width, int height);
}
