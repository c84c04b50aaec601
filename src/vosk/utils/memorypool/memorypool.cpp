#include "vosk/utils/memorypool/memorypool.h"

#include "vosk/tasks/log.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace vosk::memorypool_detail {

void LogDump(std::size_t blockCount, long usedCount)
{
    CLog::GetSingleton()->Debug() << "CMemoryPool Dump: " << blockCount << " / " << usedCount << std::endl;
}

void LogBadRelease()
{
    *CLog::GetSingleton() << "[ERROR] CMemoryPool: released memory that is not an object in use" << std::endl;
}

void MarkFree(void* memory, std::size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(memory, bytes);
#else
    (void)memory;
    (void)bytes;
#endif
}

void MarkInUse(void* memory, std::size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
#else
    (void)memory;
    (void)bytes;
#endif
}

}  // namespace vosk::memorypool_detail
