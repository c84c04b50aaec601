#pragma once
// Tuning constants, hard limits and sentinels of the physics engine, the heap hooks every
// non-pooled allocation goes through, and the process-wide pair-overflow flag.
// Units are metres, kilograms, seconds and radians. Nothing here is thread-safe: the flag
// is written on the main thread only.

#include <cfloat>
#include <cstddef>
#include <cstdint>

const float b2_pi = 3.14159265359f;

// Linear position tolerance of the contact solver, the joints and the impact-time computation.
const float b2_linearSlop = 0.005f;
// Angular position tolerance of the joints (2 degrees).
const float b2_angularSlop = 2.0f / 180.0f * b2_pi;
// Closing speed above which restitution acts.
const float b2_velocityThreshold = 1.0f;
// Largest position corrections per iteration.
const float b2_maxLinearCorrection = 0.2f;
const float b2_maxAngularCorrection = 8.0f / 180.0f * b2_pi;
// Island sleeping: seconds below both tolerances before an island sleeps.
const float b2_timeToSleep = 0.5f;
const float b2_linearSleepTolerance = 0.01f;
// Deliberately 2/180 radians per second (not 2 degrees).
const float b2_angularSleepTolerance = 2.0f / 180.0f;
// Shapes are shrunk by this much to their cores for distance and support queries.
const float b2_toiSlop = 8.0f * b2_linearSlop;

const int32_t b2_maxPolyVertices = 8;
const int32_t b2_maxShapesPerBody = 64;
const int32_t b2_maxProxies = 512;
const int32_t b2_maxPairs = 8 * b2_maxProxies;
const int32_t b2_maxManifoldPoints = 2;

const uint16_t b2_nullProxy = 0xFFFF;
const uint16_t b2_nullPair = 0xFFFF;
const uint8_t b2_nullFeature = 255;

// General heap; every physics allocation that is neither a block nor a stack allocation.
void* b2Alloc(std::size_t size);
// Memory that starts on a cache line (64 bytes), for size a multiple of 64; freed by b2Free.
void* b2AllocLines(std::size_t size);
void b2Free(void* mem);

// Set when the pair table is full; cleared by constructing a world. While set, worlds do not step.
bool b2GetPairOverflow();
void b2SetPairOverflow(bool overflow);
