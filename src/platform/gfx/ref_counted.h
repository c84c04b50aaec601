#pragma once
// Base of the device's shared objects: a reference count that starts at 1 with the
// creator's reference. Release returns the count that remains and deletes the object at 0.
// Main thread only.

#include <cstdint>

namespace platform {
namespace gfx {

class CRefCounted
{
public:
    CRefCounted() = default;
    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;

    uint32_t AddRef() { return ++m_refs; }
    uint32_t Release()
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    uint32_t RefCount() const { return m_refs; }

protected:
    virtual ~CRefCounted() = default;

private:
    uint32_t m_refs = 1;
};

}  // namespace gfx
}  // namespace platform
