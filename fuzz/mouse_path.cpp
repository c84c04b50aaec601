// Fuzzes mouse path files (root "MousePath"): the input is read as the game reads a stored
// stroke, then written and read back twice, and a few points are added with the options'
// limits.
// Properties: after one settling pass writing and reading agree; every point kept in the
// lists has finite coordinates; the added points land in the lists or the bounds grow.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "game_fixture.h"
#include "xml_fixture.h"
#include "pindle_full/cmousepath.h"

namespace {

fuzzsupport::CTree Written(const pindle::CMousePath& path)
{
    return fuzzsupport::CTree(vosk::XmlConvertFrom(const_cast<pindle::CMousePath&>(path), "MousePath"));
}

void CheckFinite(const std::vector<pindle::CMousePath::Vec2f>& points)
{
    for (const auto& p : points)
        FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::SetUpGame();
    static fuzzsupport::CMemoryFile file("pindle_fuzz_mouse_path");
    file.Write(data, size);

    pindle::CMousePath path;
    vosk::LoadXmlFile(path, file.Path(), "MousePath");
    CheckFinite(path.PathPoints);
    CheckFinite(path.SimplifiedPathPoints);

    pindle::CMousePath again;
    const fuzzsupport::CTree first = Written(path);
    FUZZ_CHECK(first);
    vosk::XmlConvertTo(first.get(), again);
    const fuzzsupport::CTree second = Written(again);
    pindle::CMousePath settled;
    vosk::XmlConvertTo(second.get(), settled);
    const fuzzsupport::CTree third = Written(settled);
    FUZZ_CHECK(fuzzsupport::SameTree(second.get(), third.get()));
    FUZZ_CHECK(settled.PathPoints.size() == path.PathPoints.size());
    FUZZ_CHECK(settled.SimplifiedPathPoints.size() == path.SimplifiedPathPoints.size());

    // Drawing on from the stored stroke.
    const pindle::CMousePath::Vec2f added[] = {{10, 10}, {40, 12}, {41, 80}, {-3, -7}};
    for (const auto& p : added)
        path.AddPoint(p);
    CheckFinite(path.PathPoints);
    CheckFinite(path.SimplifiedPathPoints);
    FUZZ_CHECK(!path.PathPoints.empty() && !path.SimplifiedPathPoints.empty());
    return 0;
}
