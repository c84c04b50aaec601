// Fuzzes brush files: the input is read as a brush file (through LoadXmlFile, as the game
// reads them) on the Direct3D graphics back end over the software device, so that the
// images it names load for real. The brush then steps and paints a few segments into a
// texture surface, and is written and read back: the second reading must give the same
// settings and images. Images the inputs can name: "brush_fuzz/round.png" (8 x 8),
// "brush_fuzz/bar.png" (9 x 3) and "brush_fuzz/text.png" (not a picture).

#include <sys/stat.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "xml_fixture.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gfx_system.h"
#include "platform/png/png_codec.h"
#include "vosk/gfx/cbrush.h"
#include "vosk/gfx/gfxfactoryd3d.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/pixeld3d.h"
#include "vosk/gfx/texturemanager.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

void WritePng(const std::string& path, int w, int h)
{
    platform::png::SImage image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.rgba.insert(image.rgba.end(), {255, 255, 255, uint8_t((x * 37 + y * 91) & 0xff)});
    if (platform::png::EncodeToFile(path, image, platform::png::SEncodeOptions()) != 0)
        std::abort();
}

// The device, the Direct3D factory and the images, once per process.
void SetUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzzsupport::QuietLog();
    ::mkdir("brush_fuzz", 0755);
    WritePng("brush_fuzz/round.png", 8, 8);
    WritePng("brush_fuzz/bar.png", 9, 3);
    std::ofstream("brush_fuzz/text.png") << "no picture";

    // Kept for the whole run.
    static platform::gfx::CGfxSystem* system = platform::gfx::CGfxSystem::Create();
    static platform::gfx::CDevice* device = nullptr;
    platform::gfx::SPresentParams params;
    params.backBufferWidth = 1024;
    params.backBufferHeight = 768;
    if (system->CreateDevice(params, &device) != platform::gfx::EResult::Ok)
        std::abort();
    vosk::impl::CGlobalD3D::GetSingleton()->GetDeviceInfo()->device = device;
    Gfx::SetGfxFactory(new vosk::CGfxFactoryD3D);
}

struct CFreeSurface
{
    void operator()(vosk::IPixel* surface) const { Gfx::FreeImage(surface); }
};

void CheckBrush(const vosk::CBrush& brush)
{
    for (const vosk::CBrushImageRef& image : brush.GetImages()) {
        FUZZ_CHECK(!image.IsNull() && image->GetBaseGrid());
        FUZZ_CHECK(image->GetMixer() == vosk::GetBrushMixer(brush.GetType()));
    }
    FUZZ_CHECK(brush.IsEmpty() == (brush.GetCurrentImage() == nullptr));
    for (float number : {brush.GetRepeat(), brush.GetSpacing(), brush.GetAngleJitter(), brush.GetScatterVector().x,
                         brush.GetScatterVector().y})
        FUZZ_CHECK(std::fabs(number) <= vosk::kMaxBrushSegment);
}

vosk::CBrush WrittenAndRead(const vosk::CBrush& brush)
{
    fuzzsupport::CTree written(vosk::XmlConvertFrom(brush, "Brush"));
    FUZZ_CHECK(written);
    vosk::CBrush read;
    vosk::XmlConvertTo(written.get(), read);
    CheckBrush(read);
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetUp();
    static fuzzsupport::CMemoryFile file("pindle_fuzz_brush");
    file.Write(data, size);

    vosk::CBrush brush;
    vosk::LoadXmlFile(brush, file.Path(), "Brush");
    CheckBrush(brush);

    // Step and paint a stroke of a few segments; the stamp positions stay near the stroke.
    vosk::SetRandomSeed(7);
    std::vector<vosk::math::CVector2<float>> points;
    const vosk::math::CVector2<int> stroke[] = {{3, 4}, {40, 9}, {41, 9}, {12, 60}, {-30, -20}};
    for (size_t i = 0; i + 1 < sizeof(stroke) / sizeof(stroke[0]); ++i)
        vosk::GetBrushLinePoints(stroke[i], stroke[i + 1], &brush, points);
    const float reach = 80 + std::fabs(brush.GetScatterVector().x) + std::fabs(brush.GetScatterVector().y);
    for (const auto& p : points)
        FUZZ_CHECK(std::fabs(p.x) <= reach && std::fabs(p.y) <= reach);
    std::unique_ptr<vosk::IPixel, CFreeSurface> target(Gfx::NewBuffer(48, 40));
    for (const auto& p : points) {
        vosk::CBrushImage* image = brush.GetCurrentImage();
        if (!image)
            break;
        image->SetColor(brush.GetColor());
        image->SetPosition(int(p.x), int(p.y));
        image->SetAngle(p.x * 0.1f);
        image->DrawOnSurface(target.get(), -2, 3);
    }
    vosk::D3D_UpdateDrawingHelpers();

    // Written and read back twice: after the first pass (numbers at their written
    // precision) the brush reads back the same.
    const vosk::CBrush settled = WrittenAndRead(brush);
    const vosk::CBrush again = WrittenAndRead(settled);
    FUZZ_CHECK(settled.GetType() == brush.GetType() && again.GetType() == brush.GetType());
    FUZZ_CHECK(settled.GetImages().size() == brush.GetImages().size());
    FUZZ_CHECK(again.GetImages().size() == brush.GetImages().size());
    for (size_t i = 0; i < again.GetImages().size(); ++i)
        FUZZ_CHECK(again.GetImages()[i]->GetBaseGrid()->GetName() == brush.GetImages()[i]->GetBaseGrid()->GetName());
    FUZZ_CHECK(again.GetRepeat() == settled.GetRepeat() && again.GetSpacing() == settled.GetSpacing());
    FUZZ_CHECK(again.GetAngleJitter() == settled.GetAngleJitter());
    FUZZ_CHECK(again.GetScatterVector() == settled.GetScatterVector());
    FUZZ_CHECK(again.GetRotateBasedOnVelocity() == brush.GetRotateBasedOnVelocity());
    FUZZ_CHECK(again.GetSize() == settled.GetSize());
    return 0;
}
