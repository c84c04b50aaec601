// Fuzzes colour-scheme files (root "ColorScheme"): the input is loaded as a scheme, stepped
// through with next, previous and random, then written and read back.
// Properties: after a load the current index lies in the list (0 for an empty list) and the
// stepping colours come from the list; a scheme written and read back is the same scheme;
// a file that gives no document changes nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "game_fixture.h"
#include "xml_fixture.h"
#include "pindle_full/utils/ccolorcollection.h"

namespace {

bool InList(const pindle::CColorCollection& scheme, const pindle::CColorCollection::Color& colour)
{
    const auto& colours = scheme.GetColors();
    if (colours.empty())
        return colour == pindle::CColorCollection::Color(0, 0, 0, 255);
    return std::find(colours.begin(), colours.end(), colour) != colours.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::SetUpGame();
    static fuzzsupport::CMemoryFile file("pindle_fuzz_colour_scheme");
    file.Write(data, size);

    // A scheme of two colours that a refused file must leave as it is.
    pindle::CColorCollection scheme;
    scheme.AddColor(pindle::CColorCollection::Color(1, 2, 3, 4));
    scheme.AddColor(pindle::CColorCollection::Color(5, 6, 7, 8));
    scheme.SetCurrentIndex(1);
    if (!scheme.Load(file.Path())) {
        FUZZ_CHECK(scheme.GetColors().size() == 2 && scheme.GetCurrentIndex() == 1);
        return 0;
    }
    const int count = int(scheme.GetColors().size());
    FUZZ_CHECK(count == 0 ? scheme.GetCurrentIndex() == 0
                          : scheme.GetCurrentIndex() >= 0 && scheme.GetCurrentIndex() < count);
    FUZZ_CHECK(InList(scheme, scheme.GetCurrentColor()));

    fuzzsupport::CTree written(vosk::XmlConvertFrom(scheme, "ColorScheme"));
    FUZZ_CHECK(written);
    pindle::CColorCollection again;
    vosk::XmlConvertTo(written.get(), again);
    FUZZ_CHECK(again.GetColors() == scheme.GetColors());
    FUZZ_CHECK(again.GetCurrentIndex() == scheme.GetCurrentIndex());

    for (int i = 0; i < 3; ++i) {
        FUZZ_CHECK(InList(scheme, scheme.GetNextColor()));
        FUZZ_CHECK(InList(scheme, scheme.GetPrevColor()));
        FUZZ_CHECK(InList(scheme, scheme.GetRandomColor()));
    }
    return 0;
}
