#pragma once
// Engine-wide switches and the screen surface of the graphics subsystem.
//
// The screen surface is the surface the sprite tree draws into each frame; sprites and
// screen layers compare against it. It is the shared null surface until the graphics task
// sets its own, and none after the task stops.
// The sprites' background switch: when on, sprites keep a background buffer of their
// image (off at start; the graphics task sets it off again).
// The drawing helpers' dirty switch: set when a helper is made or a whole buffer becomes
// dirty; the graphics task reads and clears it around each frame.
// Main thread only.

namespace vosk {

class IPixel;

IPixel* GetScreenSurface();
void SetScreenSurface(IPixel* screen);

extern bool g_SpriteBackgrounds;
void SetSpriteBackgroundUsage(bool on);

extern bool g_DrawingHelpersDirty;

}  // namespace vosk
