// The level document: reading and writing the whole level, the steps after a load, the
// file operations and the editor's undo snapshot.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "pindle_full/clevellistrecords.h"
#include "pindle_full/coldlevelworld.h"
#include "pindle_full/cphysicsserializer.h"
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/cropes.h"
#include "pindle_full/cundoqueue.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/levellimits.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/levelversion.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/randomstring.h"
#include "platform/file_system.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/xml/xml.h"

namespace pindle {

namespace {

const char* const kLevelElements[] = {"MetaData", "WallPins", "ForceObjects", "UserPins", "World",
                                      "Events",   "Background", "Collectables", "Ropes"};

// The level's record as the content of the root.
struct CLevelXml
{
    CPhysicsTask::CPhysicsTaskImpl* impl;
    void Serialize(vosk::CXmlFileSys& fs) { impl->SerializeLevel(fs); }
};

// "Collectables": one "Collectable" per star.
struct CCollectablesXml
{
    CPhysicsTask::CPhysicsTaskImpl* impl;
    void Serialize(vosk::CXmlFileSys& fs) { impl->SerializeCollectables(fs); }
};

// "Ropes": one "RopeBodies" per rope.
struct CRopesXml
{
    CPhysicsTask* task;
    void Serialize(vosk::CXmlFileSys& fs) { task->SerializeRopes(fs); }
};

// The old world layout's "World", its bodies added through the task's builders.
void ReadOldWorld(vosk::CXmlFileSys& fs, CPhysicsTask* task, CPindleGraphicsBridgeFactory* factory)
{
    VOSK_XML_KEY(fs);
    vosk::CXmlNode* element = fs.FindChild("World");
    if (!element)
        return;
    COldLevelWorld oldWorld(task, factory);
    vosk::XmlConvertTo(element, oldWorld);
    OldSerializerHelper::AddToWorld(oldWorld);
}

// One warning line naming the root's children that are no part of a level.
void WarnUnknownElements(const vosk::CXmlNode* root)
{
    int unknown = 0;
    std::string first;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const std::string name = root->GetChild(static_cast<unsigned int>(i))->GetName();
        if (std::find(std::begin(kLevelElements), std::end(kLevelElements), name) != std::end(kLevelElements))
            continue;
        if (unknown++ == 0)
            first = name.substr(0, 64);
    }
    if (unknown > 0)
        vosk::CLog::GetSingleton()->Warning()
            << "CPhysicsTask - ignored " << unknown << " unknown level element(s), the first \""
            << LoggableName(first) << "\"" << std::endl;
}

// Whether two trees hold the same document: names, texts, attributes (in order) and children.
bool SameTree(const vosk::CXmlNode* a, const vosk::CXmlNode* b)
{
    std::vector<std::pair<const vosk::CXmlNode*, const vosk::CXmlNode*>> open{{a, b}};
    while (!open.empty()) {
        const auto [x, y] = open.back();
        open.pop_back();
        if (!x || !y) {
            if (x != y)
                return false;
            continue;
        }
        if (x->GetName() != y->GetName() || x->GetContent() != y->GetContent() ||
            x->GetAttributeCount() != y->GetAttributeCount() || x->GetChildCount() != y->GetChildCount())
            return false;
        for (int i = 0; i < x->GetAttributeCount(); ++i)
            if (!x->SameAttribute(i, *y, i))
                return false;
        for (int i = 0; i < x->GetChildCount(); ++i)
            open.emplace_back(x->GetChild(unsigned(i)), y->GetChild(unsigned(i)));
    }
    return true;
}

// The sprites of the level's picture files: the background's, its elements' and the bodies'. A
// level read holds the previous level's until it has made its own, so the textures of the
// files both levels show are still loaded and are found rather than decoded again (an undo, a
// test play and its end read the level they replace). Nothing is drawn in between.
std::vector<vosk::CSmartPtr<vosk::CSprite>> HoldPictures(const CBackgroundHandler& background, b2World* world)
{
    std::vector<vosk::CSmartPtr<vosk::CSprite>> held;
    if (vosk::CSprite* file = background.GetFileSprite())
        held.emplace_back(file);
    for (IBackgroundImage* element : background.GetElements())
        if (const auto* image = dynamic_cast<const CBackgroundDrawingDataImage*>(element))
            if (vosk::CSprite* sprite = image->GetSprite())
                held.emplace_back(sprite);
    for (b2Body* body = world ? world->GetBodyList() : nullptr; body; body = body->GetNext())
        if (const CPindleGraphicsBridge* bridge = GetPindleBridge(body))
            for (const vosk::CSmartPtr<vosk::CSprite>& sprite : bridge->GetSprites())
                if (!sprite.IsNull() && !sprite->GetFileName().empty())  // painted drawings are made anew
                    held.push_back(sprite);
    return held;
}

void WarnOldVersion()
{
    vosk::CLog::GetSingleton()->Warning() << "The current file is in older version of the game" << std::endl;
    vosk::CLog::GetSingleton()->Warning() << "This might cause some problems." << std::endl;
}

}  // namespace

// The owner forwards -----------------------------------------------------------------------------

bool CPhysicsTask::LoadLevel(const std::string& fileName) { return impl->LoadLevel(fileName); }
void CPhysicsTask::LoadLevelFromXml(vosk::CXmlNode* root) { impl->LoadLevelFromXml(root); }
const std::string& CPhysicsTask::GetLoadRefusal() const { return impl->loadRefusal; }
bool CPhysicsTask::SaveLevel(const std::string& fileName) { return impl->SaveLevel(fileName); }
vosk::CXmlNode* CPhysicsTask::SaveLevelToXml() { return impl->SaveLevelToXml(); }

bool CPhysicsTask::SameLevelTree(const vosk::CXmlNode* a, const vosk::CXmlNode* b) { return SameTree(a, b); }
void CPhysicsTask::RebuildGraphics() { impl->RebuildGraphics(); }

void CPhysicsTask::SetUndoQueue(CUndoQueue* queue)
{
    undoQueue = queue;
    UpdateUndoState();
}

void CPhysicsTask::UpdateUndoState()
{
    if (!undoQueue || !undoQueue->IsEnabled())
        return;
    vosk::CGlobalAppTimer* timer = vosk::CGlobalAppTimer::GetSingleton();
    const unsigned int start = timer->GetTime();
    CUndoQueue::State state(SaveLevelToXml());
    // A step that changed nothing (a drag ending where it began, an object dropped back on
    // its toolbar) is no step of the history: one undo always takes back one change.
    const CUndoQueue::State& current = undoQueue->GetCurrentState();
    if (!current.IsNull() && SameTree(current.Get(), state.Get()))
        return;
    undoQueue->Push(state);
    const unsigned int took = timer->GetTime() - start;
    if (took > 500)
        vosk::CLog::GetSingleton()->Debug() << "ERROR PROFILER TAKES WAY TOO LONG" << std::endl;
    vosk::CLog::GetSingleton()->Debug() << "Profiler UpdateUndoState(): " << took << std::endl;
}

// Files --------------------------------------------------------------------------------------------

bool CPhysicsTask::CPhysicsTaskImpl::LoadLevel(const std::string& fileName)
{
    // The tree stops at the first element, attribute list or text beyond the limits.
    const SLevelFile file = ReadLevelFile(fileName, "CPhysicsTask::LoadLevel()");
    loadRefusal = file.refusal;
    // A refused file leaves the level (and its hash) as it was: no second line about it.
    if (!file.root)
        return false;
    // The hash of the bytes the level was read from, not of the file as it is now.
    SetCurrentLevelHash(file.hash);
    ReadLevel(file.root);
    vosk::CXmlNode::FreeNode(file.root);
    RecheckBallPosition();
    return true;
}

void CPhysicsTask::CPhysicsTaskImpl::LoadLevelFromXml(vosk::CXmlNode* root)
{
    loadRefusal.clear();
    if (root) {
        const std::string beyond = CheckLevelLimits(root);
        if (!beyond.empty()) {
            vosk::CLog::GetSingleton()->Warning() << "CPhysicsTask::LoadLevelFromXml() - the level " << beyond
                                                  << "; nothing was read" << std::endl;
            loadRefusal = "its level " + beyond;
            return;
        }
    }
    SetCurrentLevelHash(GetRandomString(28));
    if (root)
        ReadLevel(root);
    RecheckBallPosition();
}

bool CPhysicsTask::CPhysicsTaskImpl::SaveLevel(const std::string& fileName)
{
    vosk::CXmlNode* root = SaveLevelToXml();
    const bool saved = vosk::XmlWriteFile(root, fileName);
    vosk::CXmlNode::FreeNode(root);
    return saved;
}

vosk::CXmlNode* CPhysicsTask::CPhysicsTaskImpl::SaveLevelToXml()
{
    CLevelXml level{this};
    return vosk::XmlConvertFrom(level, "Level");
}

void CPhysicsTask::CPhysicsTaskImpl::ReadLevel(vosk::CXmlNode* root)
{
    CLevelXml level{this};
    vosk::XmlConvertTo(root, level);
}

// The document -----------------------------------------------------------------------------------

void CPhysicsTask::CPhysicsTaskImpl::SerializeLevel(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    std::string version = kLevelVersion;
    std::vector<vosk::CSmartPtr<vosk::CSprite>> held;  // released when the level is read
    if (fs.IsWriting()) {
        VOSK_XML_ATTRIBUTE(fs, "version", version);
    } else {
        version = GetLevelVersion(fs.current);
        held = HoldPictures(background, world.get());
        ClearLevel();
        if (IsLegacyLevelVersion(version)) {
            WarnOldVersion();
            ReadLegacyLevel(fs, version);
            return;
        }
        WarnUnknownElements(fs.current);
    }

    VOSK_XML_ELEMENT(fs, "MetaData", metaData);
    VOSK_XML_ELEMENT(fs, "Events", scriptedEvents);
    VOSK_XML_ELEMENT(fs, "Background", background);
    CCollectablesXml stars{this};
    VOSK_XML_ELEMENT(fs, "Collectables", stars);
    CWallPinsRecord pins{&wallPins, owner};
    VOSK_XML_ELEMENT(fs, "WallPins", pins);
    CForceObjectsRecord forces{&forceObjects, owner};
    VOSK_XML_ELEMENT(fs, "ForceObjects", forces);
    VOSK_XML_ELEMENT(fs, "UserPins", *userPins);
    CWorldXmlRecord bodies{world.get(), &bridgeFactory};
    VOSK_XML_ELEMENT(fs, "World", bodies);
    CRopesXml ropes{owner};
    VOSK_XML_ELEMENT(fs, "Ropes", ropes);

    if (fs.IsReading())
        FinishLoading();
}

void CPhysicsTask::CPhysicsTaskImpl::ReadLegacyLevel(vosk::CXmlFileSys& fs, const std::string& version)
{
    ClearLevel();
    userPins->Clear();

    const bool textBackground = version == "1.1" || IsVersionBelow(version, "1.2.1");
    if (version == "1.1")
        WarnOldVersion();
    VOSK_XML_ELEMENT(fs, "Events", scriptedEvents);
    if (textBackground) {
        VOSK_XML_KEY(fs);
        if (vosk::CXmlNode* element = fs.FindChild("Background"))
            background.SetBackgroundFile(element->GetContent());
    } else {
        VOSK_XML_ELEMENT(fs, "Background", background);
    }

    if (version == "1.1") {
        // The stars are the root's own "Collectable" children.
        SerializeCollectables(fs);
    } else {
        CCollectablesXml stars{this};
        VOSK_XML_ELEMENT(fs, "Collectables", stars);
        CWallPinsRecord pins{&wallPins, owner};
        VOSK_XML_ELEMENT(fs, "WallPins", pins);
        VOSK_XML_ELEMENT(fs, "UserPins", *userPins);
    }
    ReadOldWorld(fs, owner, &bridgeFactory);

    if (version != "1.1" && rebuildGraphicsOnLoad) {
        RebuildGraphics();
        AttachPinsAndForces();
        userPins->AttachLoosePins();
    }
}

void CPhysicsTask::CPhysicsTaskImpl::FinishLoading()
{
    // The ball's shapes without bounce get the ball's own; no other body changes.
    ApplyDefaultRestitution(false);
    // Rope ids the world's own bodies carry count too: no rope drawn later takes one of them.
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        if (const CPindleGraphicsBridge* bridge = GetPindleBridge(body))
            ropeIds.RaiseFor(bridge->GetId());

    if (!rebuildGraphicsOnLoad)
        return;
    StoreResetPositions();
    RebuildGraphics();
    AttachPinsAndForces();
    userPins->AttachLoosePins();
}

void CPhysicsTask::CPhysicsTaskImpl::RebuildGraphics()
{
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        if (CPindleGraphicsBridge* bridge = GetPindleBridge(body))
            bridge->RepaintFromDrawingData();
}

}  // namespace pindle
