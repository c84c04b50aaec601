#pragma once
// A hand-driven global time source for tests. While an instance lives it replaces
// vosk::globalTimeSource; the previous source is put back when it goes (both through
// vosk::SetGlobalTimeSource, so that long-lived timers go on from the time they show).

#include <cstdint>

#include "vosk/utils/timer/globaltime.h"
#include "vosk/utils/timer/timer.h"

namespace testsupport {

class CFakeClock
{
public:
    explicit CFakeClock(std::uint32_t start = 0)
        : saved(vosk::globalTimeSource), source(new CSource), own(source)
    {
        source->now = start;
        vosk::SetGlobalTimeSource(own);
    }
    ~CFakeClock() { vosk::SetGlobalTimeSource(saved); }
    CFakeClock(const CFakeClock&) = delete;
    CFakeClock& operator=(const CFakeClock&) = delete;

    void Set(std::uint32_t ms) { source->now = ms; }
    void Advance(std::uint32_t ms) { source->now += ms; }
    std::uint32_t Now() const { return source->now; }

private:
    struct CSource : vosk::IGlobalTimerImpl
    {
        std::uint32_t now = 0;
        std::uint32_t GetTicks() override { return now; }
    };

    vosk::CSmartPtr<vosk::IGlobalTimerImpl> saved;
    CSource* source;
    vosk::CSmartPtr<vosk::IGlobalTimerImpl> own;  // keeps source alive if a test drops it
};

}  // namespace testsupport
