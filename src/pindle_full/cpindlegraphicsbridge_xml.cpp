// The graphics bridge's record in a body's "Gfx" element.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/icollisionlistener.h"
#include "pindle_full/options/cglobaloptions.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace pindle {

namespace {

typedef vosk::math::CVector2<float> Vec2f;

const float kNoCentrePoint = -10000.0f;

// Element names as strings made once: a snapshot writes them for every body.
const std::string kGameSpecificDataKey = "GameSpecificData";
const std::string kSpriteColorKey = "SpriteColor";
const std::string kInitialRotationKey = "InitialRotation";
const std::string kCenterPointKey = "CenterPoint";
const std::string kGfxFilenameKey = "GfxFilename";
const std::string kDrawingDataKey = "DrawingData";

bool IsOpaqueWhite(const vosk::CColor<unsigned char>& c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

// Extra lines while the debug option runningDebug is on (as the program started).
void DebugLine(const std::string& text)
{
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    if (options && options->RunningDebugAtStart())
        *vosk::CLog::GetSingleton() << text << std::endl;
}

// Widens the box by the points of the drawing (every stroke of a collection).
void GrowByPoints(const CPindleDrawingData* drawing, Vec2f& low, Vec2f& high)
{
    if (const auto* collection = dynamic_cast<const CPindleDrawingDataCollection*>(drawing)) {
        for (const CPindleDrawingData* stroke : collection->drawings)
            GrowByPoints(stroke, low, high);
        return;
    }
    for (const Vec2f& p : drawing->Points) {
        low.x = std::min(low.x, p.x);
        low.y = std::min(low.y, p.y);
        high.x = std::max(high.x, p.x);
        high.y = std::max(high.y, p.y);
    }
}

// (c - low) / (high - low), 0.5 when the span is empty or the result not finite.
float Fraction(float c, float low, float high)
{
    const float span = high - low;
    if (!(span > 0.0f))
        return 0.5f;
    const float f = (c - low) / span;
    return std::isfinite(f) ? f : 0.5f;
}

// p times the size, truncated toward zero, when that is an int. A product a hair below a
// whole number is that number: fractions are written with six digits, and truncating
// 0.333333 * 3 would move a centre by a pixel on every save and load.
bool ScaledToInt(float p, int size, int& out)
{
    const float v = p * float(size);
    if (!std::isfinite(v) || v <= float(INT_MIN) || v >= float(INT_MAX))
        return false;
    const float nearest = std::round(v);
    out = std::fabs(v - nearest) < 1e-3f ? int(nearest) : int(v);
    return true;
}

// The element a listener reads and writes itself in.
struct CListenerXml
{
    ICollisionListener* listener;
    void Serialize(vosk::CXmlFileSys& fs) { listener->Serialize(fs); }
};

// Listeners loaded since the program started; each loaded one gets the next number.
int loadedListeners = 0;

// The listener "CollisionListener" describes by its "type", read from it; none without the
// element or for a type no listener has (logged by CreateNew).
ICollisionListener* ReadCollisionListener(vosk::CXmlFileSys& fs)
{
    VOSK_XML_KEY(fs);
    vosk::CXmlNode* element = fs.FindChild("CollisionListener");
    if (!element)
        return nullptr;
    std::string type;
    element->ReadAttribute("type", type);
    ICollisionListener* listener = ICollisionListener::CreateNew(type);
    if (listener) {
        CListenerXml listenerXml{listener};
        vosk::XmlConvertTo(element, listenerXml);
    }
    return listener;
}

}  // namespace

void CPindleGraphicsBridge::Serialize(vosk::CXmlFileSys& fs)
{
    if (fs.IsWriting())
        WriteXml(fs);
    else
        ReadXml(fs);
}

CPindleGraphicsBridge::Vec2f CPindleGraphicsBridge::RelativeCentrePoint() const
{
    const vosk::CSprite& main = *sprites.front();
    const Vec2f c = main.GetAbsoluteCenterPoint();
    if (drawingData) {
        // The drawing's bounds where the picture now is on screen; the drawing keeps its own.
        Vec2f low(1000000.0f, 1000000.0f), high(-1000000.0f, -1000000.0f);
        GrowByPoints(drawingData, low, high);
        const Vec2f moved = c - referenceCentre;
        low += moved;
        high += moved;
        return Vec2f(Fraction(c.x, low.x, high.x), Fraction(c.y, low.y, high.y));
    }
    const vosk::CRect<int> r = main.GetRect();
    return Vec2f(Fraction(c.x, float(r.x), float(r.x + r.w)), Fraction(c.y, float(r.y), float(r.y + r.h)));
}

void CPindleGraphicsBridge::WriteXml(vosk::CXmlFileSys& fs)
{
    int kind = drawingKind;
    VOSK_XML_ATTRIBUTE(fs, "shape", kind);
    VOSK_XML_KEY(fs);
    fs.WriteValue(id, kGameSpecificDataKey);
    if (!IsOpaqueWhite(colour)) {
        vosk::CColor<unsigned char> tint = colour;
        CColorSerializer tintXml{&tint};
        VOSK_XML_ELEMENT(fs, kSpriteColorKey, tintXml);
    }
    if (collisionListener) {
        CListenerXml listenerXml{collisionListener};
        VOSK_XML_ELEMENT(fs, "CollisionListener", listenerXml);
    }
    if (resetRecord || id == "da_ball") {
        bool reset = true;
        VOSK_XML_ATTRIBUTE(fs, "reset_phys_pos", reset);
    }
    if (sprites.empty() || sprites.front().IsNull())
        return;

    std::string_view source = "file";
    if (drawingData)
        source = drawingData->GetType() == 1 ? "drawing" : drawingData->GetType() == 2 ? "drawing_collection" : "";
    float initialRotation = InitialRotation(0);
    Vec2f centrePoint = RelativeCentrePoint();
    if (fs.current)
        fs.current->AddAttributeValue("type", source);
    VOSK_XML_ELEMENT(fs, kInitialRotationKey, initialRotation);
    VOSK_XML_ELEMENT(fs, kCenterPointKey, centrePoint);
    if (!drawingData) {
        std::string file = sprites.front()->GetFileName();
        VOSK_XML_ELEMENT(fs, kGfxFilenameKey, file);
    } else {
        VOSK_XML_KEY(fs);
        fs.WriteValue(*drawingData, kDrawingDataKey);
    }
}

void CPindleGraphicsBridge::ReadXml(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "shape", drawingKind);
    VOSK_XML_ELEMENT(fs, "GameSpecificData", id);

    SetHighlightSprite(CSpriteHandle());
    sprites.assign(1, CSpriteHandle());
    initialRotations.assign(1, 0.0f);

    bool reset = false;
    VOSK_XML_ATTRIBUTE(fs, "reset_phys_pos", reset);
    if (id == "da_ball" || reset)
        SetResetRecord(new CResetRecord);

    CColorSerializer tintXml{&colour};
    VOSK_XML_ELEMENT(fs, "SpriteColor", tintXml);
    SetCollisionListener(ReadCollisionListener(fs));

    std::string source;
    VOSK_XML_ATTRIBUTE(fs, "type", source);
    VOSK_XML_ELEMENT(fs, "InitialRotation", initialRotations[0]);
    if (!std::isfinite(initialRotations[0]))
        initialRotations[0] = 0.0f;
    Vec2f centrePoint(kNoCentrePoint, kNoCentrePoint);
    VOSK_XML_ELEMENT(fs, "CenterPoint", centrePoint);

    if (source == "file") {
        DebugLine("Found the gfx_file");
        std::string file;
        VOSK_XML_ELEMENT(fs, "GfxFilename", file);
        DebugLine("gfx_file: " + file);
        if (!file.empty() && !IsSafeDataPath(file))
            vosk::CLog::GetSingleton()->Error()
                << "CPindleGraphicsBridge - refused GfxFilename: \"" << LoggableName(file) << "\"" << std::endl;
        else if (!file.empty())
            sprites[0] = CSpriteHandle(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
    } else if (source == "drawing" || source == "drawing_collection") {
        DebugLine(source == "drawing" ? "Found the drawing" : "Found the drawing collection");
        delete drawingData;
        auto* collection = new CPindleDrawingDataCollection;
        drawingData = collection;
        if (source == "drawing") {
            auto* stroke = new CPindleDrawingData;
            VOSK_XML_ELEMENT(fs, "DrawingData", *stroke);
            if (!collection->AddDrawing(stroke))
                delete stroke;
        } else {
            VOSK_XML_ELEMENT(fs, "DrawingData", *collection);
        }
        sprites[0] = CreateDrawing(collection, 0, 1.0f);
    }

    if (!sprites[0].IsNull()) {
        referenceCentre = sprites[0]->GetAbsoluteCenterPoint();
        const vosk::CRect<int> r = sprites[0]->GetRect();
        int x = 0, y = 0;
        if (centrePoint.x > kNoCentrePoint && centrePoint.y > kNoCentrePoint && ScaledToInt(centrePoint.x, r.w, x) &&
            ScaledToInt(centrePoint.y, r.h, y))
            sprites[0]->SetCenterPoint(x, y);
    }
    if (!IsOpaqueWhite(colour))
        SetColor(colour);

    // Several loaded copies of one scripted object get different numbers, in the id and in
    // the listener.
    if (collisionListener) {
        const int uid = ++loadedListeners;
        collisionListener->SetUid(uid);
        id = ReplaceUidTags(id, std::to_string(uid));
    }
}

}  // namespace pindle
