#pragma once
// Helpers of the engine graphics tests: a device set up the way the graphics task sets it
// up (1024 x 768, fixed states, in the global record, the Direct3D factory installed and a
// screen surface), a recorded log, a scratch folder with PNG files made on the spot, and a
// zooming camera.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/gfx_system.h"
#include "platform/gfx/sprite_batch.h"
#include "platform/gfx/texture.h"
#include "platform/png/png_codec.h"
#include "vosk/gfx/camera.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/gfxfactoryd3d.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/pixeld3d.h"
#include "vosk/gfx/pixelscreend3d.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/gfx/texturemanager.h"
#include "vosk/tasks/log_test_support.h"

namespace gfxengine {

using vosk::CPixelColor;
using vosk::CRect;
using vosk::IPixel;

// Lines of the recorded log with the given level, without their line feeds.
inline std::vector<std::string> LinesOf(const logtest::CRecordedLog& log, int level)
{
    std::vector<std::string> out;
    for (const auto& line : log.listener.lines)
        if (line.second == level)
            out.push_back(line.first.substr(0, line.first.size() - 1));
    return out;
}

inline std::vector<std::string> AllLines(const logtest::CRecordedLog& log)
{
    std::vector<std::string> out;
    for (const auto& line : log.listener.lines)
        if (line.second >= vosk::LOG_DEBUG)
            out.push_back(line.first.substr(0, line.first.size() - 1));
    return out;
}

inline int CountLines(const logtest::CRecordedLog& log, const std::string& text)
{
    const std::vector<std::string> lines = AllLines(log);
    return int(std::count(lines.begin(), lines.end(), text));
}

// A scratch folder for image files.
class CImageFolder
{
public:
    CImageFolder()
    {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("vosk_gfx_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(path);
    }
    ~CImageFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }

    // A PNG whose pixel (x, y) is rgba(x, y) as 0xAARRGGBB.
    std::string Png(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& rgba) const
    {
        platform::png::SImage image;
        image.width = w;
        image.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = rgba(x, y);
                image.rgba.insert(image.rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
            }
        const std::string file = File(name);
        EXPECT_EQ(platform::png::EncodeToFile(file, image, platform::png::SEncodeOptions()), 0u);
        return file;
    }

    std::filesystem::path path;
};

// The graphics task's set-up without the task: device, fixed states, factory, screen.
class CGfxRig
{
public:
    CGfxRig()
    {
        system = platform::gfx::CGfxSystem::Create();
        platform::gfx::SPresentParams params;
        params.backBufferWidth = 1024;
        params.backBufferHeight = 768;
        EXPECT_EQ(system->CreateDevice(params, &device), platform::gfx::EResult::Ok);
        ApplyFixedStates();
        platform::gfx::CSpriteBatch::Create(device, &sprites);
        info()->device = device;
        info()->useSpriteDevice = false;
        Gfx::SetGfxFactory(new vosk::CGfxFactoryD3D);
        screen = new vosk::CPixelScreenD3D;
        screen->SetDevice(device, sprites);
        vosk::SetScreenSurface(screen);
    }

    ~CGfxRig()
    {
        vosk::SetCamera(nullptr);
        // As the graphics task stops: sprites waiting for their kill timers go, and sprites and
        // fonts that outlive the rig give their pictures back while the factory can free them.
        vosk::ReleaseSpritesAwaitingKill();
        vosk::CSprite::ReleaseImagesOfAllSprites();
        vosk::CFont::ReleaseImagesOfAllFonts();
        vosk::SetScreenSurface(nullptr);
        delete screen;
        Gfx::DeleteGfxFactory();
        vosk::D3D_DestroyTextureManager();
        vosk::D3D_ReleaseAllTextures();
        info()->device = nullptr;
        info()->useSpriteDevice = true;
        vosk::impl::CGlobalD3D::GetSingleton()->GetPolygonQueue()->polygons.clear();
        sprites->Release();
        device->Release();
        system->Release();
    }

    static vosk::impl::CD3DDeviceInfo* info() { return vosk::impl::CGlobalD3D::GetSingleton()->GetDeviceInfo(); }

    void ApplyFixedStates()
    {
        using namespace platform::gfx;
        for (ETransform t : {ETransform::World, ETransform::View, ETransform::Projection})
            device->SetTransform(t, SMatrix::Identity());
        device->SetRenderFlag(ERenderFlag::Dither, true);
        device->SetRenderFlag(ERenderFlag::DepthTest, false);
        device->SetRenderFlag(ERenderFlag::Lighting, false);
        device->SetCullMode(ECull::Off);
        device->SetSamplerFilter(0, EFilter::Point, EFilter::Point, EFilter::Off);
        device->SetSamplerAddress(0, EAddress::Clamp, EAddress::Clamp);
    }

    // A device loss and the graphics task's recovery: textures released, device reset,
    // textures made again.
    void LoseAndReset()
    {
        device->SimulateLoss();
        device->SimulateRestore();
        vosk::D3D_ReleaseAllTextures();
        platform::gfx::SPresentParams params;
        params.backBufferWidth = 1024;
        params.backBufferHeight = 768;
        EXPECT_EQ(device->Reset(params), platform::gfx::EResult::Ok);
        ApplyFixedStates();
        screen->SetDevice(device, sprites);
        vosk::D3D_RecreateAllTextures();
    }

    // The back buffer as 0xAARRGGBB words.
    std::vector<uint32_t> ReadBack()
    {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        device->ReadBackBuffer(pixels, w, h);
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * 1024 + size_t(x)]; }

    // The texels of a texture surface as 0xAARRGGBB words, read straight from its texture.
    static std::vector<uint32_t> Texels(IPixel* surface)
    {
        auto* d3d = dynamic_cast<vosk::CPixelD3D*>(surface);
        platform::gfx::CTexture* t = d3d && d3d->GetTexture() ? d3d->GetTexture()->texture : nullptr;
        if (!t)
            return {};
        platform::gfx::SLockedRect locked;
        EXPECT_EQ(t->LockRect(0, locked, nullptr, platform::gfx::kLockReadOnly), platform::gfx::EResult::Ok);
        std::vector<uint32_t> out;
        for (int y = 0; y < t->Height(); ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(locked.bits) + y * locked.pitch);
            out.insert(out.end(), row, row + t->Width());
        }
        t->UnlockRect(0);
        return out;
    }

    // Writes texels straight into a surface's texture.
    static void Fill(IPixel* surface, const std::function<uint32_t(int, int)>& texel)
    {
        auto* d3d = dynamic_cast<vosk::CPixelD3D*>(surface);
        ASSERT_TRUE(d3d && d3d->GetTexture() && d3d->GetTexture()->texture);
        platform::gfx::CTexture* t = d3d->GetTexture()->texture;
        platform::gfx::SLockedRect locked;
        ASSERT_EQ(t->LockRect(0, locked, nullptr, platform::gfx::kLockNone), platform::gfx::EResult::Ok);
        for (int y = 0; y < t->Height(); ++y)
            for (int x = 0; x < t->Width(); ++x)
                reinterpret_cast<uint32_t*>(static_cast<char*>(locked.bits) + y * locked.pitch)[x] = texel(x, y);
        t->UnlockRect(0);
    }

    // One frame around the blits.
    void Frame(const std::function<void()>& blits)
    {
        blits();
        screen->EndFrame();
    }

    platform::gfx::CGfxSystem* system = nullptr;
    platform::gfx::CDevice* device = nullptr;
    platform::gfx::CSpriteBatch* sprites = nullptr;
    vosk::CPixelScreenD3D* screen = nullptr;
};

// Zooms about the origin and then moves.
class CZoomCamera : public vosk::ICamera
{
public:
    CZoomCamera(float zoom, float dx, float dy) : zoom(zoom), dx(dx), dy(dy) {}
    bool IsIdentity() override { return false; }
    vosk::CTransformedRect TransformRect(const CRect<float>& r, float angle) override
    {
        vosk::CTransformedRect out;
        out.x = r.x * zoom + dx;
        out.y = r.y * zoom + dy;
        out.w = r.w * zoom;
        out.h = r.h * zoom;
        out.angle = angle;
        out.flag = 1;
        return out;
    }

    float zoom, dx, dy;
};

inline int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xff); }

}  // namespace gfxengine
