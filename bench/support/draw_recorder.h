#pragma once
// The device's drawing calls as the program makes them: the link of a benchmark that asks for
// it (pindle_bench_record_draws in bench/CMakeLists.txt) puts this unit's wrappers in front of
// CDevice::DrawPrimitive and CDevice::DrawLinePixels. Every call is counted, and kept while
// recording; the replay of support/bench_support.h then goes past the wrappers, straight to
// the device.

#include <vector>

#include "support/bench_support.h"

namespace bench {

struct SDrawRecorder
{
    bool recording = false;
    bool holdTextures = false;  // a kept draw holds a reference on its texture until Clear
    long primitives = 0;        // calls, recorded or not
    long lines = 0;
    std::vector<SDraw> draws;

    // Drops the kept draws, releasing the textures they hold; their vertex and pixel buffers
    // are kept for the next frame's draws, which mostly have the same sizes.
    void Clear();
    // A draw to fill, its buffers taken from those kept when there are any.
    SDraw& NewDraw();

private:
    std::vector<std::vector<platform::gfx::SVertex>> spareVertices;
    std::vector<std::vector<platform::gfx::raster::SLinePixel>> sparePixels;
};
extern SDrawRecorder recorder;

}  // namespace bench
