// The XML form of drawing data and its field binders.
#include <string>
#include <string_view>

#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cstrokecanvas.h"
#include "pindle_full/utils/cvertexserializer.h"
#include "pindle_full/utils/pointlisttext.h"
#include "vosk/tasks/log.h"

namespace pindle {

namespace {

// Has to sort, as text, at or above the versions tested in Serialize, or newly written files would
// be read as old ones. "1.10.0" would sort below "1.2.0", because '1' comes before '2'.
const char* const kVersion = "1.3.1";

// Files without a version were drawn for an 800 x 600 screen.
const int kOldOffsetX = 112;
// Half the difference in size: (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84.
const int kOldOffsetY = 84;

// A channel read as an int; kept when missing or outside 0 to 255.
void ReadChannel(const vosk::CXmlNode* node, const std::string& name, unsigned char& channel)
{
    // Read through an int so that 300 is seen as out of range and not wrapped into a byte.
    int value = channel;
    if (node->ReadAttribute(name, value) && value >= 0 && value <= 255)
        channel = static_cast<unsigned char>(value);
}

}  // namespace

// Binders ----------------------------------------------------------------------------------

void CColorSerializer::Serialize(vosk::CXmlFileSys& fs)
{
    if (!color || !fs.current)
        return;
    if (fs.IsReading()) {
        ReadChannel(fs.current, "r", color->r);
        ReadChannel(fs.current, "g", color->g);
        ReadChannel(fs.current, "b", color->b);
        ReadChannel(fs.current, "a", color->a);
        return;
    }
    vosk::CXmlNode* node = fs.current;
    const int r = color->r, g = color->g, b = color->b, a = color->a;
    node->AddAttributeValue("r", r);
    node->AddAttributeValue("g", g);
    node->AddAttributeValue("b", b);
    node->AddAttributeValue("a", a);
    // Two capital hexadecimal digits a channel, blue first (written for every drawing and
    // every rope entry of every snapshot: no formatting call, no string made).
    static const char kDigits[] = "0123456789ABCDEF";
    // Holds no terminating zero, so the view below must be given the length.
    char hexText[8];
    int index = 0;
    // Red 255, green 128, blue 0 and alpha 255 give "0080FFFF". Reading ignores this text and uses
    // the four channel attributes.
    for (const int channel : {b, g, r, a}) {
        hexText[index++] = kDigits[(channel >> 4) & 15];
        hexText[index++] = kDigits[channel & 15];
    }
    node->AddAttributeValue("_hex", std::string_view(hexText, sizeof(hexText)));
}

void CPointSerializer::Serialize(vosk::CXmlFileSys& fs)
{
    if (!point)
        return;
    VOSK_XML_ATTRIBUTE(fs, "x", point->x);
    VOSK_XML_ATTRIBUTE(fs, "y", point->y);
    if (fs.IsReading())
        *point += offset;
}

void CDrawDataSerializer::Serialize(vosk::CXmlFileSys& fs)
{
    if (!points || !fs.current)
        return;
    if (fs.IsWriting()) {
        // Points closer than a pixel to the last written one add nothing to the stroke.
        std::vector<Vec2f> kept;
        kept.reserve(points->size());
        Vec2f last(0.0f, 0.0f);
        for (const Vec2f& p : *points) {
            const Vec2f d = p - last;
            // Measured from the last kept point and not from the previous one, so slow movement is
            // not lost: from a kept x = 5, the points 5.4 and 5.8 are dropped and 6.2 is kept.
            if (vosk::math::Dot(d, d) >= 1.0f) {
                kept.push_back(p);
                last = p;
            }
        }
        VOSK_XML_KEY(fs);
        fs.WriteValue(PointListText(kept), "DrawData");
        return;
    }

    // The loop below only appends, so old points have to go first.
    points->clear();
    bool warned = false;
    const int count = fs.current->GetChildCount();
    for (int i = 0; i < count; ++i) {
        const vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() == "DrawData") {
            AppendPointListText(child->GetContent(), *points, offset);
        } else if (child->GetName() == "P") {
            if (!warned) {
                warned = true;
                vosk::CLog::GetSingleton()->Warning()
                    << "Old .xml file format in use, the newer one is faster and takes much less diskspace!"
                    << std::endl;
            }
            Vec2f p(0.0f, 0.0f);
            child->ReadAttribute("x", p.x);
            child->ReadAttribute("y", p.y);
            points->push_back(p + offset);
        }
    }
}

// Stroke -----------------------------------------------------------------------------------

void CPindleDrawingData::Serialize(vosk::CXmlFileSys& fs)
{
    // The binders point at the members, so reading through them fills the stroke directly.
    CColorSerializer colorBinder{&color};
    CVertexSerializer stampBinder{&UncompressedPoints};

    if (fs.IsWriting()) {
        std::string version = kVersion;
        VOSK_XML_ATTRIBUTE(fs, "version", version);
        VOSK_XML_ATTRIBUTE(fs, "is_erasable", erasable);
        VOSK_XML_ELEMENT(fs, "Color", colorBinder);
        VOSK_XML_ELEMENT(fs, "BrushFile", brushFile);
        CPointSerializer centreBinder{&centerPoint, Vec2i(0, 0)};
        VOSK_XML_ELEMENT(fs, "CenterPoint", centreBinder);
        CDrawDataSerializer pointBinder{&Points, Vec2f(0.0f, 0.0f)};
        VOSK_XML_ELEMENT(fs, "Points", pointBinder);
        VOSK_XML_ELEMENT(fs, "UncompressedPoints", stampBinder);
        return;
    }

    // Versions compare as texts; the empty text (no version) is the oldest.
    std::string version;
    VOSK_XML_ATTRIBUTE(fs, "version", version);
    VOSK_XML_ATTRIBUTE(fs, "is_erasable", erasable);
    VOSK_XML_ELEMENT(fs, "Color", colorBinder);
    // Older files keep the brush file the stroke already has. "1.1.0" lies between the two limits:
    // no brush file is read, yet the coordinates are not moved.
    if (version >= "1.2.0")
        VOSK_XML_ELEMENT(fs, "BrushFile", brushFile);

    // A placement describes the picture the former content lay on, so it does not outlive a read.
    placement.reset();
    if (!brushFile.empty())
        ReadBrushFile(brush, brushFile);
    // Needed for the old format, which reads no stamps: leftovers would make EraseAt work on the
    // former stroke, as it builds stamps only when the list is empty.
    UncompressedPoints.clear();

    const bool oldScreen = version < "1.1.0";
    const Vec2i offset = oldScreen ? Vec2i(kOldOffsetX, kOldOffsetY) : Vec2i(0, 0);
    // Centre and points get the same offset, so the stroke keeps its position relative to the
    // point its sprite turns about.
    CPointSerializer centreBinder{&centerPoint, offset};
    VOSK_XML_ELEMENT(fs, "CenterPoint", centreBinder);
    CDrawDataSerializer pointBinder{&Points, Vec2f(static_cast<float>(offset.x), static_cast<float>(offset.y))};
    VOSK_XML_ELEMENT(fs, "Points", pointBinder);
    // Must follow the points, since EraseAt relies on these bounds.
    UpdateBounds();
    if (!oldScreen)
        VOSK_XML_ELEMENT(fs, "UncompressedPoints", stampBinder);
}

// Collection -------------------------------------------------------------------------------

void CPindleDrawingDataCollection::Serialize(vosk::CXmlFileSys& fs)
{
    CPointSerializer moveBinder{&MoveBy, Vec2i(0, 0)};
    if (fs.IsWriting()) {
        VOSK_XML_ELEMENT(fs, "MoveBy", moveBinder);
        for (const CPindleDrawingData* drawing : drawings) {
            // Strokes that were erased away have no points and are not stored.
            if (drawing->IsEmpty())
                continue;
            VOSK_XML_KEY(fs);
            fs.WriteValue(*drawing, "DrawData");
        }
        return;
    }

    // Reading replaces the content: the owned strokes are deleted, then the list is cleared so
    // that no dangling pointer is left.
    for (CPindleDrawingData* drawing : drawings)
        delete drawing;
    drawings.clear();
    // Without a "MoveBy" element the collection must not keep its former offset.
    MoveBy = Vec2i(0, 0);
    VOSK_XML_ELEMENT(fs, "MoveBy", moveBinder);
    if (!fs.current)
        return;
    const int count = fs.current->GetChildCount();
    for (int i = 0; i < count; ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() != "DrawData")
            continue;
        // A new stroke starts with the constructor's black colour and default brush file, which
        // serve for files too old to name a brush.
        CPindleDrawingData* drawing = new CPindleDrawingData;
        vosk::XmlConvertTo(child, *drawing);
        drawings.push_back(drawing);
    }
}

}  // namespace pindle
