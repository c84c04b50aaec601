#pragma once
// The process-wide time source. All engine time is whole milliseconds read through
// vosk::GetGlobalTime, never from the platform clock directly, so that input playback can
// replace the source (assign another object to vosk::globalTimeSource) and every timer
// follows it. Before main the source is SDL's millisecond tick counter; SDL is initialised
// (without its crash handler) before the first reading, since its counter starts there.
// Main thread only.

#include <cstdint>

#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {

class IGlobalTimerImpl
{
public:
    virtual ~IGlobalTimerImpl() = default;
    virtual std::uint32_t GetTicks() = 0;
};

// SDL's millisecond tick counter.
class CGlobalTimerImplTimeH : public IGlobalTimerImpl
{
public:
    std::uint32_t GetTicks() override;
};

extern CSmartPtr<IGlobalTimerImpl> globalTimeSource;

// GetTicks of the current source, 0 when none is set.
std::uint32_t GetGlobalTime();

}  // namespace vosk
