// Fuzzes camera-animation files (root "CameraAnimation"): the input is loaded by the camera
// animator as a data file, played on the game camera in uneven steps, and written and read
// back.
// Properties: the camera's angle, zoom and offset stay finite numbers through the whole
// animation; after one settling pass writing and reading agree; at most one log line per
// track read.


#include <cmath>
#include <cstddef>
#include <cstdint>

#include "game_fixture.h"
#include "xml_fixture.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"

namespace {

const char* const kFile = "data/fuzz/camera_animation.xml";

fuzzsupport::CTree Written(const pindle::CCameraAnimation& animation)
{
    return fuzzsupport::CTree(vosk::XmlConvertFrom(animation, "CameraAnimation"));
}

int CountTracks(const pindle::CCameraAnimation& animation)
{
    int tracks = 0;
    for (const pindle::CCameraAnimationStep* step : animation.GetSteps())
        tracks += int(step->GetTracks().size());
    return tracks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::SetUpGame();
    static fuzzsupport::CMemoryFile file("pindle_fuzz_camera");
    static bool linked = file.LinkAs(kFile);
    FUZZ_CHECK(linked);
    file.Write(data, size);

    pindle::CCameraAnimator* animator = pindle::CCameraAnimator::GetSingleton();
    pindle::CCamera* camera = pindle::CCamera::GetSingleton();
    fuzzsupport::Lines().lines = 0;
    animator->LoadAnimation(kFile);
    pindle::CCameraAnimation* animation = animator->GetAnimation();
    FUZZ_CHECK(animation);
    // Tracks of unknown types and refused ones are left out, each refusal with its line.
    FUZZ_CHECK(fuzzsupport::Lines().lines <= 1 + int(size / 8));

    const fuzzsupport::CTree first = Written(*animation);
    FUZZ_CHECK(first);
    pindle::CCameraAnimation again;
    vosk::XmlConvertTo(first.get(), again);
    FUZZ_CHECK(CountTracks(again) == CountTracks(*animation));
    const fuzzsupport::CTree second = Written(again);
    pindle::CCameraAnimation settled;
    vosk::XmlConvertTo(second.get(), settled);
    FUZZ_CHECK(fuzzsupport::SameTree(second.get(), Written(settled).get()));

    const unsigned steps[] = {0, 1, 17, 350, 1000, 5, 60000, 17, 17, 4000000000u};
    for (unsigned elapsed : steps) {
        animation->Update(elapsed, camera);
        FUZZ_CHECK(std::isfinite(camera->GetAngle()) && std::isfinite(camera->GetZoom()));
        FUZZ_CHECK(std::isfinite(camera->GetOffset().x) && std::isfinite(camera->GetOffset().y));
    }
    animator->Clear();
    return 0;
}
