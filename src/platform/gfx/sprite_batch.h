#pragma once
// A sprite batch that is begun, ended and released and draws nothing: the engine keeps
// the object's life cycle but draws its quads itself. Holds a reference on its device.

#include "platform/gfx/gfx_types.h"
#include "platform/gfx/ref_counted.h"

namespace platform {
namespace gfx {

class CDevice;

class CSpriteBatch : public CRefCounted
{
public:
    static EResult Create(CDevice* device, CSpriteBatch** out);
    EResult Begin();  // InvalidCall when already begun
    EResult End();    // InvalidCall when not begun

private:
    explicit CSpriteBatch(CDevice* device);
    ~CSpriteBatch() override;

    CDevice* m_device;
    bool m_begun = false;
};

}  // namespace gfx
}  // namespace platform
