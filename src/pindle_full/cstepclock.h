#pragma once
// pindle::CStepClock: a millisecond clock that moves only when its owner advances it. The
// gameplay advances it by the length of every fixed step, so time gates measured on it (the
// ball-kick bar, the double click) see the same time at the same step in play and in a
// replay, however the steps fall into frames. It is a vosk::CTimer, so timers can be measured
// against it; its own pause and reset do not apply (it shows what was advanced).
// Main thread only.

#include <cstdint>

#include "vosk/utils/timer/timer.h"

namespace pindle {

class CStepClock : public vosk::CTimer
{
public:
    CStepClock();

    // Adds ms to the time shown (saturating at the top of the range).
    void Advance(std::uint32_t ms);
    std::uint32_t GetTime() const override { return now; }

private:
    std::uint32_t now = 0;
};

}  // namespace pindle
