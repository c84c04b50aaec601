#pragma once
// pindle::CColorCollection: the drawing colours of a colour scheme and the index of the
// current one. The stepping operations move the index first and then hand out a copy of the
// colour there: next wraps from the last colour to the first, previous from the first to the
// last, random picks any index (the current one included). An empty collection hands out
// opaque black and keeps its index.
//
// XML (root "ColorScheme" in files, its name not checked): "CurrentColor" (an integer), then
// one "Color" per colour (attributes "r", "g", "b", "a", "_hex"). Reading replaces the list,
// each colour starting as opaque black, and brings an index outside the list into it (0 for
// an empty list). A file that cannot be read changes nothing. Main thread only.

#include <string>
#include <vector>

#include "vosk/utils/color/color.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace pindle {

class CColorCollection
{
public:
    typedef vosk::CColor<unsigned char> Color;

    CColorCollection() = default;

    Color GetNextColor();
    Color GetPrevColor();
    Color GetRandomColor();

    // The colour at the index, opaque black when the index lies outside the list.
    Color GetCurrentColor() const;
    int GetCurrentIndex() const { return current; }
    void SetCurrentIndex(int index) { current = index; }
    // Makes the first colour equal to the given one current; false (index unchanged) when
    // the list holds no such colour.
    bool SelectColor(const Color& color);
    const std::vector<Color>& GetColors() const { return colors; }
    void AddColor(const Color& color) { colors.push_back(color); }
    void Clear();

    void Serialize(vosk::CXmlFileSys& fs);
    // Reads a scheme file; false (nothing changed) when it gives no document.
    bool Load(const std::string& fileName);
    bool Save(const std::string& fileName) const;

private:
    Color At(int index) const;

    std::vector<Color> colors;
    int current = 0;
};

}  // namespace pindle
