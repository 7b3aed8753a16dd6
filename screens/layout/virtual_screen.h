#pragma once
// The UI side of resizing the headless virtual screen, in a file of its own
// because the UI headers and the device facts cannot share a translation
// unit (both name a PixelRect).
namespace layout_detail {
void ResizeUiScreen(int width, int height);
}
