/*
 * Hands out batches that track only whether they are between Begin and End, and report each call
 * out of that order through Fail without changing state.
 */
#include "platform/gfx/sprite_batch.h"

#include "platform/gfx/device.h"
#include "platform/gfx/gfx_error.h"

namespace platform {
namespace gfx {

EResult CSpriteBatch::Create(CDevice* device, CSpriteBatch** out)
{
    // On failure *out is left untouched; on success the caller owns the one reference the count
    // starts with.
    if (!device || !out)
        return Fail(EResult::InvalidCall, "sprite batch needs a device and a result pointer");
    *out = new CSpriteBatch(device);
    return EResult::Ok;
}

CSpriteBatch::CSpriteBatch(CDevice* device) : m_device(device) { m_device->AddRef(); }

CSpriteBatch::~CSpriteBatch() { m_device->Release(); }

EResult CSpriteBatch::Begin()
{
    if (m_begun)
        return Fail(EResult::InvalidCall, "sprite batch Begin twice");
    m_begun = true;
    return EResult::Ok;
}

EResult CSpriteBatch::End()
{
    if (!m_begun)
        return Fail(EResult::InvalidCall, "sprite batch End without Begin");
    m_begun = false;
    return EResult::Ok;
}

}  // namespace gfx
}  // namespace platform
