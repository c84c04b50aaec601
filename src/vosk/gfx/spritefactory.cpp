#include "vosk/gfx/spritefactory.h"

#include <array>
#include <set>

#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/slidersprite.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritecollection.h"
#include "vosk/gfx/spritelayer.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml.h"

namespace vosk {

namespace {

const char* const kTypeNames[kSpriteTypeCount] = {"sprite_base", "sprite_layer",    "sprite_screenlayer",
                                                  "sprite_text", "sprite_animated", "sprite_slider",
                                                  "sprite_collection"};

// Filled by the classes of this unit and, at static initialisation, by those of others.
std::array<CSpriteFactory::TSpriteMaker, kSpriteTypeCount>& Makers()
{
    static std::array<CSpriteFactory::TSpriteMaker, kSpriteTypeCount> makers = {
        &NewSpriteOfClass<CSprite>,      &NewSpriteOfClass<CSpriteLayer>,     nullptr, nullptr, nullptr,
        &NewSpriteOfClass<CSliderSprite>, &NewSpriteOfClass<CSpriteCollection>};
    return makers;
}

// The state of the outermost read and the reads nested in it.
struct CReadState
{
    int scopes = 0;       // open scopes, counted or not
    int depth = 0;        // levels that create a sprite
    int made = 0;         // sprites created since the outermost read began
    bool complained = false;
    std::string file;     // the outermost file, for the complaint
};

CReadState& State()
{
    static CReadState state;
    return state;
}

// What a complaint names: the outermost file, or an element read without one.
std::string Where()
{
    return State().file.empty() ? std::string("an element read directly") : State().file;
}

bool EndsWithXml(const std::string& name)
{
    return name.size() >= 3 && name.compare(name.size() - 3, 3, "xml") == 0;
}

class CDeathToASprite;

// The kill timers that have not ended yet.
std::set<CDeathToASprite*>& Waiting()
{
    static std::set<CDeathToASprite*> waiting;
    return waiting;
}

// Holds a sprite handle until its delay has passed.
class CDeathToASprite : public CFakeThread
{
public:
    CDeathToASprite(const CSmartPtr<CSprite>& handle, uint32_t ms) : sprite(handle), delay(ms)
    {
        Waiting().insert(this);
        SetInterval(ms);
        Start();
    }
    ~CDeathToASprite() override
    {
        Waiting().erase(this);
        sprite.Release();
    }

    void Update() override
    {
        if (GetTime() >= delay)
            Stop();
    }

private:
    CSmartPtr<CSprite> sprite;
    uint32_t delay;
};

}  // namespace

void KillSpriteAfter(const CSmartPtr<CSprite>& sprite, uint32_t milliseconds)
{
    // The job list owns the job from here.
    new CDeathToASprite(sprite, milliseconds);
}

void ReleaseSpritesAwaitingKill()
{
    // A timer's sprite may hold others' handles; each deletion leaves the set first.
    while (!Waiting().empty())
        delete *Waiting().begin();
}

// Records

void CSpriteFactory::CResizeInfo::Serialize(CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "size_x", size_x);
    VOSK_XML_ATTRIBUTE(fs, "size_y", size_y);
}

void CSpriteFactory::CSpriteFileRoot::Serialize(CXmlFileSys& fs)
{
    if (sprite)
        sprite->Serialize(fs);
    VOSK_XML_ELEMENT(fs, "Resize", resize);
}

// Nesting

CSpriteFactory::CReadScope::CReadScope(bool countsAsLevel) : counted(countsAsLevel)
{
    CReadState& state = State();
    ++state.scopes;
    if (counted)
        ++state.depth;
}

CSpriteFactory::CReadScope::~CReadScope()
{
    CReadState& state = State();
    if (counted)
        --state.depth;
    if (--state.scopes == 0)
        state = CReadState();
}

void CSpriteFactory::Complain(bool error, const std::string& text)
{
    CReadState& state = State();
    if (state.complained)
        return;
    // Outside any read every complaint stands alone.
    state.complained = state.scopes > 0;
    CLog& log = *CLog::GetSingleton();
    (error ? log.Error() : log.Warning()) << text << std::endl;
}

// The factory

CSprite* CSpriteFactory::LoadSprite(const std::string& name)
{
    return EndsWithXml(name) ? LoadSpriteXml(name) : LoadSpriteImage(name);
}

CSprite* CSpriteFactory::LoadSpriteImage(const std::string& name)
{
    IPixel* image = Gfx::LoadImage(name, kColorKeyMagenta);
    CSprite* sprite = new CSprite(image);
    if (!sprite) {
        Gfx::FreeImage(image);
        return nullptr;
    }
    sprite->SetParent(CScreenLayer::GetSingleton());
    sprite->SetFileName(name);
    return sprite;
}

CSprite* CSpriteFactory::LoadSpriteXml(const std::string& name)
{
    CReadScope scope(false);
    if (State().file.empty())
        State().file = name;
    // A file beyond the limits is not parsed; CreateSprite refuses it and says why.
    const CReadState& state = State();
    const bool exhausted = state.depth + 1 > kMaxNesting || state.made + 1 > kMaxSpritesPerRead;
    CXmlNode* root = exhausted ? nullptr : XmlReadFile(name);
    CSprite* sprite = CreateSprite(root);
    if (sprite)
        sprite->SetFileName(name);
    CXmlNode::FreeNode(root);
    return sprite;
}

CSprite* CSpriteFactory::CreateSprite(CXmlNode* element)
{
    CReadScope scope(true);
    CReadState& state = State();
    // Beyond the limits nothing more is made: what includes it goes without.
    if (state.depth > kMaxNesting) {
        Complain(true, "[ERROR] CSpriteFactory::CreateSprite() - sprites nested more than " +
                           std::to_string(kMaxNesting) + " levels deep in: " + Where());
        return nullptr;
    }
    if (++state.made > kMaxSpritesPerRead) {
        Complain(true, "[ERROR] CSpriteFactory::CreateSprite() - more than " + std::to_string(kMaxSpritesPerRead) +
                           " sprites in one read of: " + Where());
        return nullptr;
    }

    int type = kSpriteBase;
    if (element && element->HasAttribute("type")) {
        std::string name;
        element->ReadAttribute("type", name);
        type = GetSpriteType(name);
    }
    // The root layer is never handed to a caller who may release it.
    if (type == kSpriteScreenLayer) {
        Complain(false, "[WARNING] CSpriteFactory::CreateSprite() - a sprite of type sprite_screenlayer is read as "
                        "sprite_base in: " +
                            Where());
        type = kSpriteBase;
    }

    CSprite* sprite = CreateSpriteOfType(type);
    CSpriteFileRoot root;
    root.sprite = sprite;
    if (element) {
        CXmlFileSys fs(element, CXmlFileSys::MODE_READ);
        root.Serialize(fs);
    }
    if (!sprite)
        return nullptr;
    if (root.resize.size_x != -1 && root.resize.size_y != -1)
        sprite->Resize(root.resize.size_x, root.resize.size_y);
    if (type != kSpriteSlider && type != kSpriteCollection)
        sprite->SetParent(CScreenLayer::GetSingleton());
    return sprite;
}

CSprite* CSpriteFactory::CreateSpriteOfType(int type)
{
    if (type == kSpriteScreenLayer)
        return CScreenLayer::GetSingleton();
    if (type < 0 || type >= kSpriteTypeCount || !Makers()[size_t(type)])
        return nullptr;
    return Makers()[size_t(type)]();
}

int CSpriteFactory::GetSpriteType(const std::string& name)
{
    for (int i = 0; i < kSpriteTypeCount; ++i)
        if (name == kTypeNames[i])
            return i;
    return kSpriteBase;
}

std::string CSpriteFactory::GetSpriteTypeName(int type)
{
    return type >= 0 && type < kSpriteTypeCount ? kTypeNames[type] : "";
}

bool CSpriteFactory::RegisterSpriteMaker(int type, TSpriteMaker maker)
{
    if (type < 0 || type >= kSpriteTypeCount || type == kSpriteScreenLayer || !maker || Makers()[size_t(type)])
        return false;
    Makers()[size_t(type)] = maker;
    return true;
}

}  // namespace vosk
