/*
 * Writes the pool's log lines outside the header's templates, which therefore need no logger
 * include; the pool calls both functions after unlocking.
 */
#include "vosk/utils/memorypool/memorypool.h"

#include "vosk/tasks/log.h"

namespace vosk::memorypool_detail {

void LogDump(std::size_t blockCount, long usedCount)
{
    CLog::GetSingleton()->Debug() << "CMemoryPool Dump: " << blockCount << " / " << usedCount << std::endl;
}

void LogBadRelease()
{
    *CLog::GetSingleton() << "[ERROR] CMemoryPool: released memory that is not an object in use" << std::endl;
}

}  // namespace vosk::memorypool_detail
