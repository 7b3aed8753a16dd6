#pragma once
// Device-fact setters for tests whose translation unit includes UI headers
// (engine/device and engine/render both name a PixelRect).
void SetVirtualScreen(int width, int height);
void SetSimulatedNotch(int top_pixels);
