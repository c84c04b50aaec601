#pragma once
// A fixed set of threads that run one job at a time: Run(job) calls job(i) for every
// index i below Size(), index 0 on the calling thread, and returns when all are done.
// Owned and driven by one thread (the device's); the workers only run the job.

#include <functional>
#include <memory>

namespace platform {
namespace gfx {
namespace raster {

class CWorkerPool
{
public:
    explicit CWorkerPool(int size);
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    int Size() const;
    void Run(const std::function<void(int)>& job);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The number of drawing threads a device uses by default: the count of processors the process
// may run on, at most 4; the environment variable PINDLE_GFX_THREADS (1 to 16) overrides it.
int DefaultRasterThreads();

}  // namespace raster
}  // namespace gfx
}  // namespace platform
