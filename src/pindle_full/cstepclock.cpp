/*
 * Advances a manual clock, comparing before adding so it never wraps.
 */
#include "pindle_full/cstepclock.h"

namespace pindle {

CStepClock::CStepClock() : vosk::CTimer(CRootTag()) {}

void CStepClock::Advance(std::uint32_t ms) { now = ms > UINT32_MAX - now ? UINT32_MAX : now + ms; }

}  // namespace pindle
