#include "platform/gfx/raster/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace gfx {
namespace raster {

struct CWorkerPool::Impl
{
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake, done;
    const std::function<void(int)>* job = nullptr;
    uint64_t generation = 0;
    int pending = 0;
    bool quit = false;

    void Loop(int index)
    {
        uint64_t seen = 0;
        for (;;) {
            const std::function<void(int)>* current;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return quit || generation != seen; });
                if (quit)
                    return;
                seen = generation;
                current = job;
            }
            (*current)(index);
            bool last;
            {
                std::lock_guard<std::mutex> lock(mutex);
                last = --pending == 0;
            }
            // Woken after the unlock: a caller woken while the mutex is still held would
            // only block on it again, and wait for this thread to be scheduled to let go.
            if (last)
                done.notify_one();
        }
    }
};

CWorkerPool::CWorkerPool(int size) : m_impl(new Impl)
{
    for (int i = 1; i < std::max(size, 1); ++i)
        m_impl->threads.emplace_back([this, i] { m_impl->Loop(i); });
}

CWorkerPool::~CWorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->quit = true;
    }
    m_impl->wake.notify_all();
    for (std::thread& t : m_impl->threads)
        t.join();
}

int CWorkerPool::Size() const { return int(m_impl->threads.size()) + 1; }

void CWorkerPool::Run(const std::function<void(int)>& job)
{
    if (m_impl->threads.empty()) {
        job(0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->job = &job;
        m_impl->pending = int(m_impl->threads.size());
        ++m_impl->generation;
    }
    m_impl->wake.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    m_impl->done.wait(lock, [&] { return m_impl->pending == 0; });
    m_impl->job = nullptr;
}

int DefaultRasterThreads()
{
    if (const char* env = std::getenv("PINDLE_GFX_THREADS")) {
        const int n = std::atoi(env);
        if (n >= 1 && n <= 16)
            return n;
    }
    // The processors this process may run on, not all the machine has: a process kept to one
    // processor would only take turns between its drawing threads there.
    cpu_set_t allowed;
    const int usable = ::sched_getaffinity(0, sizeof(allowed), &allowed) == 0
                           ? CPU_COUNT(&allowed)
                           : static_cast<int>(std::thread::hardware_concurrency());
    return std::min(std::max(usable, 1), 4);
}

}  // namespace raster
}  // namespace gfx
}  // namespace platform
