/*
 * Keeps the screen surface and two drawing switches as process-wide variables.
 */
#include "vosk/gfx/gfxglobals.h"

#include "vosk/gfx/pixel.h"

namespace vosk {

namespace {
bool screenSet = false;
IPixel* screen = nullptr;
}  // namespace

bool g_SpriteBackgrounds = false;
bool g_DrawingHelpersDirty = false;

// The flag separates a screen never set from one set to nullptr, which is returned as nullptr.
IPixel* GetScreenSurface() { return screenSet ? screen : CPixelNull::GetInstance(); }

void SetScreenSurface(IPixel* surface)
{
    screen = surface;
    screenSet = true;
}

void SetSpriteBackgroundUsage(bool on) { g_SpriteBackgrounds = on; }

}  // namespace vosk
