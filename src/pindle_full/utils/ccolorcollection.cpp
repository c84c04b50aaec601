/*
 * Steps a shared index through a list of colours and carries both to and from XML. The stepping
 * calls and SelectColor write the index, and At then reads the list through a bounds check, so an
 * index set by hand to any number gives opaque black rather than a read past the end. Reading has
 * to fill the list before it can bring the index into range.
 */
#include "pindle_full/utils/ccolorcollection.h"

#include <cmath>

#include "pindle_full/cpindledrawingdata.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

namespace {

const CColorCollection::Color kOpaqueBlack(0, 0, 0, 255);

}  // namespace

CColorCollection::Color CColorCollection::At(int index) const
{
    if (index < 0 || index >= static_cast<int>(colors.size()))
        return kOpaqueBlack;
    return colors[static_cast<size_t>(index)];
}

CColorCollection::Color CColorCollection::GetCurrentColor() const { return At(current); }

CColorCollection::Color CColorCollection::GetNextColor()
{
    if (colors.empty())
        return kOpaqueBlack;
    // The count is at least 1 here, so the modulo is defined. With 3 colours, index 2 goes to 0
    // and an index of 7 set by hand goes to 8 % 3 = 2.
    const int count = static_cast<int>(colors.size());
    // A negative index (set by hand) steps to the first colour rather than staying outside.
    current = current < 0 ? 0 : (current + 1) % count;
    return At(current);
}

CColorCollection::Color CColorCollection::GetPrevColor()
{
    if (colors.empty())
        return kOpaqueBlack;
    const int count = static_cast<int>(colors.size());
    // Two cases go to the last colour: a step back from 0, and an index left well beyond the list.
    // With 3 colours, 0 gives 2 and 9 gives 2, since 8 is no valid index.
    current = (current - 1 < 0 || current - 1 >= count) ? count - 1 : current - 1;
    return At(current);
}

CColorCollection::Color CColorCollection::GetRandomColor()
{
    if (colors.empty())
        return kOpaqueBlack;
    // The bounds are the first and last valid index; an empty list has to return earlier, or the
    // range would be 0 to -1.
    current = vosk::Random(0, static_cast<int>(colors.size()) - 1);
    return At(current);
}

bool CColorCollection::SelectColor(const Color& color)
{
    for (std::size_t i = 0; i < colors.size(); ++i) {
        if (colors[i] == color) {
            current = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void CColorCollection::Clear()
{
    colors.clear();
    current = 0;
}

void CColorCollection::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsWriting()) {
        int index = current;
        VOSK_XML_ELEMENT(fs, "CurrentColor", index);
        for (const Color& colour : colors) {
            // The same serializer also reads into its colour, so it needs one it may change; the
            // list's own are const in this loop.
            Color copy = colour;
            CColorSerializer serializer{&copy};
            fs.WriteValue(serializer, "Color");
        }
        return;
    }
    VOSK_XML_ELEMENT(fs, "CurrentColor", current);
    colors.clear();
    for (int i = 0; i < fs.current->GetChildCount(); ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() != "Color")
            continue;
        Color colour = kOpaqueBlack;
        CColorSerializer serializer{&colour};
        vosk::XmlConvertTo(child, serializer);
        colors.push_back(colour);
    }
    // The file's index is not checked against its list: an index outside it would hand out
    // colours that are not there.
    const int count = static_cast<int>(colors.size());
    if (current < 0 || count == 0)
        current = 0;
    else if (current >= count)
        current = count - 1;
}

bool CColorCollection::Load(const std::string& fileName) { return vosk::LoadXmlFile(*this, fileName, "ColorScheme"); }

bool CColorCollection::Save(const std::string& fileName) const
{
    return vosk::SaveXmlFile(*this, fileName, "ColorScheme");
}

}  // namespace pindle
