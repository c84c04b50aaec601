#pragma once
// The graphics task's set-up without the task: the software device (1024 x 768) and the
// surface factory, installed while the rig lives, as the graphics task installs them.
// `device` is null when no device could be made.

#include "platform/gfx/device.h"
#include "platform/gfx/gfx_system.h"
#include "vosk/gfx/gfxfactoryd3d.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/pixel.h"
#include "vosk/gfx/texturemanager.h"

namespace bench {

class CDeviceRig
{
public:
    CDeviceRig()
    {
        system = platform::gfx::CGfxSystem::Create();
        platform::gfx::SPresentParams params;
        params.backBufferWidth = 1024;
        params.backBufferHeight = 768;
        if (system->CreateDevice(params, &device) != platform::gfx::EResult::Ok)
            device = nullptr;
        vosk::impl::CGlobalD3D::GetSingleton()->GetDeviceInfo()->device = device;
        Gfx::SetGfxFactory(new vosk::CGfxFactoryD3D);
    }
    ~CDeviceRig()
    {
        Gfx::DeleteGfxFactory();
        vosk::D3D_DestroyTextureManager();
        vosk::impl::CGlobalD3D::GetSingleton()->GetDeviceInfo()->device = nullptr;
        if (device)
            device->Release();
        system->Release();
    }
    CDeviceRig(const CDeviceRig&) = delete;
    CDeviceRig& operator=(const CDeviceRig&) = delete;

    platform::gfx::CGfxSystem* system = nullptr;
    platform::gfx::CDevice* device = nullptr;
};

}  // namespace bench
