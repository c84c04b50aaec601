/*
 * Forwards the physics heap hooks to the C library and holds the one pair-overflow flag that the
 * whole process shares.
 */
#include "vosk/physics/common/b2settings.h"

#include <cstdlib>

namespace {
bool g_pairOverflow = false;
}

void* b2Alloc(std::size_t size)
{
    return std::malloc(size);
}

void* b2AllocLines(std::size_t size)
{
    return std::aligned_alloc(64, size);
}

void b2Free(void* mem)
{
    std::free(mem);
}

bool b2GetPairOverflow()
{
    return g_pairOverflow;
}

void b2SetPairOverflow(bool overflow)
{
    g_pairOverflow = overflow;
}
