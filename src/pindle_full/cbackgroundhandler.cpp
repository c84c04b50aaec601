/*
 * Reads a level's background from XML, puts its pictures on screen and writes it back. The handler
 * holds its own drawing and file sprites plus a list of elements; both it and each element follow
 * the same path on reading: drop the old state, read the drawing data and file name, then build
 * sprites. In an element the hidden flag gates fading in and out, and the triggered flag lets the
 * user pin act once. Picture names go through one path check before the sprite factory sees them.
 * Strokes added later join the same drawing collection, so they are saved with the level.
 */
#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/logicalscreen.h"

#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/cstrokecanvas.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/pixel.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml.h"

namespace pindle {

namespace {

typedef vosk::CSmartPtr<vosk::CSprite> SpriteHandle;

// Indexed by EVisibility and also the text stored in levels, so the order must match the enum and
// a changed name would read back as "show_always".
const char* const kVisibilityNames[] = {"show_always", "show_after_userpin", "hide_after_userpin", "hidden"};

const unsigned int kFadeTime = 1000;
// Outlasts the fade by 150 ms, so the sprite has reached alpha 0 before it is removed.
const unsigned int kKillDelay = 1150;
const int kCanvasDepth = 105;

// The picture of a file named by a level or script; a refused name loads nothing. An empty
// name goes to the sprite factory like any other.
SpriteHandle LoadPicture(const std::string& fileName, const char* who)
{
    if (!fileName.empty() && !IsSafeDataPath(fileName)) {
        vosk::CLog::GetSingleton()->Warning()
            << who << " - refused the picture file name \"" << fileName << "\"" << std::endl;
        return SpriteHandle();
    }
    return SpriteHandle(vosk::CSpriteFactory::GetSingleton()->LoadSprite(fileName));
}

// The alpha of the sprite moves to the target over the fade time; the animation manager owns
// the animator.
void FadeSpriteTo(vosk::CSprite* sprite, unsigned char alpha)
{
    new vosk::CExternalAnimator(new vosk::CSpriteSetAlphaUpdator(sprite, alpha), kFadeTime, "t");
}

// A null collection counts as empty, so callers need no check of their own before CreateDrawing.
bool HasDrawings(const CPindleDrawingDataCollection* collection)
{
    return collection && !collection->drawings.empty();
}

// In milliseconds; without options it is 0, which Show takes as painting the strokes at once.
unsigned int DrawingAnimationDuration()
{
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    return options && options->gameplay ? options->gameplay->drawingAnimationDuration : 0u;
}

// The screen size of the gameplay options; the logical screen without options.
void ScreenSize(int& w, int& h)
{
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    w = options && options->gameplay ? options->gameplay->screenWidth : kLogicalScreenWidth;
    h = options && options->gameplay ? options->gameplay->screenHeight : kLogicalScreenHeight;
}

// Reads "BackgroundDrawingData" into the collection (when present).
void ReadDrawingData(vosk::CXmlFileSys& fs, CPindleDrawingDataCollection& collection)
{
    VOSK_XML_KEY(fs);
    if (fs.HasChild("BackgroundDrawingData"))
        fs.ReadValue(collection, "BackgroundDrawingData");
}

// Writes the collection, or an empty one, as "BackgroundDrawingData".
void WriteDrawingData(vosk::CXmlFileSys& fs, CPindleDrawingDataCollection* collection)
{
    VOSK_XML_KEY(fs);
    if (collection) {
        fs.WriteValue(*collection, "BackgroundDrawingData");
    } else {
        // Null is a normal state here: Clear and Hide both drop the collection.
        CPindleDrawingDataCollection empty;
        fs.WriteValue(empty, "BackgroundDrawingData");
    }
}

}  // namespace

// Element ------------------------------------------------------------------------------------

CBackgroundDrawingDataImage::CBackgroundDrawingDataImage() = default;

// Defined here, where the drawing collection is a complete type; the header only declares it, and
// the unique_ptr needs the full type to delete it.
CBackgroundDrawingDataImage::~CBackgroundDrawingDataImage() = default;

// Values outside 0 to 3 never index the table: 2 gives "hide_after_userpin", 7 gives
// "show_always".
std::string CBackgroundDrawingDataImage::GetVisibilityName(int value)
{
    return value >= kShowAlways && value <= kHidden ? kVisibilityNames[value] : kVisibilityNames[kShowAlways];
}

int CBackgroundDrawingDataImage::GetVisibilityByName(const std::string& name)
{
    for (int i = kShowAlways; i <= kHidden; ++i)
        if (name == kVisibilityNames[i])
            return i;
    return kShowAlways;
}

// Leaves visibility, id and file name alone; only what was built or happened on screen is
// forgotten. Clearing triggered lets an element that is read again react to the next first pin.
void CBackgroundDrawingDataImage::Reset()
{
    drawingData.reset();
    sprite.Release();
    triggered = false;
    hidden = true;
}

// The flag is set whatever the visibility, so "show_always" and "hidden" elements also count as
// triggered although nothing changes on screen.
void CBackgroundDrawingDataImage::Trigger()
{
    if (triggered)
        return;
    triggered = true;
    if (visibility == kShowAfterUserPin)
        Show();
    else if (visibility == kHideAfterUserPin)
        Hide();
}

// Builds the sprite afresh each time. The file picture is loaded first and then replaced if there
// are strokes, so a drawing wins over a file. The element counts as shown even when neither gives
// a sprite.
void CBackgroundDrawingDataImage::Show()
{
    if (!hidden)
        return;
    hidden = false;
    if (!fileName.empty())
        sprite = LoadPicture(fileName, "CBackgroundDrawingDataImage::Show()");
    if (HasDrawings(drawingData.get())) {
        const unsigned int duration = DrawingAnimationDuration();
        // Slow drawing is switched on only around this one CreateDrawing call and off again
        // afterwards, so that drawings created later are not painted progressively too. A duration
        // of 0 leaves it off.
        SetSlowDrawing(duration != 0, duration);
        sprite = CreateDrawing(drawingData.get(), 0, 1.0f);
        SetSlowDrawing(false, 2000);
    }
    if (!sprite.IsNull())
        FadeSpriteTo(sprite.Get(), 255);
}

void CBackgroundDrawingDataImage::Hide()
{
    if (hidden)
        return;
    hidden = true;
    if (!sprite.IsNull()) {
        FadeSpriteTo(sprite.Get(), 0);
        // The handle must be passed on before Release empties it. From here the delayed kill
        // finishes the sprite, and the element is free to load a new one in Show.
        vosk::KillSpriteAfter(sprite, kKillDelay);
        sprite.Release();
    }
    drawingData.reset();
}

void CBackgroundDrawingDataImage::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsWriting()) {
        VOSK_XML_ATTRIBUTE(fs, "id", id);
        std::string type = GetVisibilityName(visibility);
        VOSK_XML_ATTRIBUTE(fs, "type", type);
        WriteDrawingData(fs, drawingData.get());
        VOSK_XML_ELEMENT(fs, "BackgroundFile", fileName);
        return;
    }

    // Sprite and flags of an earlier read must go first, as the code below sets hidden only for
    // elements that start visible.
    Reset();
    drawingData.reset(new CPindleDrawingDataCollection);
    VOSK_XML_ATTRIBUTE(fs, "id", id);
    std::string type;
    // Without a "type" attribute the visibility stays as it was, which is kShowAlways for a new
    // element.
    if (fs.current->ReadAttribute("type", type))
        visibility = GetVisibilityByName(type);
    ReadDrawingData(fs, *drawingData);
    VOSK_XML_ELEMENT(fs, "BackgroundFile", fileName);

    // Elements visible from the start get their sprite now, without a fade. For the other two the
    // sprite stays null and hidden stays true, so Show does the loading when it is called.
    if (visibility != kShowAfterUserPin && visibility != kHidden) {
        sprite = LoadPicture(fileName, "CBackgroundDrawingDataImage");
        if (HasDrawings(drawingData.get()))
            sprite = CreateDrawing(drawingData.get(), 0, 1.0f);
        hidden = false;
    }
}

// Handler ------------------------------------------------------------------------------------

CBackgroundHandler::CBackgroundHandler() : elements(new std::list<IBackgroundImage*>) {}

// The list holds raw pointers, so destroying it alone would not delete the elements.
CBackgroundHandler::~CBackgroundHandler()
{
    Clear();
}

// An empty list is swapped in before anything is deleted, so the member is never null and never
// holds a pointer to a deleted element. GetElements and the loops below dereference it unchecked.
void CBackgroundHandler::ClearElements()
{
    std::unique_ptr<std::list<IBackgroundImage*>> old(new std::list<IBackgroundImage*>);
    old.swap(elements);
    for (IBackgroundImage* element : *old)
        delete element;
}

void CBackgroundHandler::Clear()
{
    drawingData.reset();
    drawingSprite.Release();
    fileSprite.Release();
    ClearElements();
    strokeSprites.clear();
}

void CBackgroundHandler::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsWriting()) {
        WriteDrawingData(fs, drawingData.get());
        // The name is not stored separately but asked from the sprite, so a background without a
        // file sprite writes an empty name.
        std::string name = fileSprite.IsNull() ? std::string() : fileSprite->GetFileName();
        VOSK_XML_ELEMENT(fs, "BackgroundFile", name);
        fs.BeginNode("BackgroundHandler");
        for (IBackgroundImage* element : *elements)
            fs.WriteValue(*element, "BackgroundElement");
        fs.EndNode("BackgroundHandler");
        return;
    }

    Clear();
    drawingData.reset(new CPindleDrawingDataCollection);
    ReadDrawingData(fs, *drawingData);
    std::string name;
    VOSK_XML_ELEMENT(fs, "BackgroundFile", name);
    VOSK_XML_KEY(fs);
    if (vosk::CXmlNode* list = fs.FindChild("BackgroundHandler")) {
        ClearElements();
        // Children with other names are skipped. Both known kinds are appended as they come, so
        // the file's order is kept; it decides the trigger order and which of two equal ids is
        // found.
        for (int i = 0; i < list->GetChildCount(); ++i) {
            vosk::CXmlNode* child = list->GetChild(static_cast<unsigned int>(i));
            if (child->GetName() == "BackgroundElement") {
                auto* element = new CBackgroundDrawingDataImage;
                vosk::XmlConvertTo(child, *element);
                elements->push_back(element);
            } else if (child->GetName() == "ExternalBackgroundElement") {
                std::string file, id;
                child->ReadAttribute("filename", file);
                child->ReadAttribute("id", id);
                AddElement(file, id);
            }
        }
    }
    // Sprites are built last, once the name and the strokes have both been read.
    fileSprite = LoadPicture(name, "CBackgroundHandler");
    if (HasDrawings(drawingData.get()))
        drawingSprite = CreateDrawing(drawingData.get(), 0, 1.0f);
}

void CBackgroundHandler::AddDrawing(CPindleDrawingData* drawing, const SpriteHandle& strokeSprite)
{
    if (!strokeSprite.IsNull()) {
        // No canvas is needed when the stroke brings its own sprite. Otherwise one is made at most
        // once and then reused, because drawingSprite is no longer null.
        strokeSprites.push_back(strokeSprite);
    } else if (drawingSprite.IsNull()) {
        int w = 0, h = 0;
        ScreenSize(w, h);
        auto* canvas = new vosk::CSprite(Gfx::NewBuffer(w, h));
        canvas->SetParent(vosk::CScreenLayer::GetSingleton());
        canvas->SetPosition(0, 0);
        canvas->SetBackgroundUsage(true);
        canvas->SetZ(kCanvasDepth);
        drawingSprite = canvas;
    }
    // After Clear or SetBackgroundFile there is no collection, so the first stroke has to create
    // it.
    if (!drawingData)
        drawingData.reset(new CPindleDrawingDataCollection);
    if (drawing)
        drawingData->drawings.push_back(drawing);
}

void CBackgroundHandler::SetBackgroundFile(const std::string& fileName)
{
    // This also drops the strokes and all elements, not just the previous picture.
    Clear();
    fileSprite = LoadPicture(fileName, "CBackgroundHandler");
}

void CBackgroundHandler::AddElement(const std::string& fileName, const std::string& id)
{
    // Checked before anything is allocated, so a refused name leaves the list as it was. A file
    // that passes but can't be read still adds an element, which keeps its id for scripts.
    if (!IsSafeDataPath(fileName)) {
        vosk::CLog::GetSingleton()->Warning()
            << "CBackgroundHandler::AddElement() - refused the file name \"" << fileName << "\"" << std::endl;
        return;
    }
    auto* element = new CBackgroundDrawingDataImage;
    if (!vosk::LoadXmlFile(*element, fileName, "BackgroundData"))
        vosk::CLog::GetSingleton()->Warning()
            << "CBackgroundHandler::AddElement() - couldn't read " << fileName << std::endl;
    // Must follow the load, since reading the file may set the id from its own "id" attribute.
    element->SetId(id);
    elements->push_back(element);
}

void CBackgroundHandler::ShowElement(const std::string& id)
{
    for (IBackgroundImage* element : *elements) {
        // The interface has no id, so elements of another class are passed over.
        auto* image = dynamic_cast<CBackgroundDrawingDataImage*>(element);
        if (image && image->GetId() == id) {
            image->Show();
            return;
        }
    }
}

// Stops at the first match like ShowElement, even if that element is already hidden.
void CBackgroundHandler::HideElement(const std::string& id)
{
    for (IBackgroundImage* element : *elements) {
        auto* image = dynamic_cast<CBackgroundDrawingDataImage*>(element);
        if (image && image->GetId() == id) {
            image->Hide();
            return;
        }
    }
}

// Repeated calls do no harm to picture elements, as their own flag ignores every call after the
// first.
void CBackgroundHandler::TriggerElements()
{
    for (IBackgroundImage* element : *elements)
        element->Trigger();
}

}  // namespace pindle
