// The physics task's level picture and the editor's drag handles.
#include <memory>
#include <string>

#include "pindle_full/ccamera.h"
#include "pindle_full/cdraggables.h"
#include "pindle_full/cforceobject.h"
#include "pindle_full/collectable.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cwallpin.h"
#include "pindle_full/logicalscreen.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/physicsqueries.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml.h"

namespace pindle {

namespace {

// Draws the level as one collection of drawings and gives the editor handles to move, save and
// load its objects. The picture is built from clones, so it can outlive the level's own state.
// Handles are allocated here, belong to the caller and go back through DeleteDraggable. Saving and
// loading run through an XML tree that is freed before the function returns, and a loaded object
// is moved to its place through its handle.
const char* const kBallPictureFile = "data/gfx/drawing_theball.xml";
const char* const kStarPictureFile = "data/gfx/drawing_thestar.xml";

// A drawing collection read from the file's root element, whatever its name.
std::unique_ptr<CPindleDrawingDataCollection> ReadPicture(const char* file)
{
    std::unique_ptr<CPindleDrawingDataCollection> picture(new CPindleDrawingDataCollection);
    vosk::LoadXmlFile(*picture, file, "DrawingData");
    return picture;
}

// Moves the picture so that its top-left corner lies on the sprite's, and adds a copy.
void AddPictureAt(CPindleDrawingDataCollection& level, CPindleDrawingDataCollection& picture,
                  const vosk::CSprite& sprite)
{
    // An empty picture has no corner to measure from, so nothing is added for it.
    if (picture.IsEmpty())
        return;
    const CPindleDrawingData::Vec2f corner = picture.GetTopLeft();
    // A corner at (20, 30) and a sprite at (100, 50) give the shift (80, 20). The shared picture
    // itself moves, but each call measures its corner anew, so one picture serves all stars.
    picture.Translate(CPindleDrawingData::Vec2f(float(sprite.GetX()) - corner.x, float(sprite.GetY()) - corner.y));
    // The level gets a clone because the picture is moved again for the next sprite and freed by
    // its owner.
    level.AddDrawing(CloneDrawingData(&picture));
}

// Searching backwards from position 0 can match only at the very start: "da_rocket2" passes,
// "my_da_rocket" does not.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

vosk::CSmartPtr<CPindleDrawingData> CPhysicsTask::BuildLevelDrawingData()
{
    CPindleDrawingDataCollection* level = new CPindleDrawingDataCollection;
    // The star's and the ball's pictures are read once per call and freed with it.
    std::unique_ptr<CPindleDrawingDataCollection> star = ReadPicture(kStarPictureFile);
    std::unique_ptr<CPindleDrawingDataCollection> ball = ReadPicture(kBallPictureFile);

    // The background goes in first, so it comes before bodies, stars and dots in the collection.
    if (const CPindleDrawingDataCollection* background = impl->background.GetDrawingData())
        level->AddDrawing(CloneDrawingData(background));

    // Without a world the loop does not run, and the background and the stars are still added.
    for (b2Body* body = impl->world ? impl->world->GetBodyList() : nullptr; body; body = body->GetNext()) {
        const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
        if (!bridge)
            continue;
        CPindleDrawingData* drawing = bridge->CreateLevelPictureDrawing();
        // A drawing that the collection turns down still belongs to this function and is deleted
        // here.
        if (drawing && !level->AddDrawing(drawing))
            delete drawing;
        // The ball gets its picture in addition to its body's own drawing, placed by its first
        // sprite. Without a sprite there is no place to put it.
        if (bridge->GetId() == "da_ball" && !bridge->GetSprites().empty() && bridge->GetSprites().front().Get())
            AddPictureAt(*level, *ball, *bridge->GetSprites().front());
    }

    for (const CCollectable& collectable : impl->collectables)
        if (collectable.sprite.Get())
            AddPictureAt(*level, *star, *collectable.sprite);

    // The two dots lie at opposite corners of the logical screen, so even an empty level has a
    // drawing at each end.
    level->AddDrawing(CreateEraserDot(CPindleDrawingData::Vec2i(0, 0)));
    level->AddDrawing(CreateEraserDot(CPindleDrawingData::Vec2i(kLogicalScreenWidth, kLogicalScreenHeight)));
    return vosk::CSmartPtr<CPindleDrawingData>(level);
}

IDraggableInterface* CPhysicsTask::AddCollectableFromXml(vosk::CXmlFileSys& fs)
{
    std::vector<CCollectable>& stars = impl->collectables;
    // The star must exist before its handle, which finds it by vector and index. An index stays
    // valid when the vector grows and moves its elements, a pointer would not.
    stars.push_back(CCollectable());
    const unsigned int place = unsigned(stars.size() - 1);
    CDraggableCollectable* handle = new CDraggableCollectable(&stars, place);
    handle->Serialize(fs);
    // Set after Serialize, so the place wins over any id that came from the file. With three stars
    // present, the new one gets id 3.
    stars[place].id = int(place);  // a star's id is its place
    return handle;
}

IDraggableInterface* CPhysicsTask::GetDraggableAt(const b2Vec2& point, bool anyBody)
{
    // The order sets the priority: wall pins, user pins, force objects, stars, then bodies. The
    // first hit wins, so a pin lying on a body can still be grabbed.
    if (CWallPin* pin = GetWallPinAt(point, 0.0f))
        return new CDraggableWallPin(pin);
    if (CUserPin* pin = GetUserPinAt(point, 0.0f))
        return new CDraggableUserPin(pin);
    if (CForceObject* force = GetForceObjectAt(point))
        return new CDraggableForceObject(force);
    const int star = GetCollectableAt(point);
    if (star != -1)
        return new CDraggableCollectable(&impl->collectables, unsigned(star));
    if (!impl->world)
        return nullptr;

    // The nearest bodies count too, within the selection buffer from the options. The loop takes
    // the first one that may be dragged and passes over the others.
    const std::vector<b2Body*> bodies = GetBodiesAtPointOrNearest(point, impl->world.get(), anyBody,
                                                                  CurrentGameplayOptions().editorSelectionBuffer);
    for (b2Body* body : bodies) {
        const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
        if (!bridge)
            continue;
        const std::string id = bridge->GetId();
        // A rope moves as a whole, so its handle takes all bodies with this id. The test must
        // precede the next one, which would otherwise hand out a single piece.
        if (anyBody && id.find("da_rope") != std::string::npos)
            return new CDraggableBodies(GetBodiesById(id), impl->world.get(), this);
        // Without anyBody only the ball and rockets can be dragged.
        if (anyBody || id == "da_ball" || StartsWith(id, "da_rocket"))
            return new CDraggableBody(body, impl->world.get(), &impl->bridgeFactory);
    }
    return nullptr;
}

void CPhysicsTask::DeleteDraggable(IDraggableInterface* draggable) { delete draggable; }

bool CPhysicsTask::ExportDraggable(IDraggableInterface* draggable, const std::string& fileName)
{
    if (!draggable)
        return false;
    vosk::CXmlNode* root = vosk::CXmlNode::CreateNewNode();
    if (!root)
        return false;
    root->SetName("Draggable");
    {
        // The inner block ends the life of fs before the tree is written and freed.
        vosk::CXmlFileSys fs(root, vosk::CXmlFileSys::MODE_WRITE);
        draggable->Serialize(fs);
    }
    // The result is kept so that the tree is freed whether or not writing succeeded.
    const bool saved = vosk::XmlWriteFile(root, fileName);
    vosk::CXmlNode::FreeNode(root);
    return saved;
}

bool CPhysicsTask::CreateDraggableFromFile(const std::string& fileName, const b2Vec2& position)
{
    vosk::CXmlNode* root = vosk::XmlReadFile(fileName);
    if (!root) {
        vosk::CLog::GetSingleton()->Error() << "No draggable in " << fileName << std::endl;
        return false;
    }
    CDraggableInterfaceFactory factory(this);
    IDraggableInterface* handle = factory.CreateFromXml(root);
    // Freed before the handle is tested, so both outcomes release the tree.
    vosk::CXmlNode::FreeNode(root);
    if (!handle) {
        vosk::CLog::GetSingleton()->Error() << "No draggable in " << fileName << std::endl;
        return false;
    }
    // The object is created where the file puts it and then moved. DragTo expects pixels, so the
    // physics position is converted first.
    handle->DragTo(CCamera::GetSingleton()->PhysicsToPixelsFloat(position));
    DeleteDraggable(handle);
    return true;
}

}  // namespace pindle
