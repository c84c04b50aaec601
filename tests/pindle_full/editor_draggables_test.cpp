// The editor's drag handles: which object the physics task hands out at a point, how each
// handle moves and turns its object, the selection that moves several together, and the
// "Draggable" files the editor exports and imports (bad files included).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "physics_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cdraggables.h"
#include "pindle_full/ceditorselection.h"
#include "pindle_full/cforceobject.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cropes.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/cwallpin.h"
#include "support/temp_home.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/utils/xml/xml.h"

namespace {

using physicstest::Attach;
using physicstest::MakeBox;
using pindle::CDraggableInterfaceFactory;
using pindle::CEditorSelection;
using pindle::CForceObject;
using pindle::CPhysicsTask;
using pindle::CUserPin;
using pindle::CWallPin;
using pindle::IDraggableInterface;
typedef IDraggableInterface::Vec2f Vec2f;

// The handles work in screen pixels while bodies and user pins work in physics units, so expected
// points go through this conversion. With the camera of these tests 32 pixels make one unit, and y
// grows downward in both systems.
Vec2f Screen(const b2Vec2& w) { return pindle::PhysicsToScreen(w); }

// Each test gets a new task with an empty level. Tests hold raw pointers to pins, force objects
// and bodies that belong to the task, so those pointers are valid until TearDown at the latest.
class EditorDraggablesTest : public ::testing::Test
{
protected:
    void SetUp() override { task.reset(new CPhysicsTask); }
    void TearDown() override
    {
        // The task goes while the camera still exists. Deleting the camera afterwards keeps its
        // state from reaching the next test.
        task.reset();
        pindle::CCamera::Delete();
    }

    // GetDraggableAt hands over a new handle that the caller must delete, which the unique_ptr
    // does. Deleting the handle leaves the object itself in the level, so a test can pick the same
    // point again and again. Where nothing is found the pointer is empty.
    std::unique_ptr<IDraggableInterface> At(const b2Vec2& point, bool anyBody)
    {
        return std::unique_ptr<IDraggableInterface>(task->GetDraggableAt(point, anyBody));
    }
    // Gives null for a handle of another kind and also for a null handle, since dynamic_cast
    // passes null through. A comparison with an expected body then fails instead of crashing.
    b2Body* BodyOf(const IDraggableInterface* handle)
    {
        const auto* body = dynamic_cast<const pindle::CDraggableBody*>(handle);
        return body ? body->GetBody() : nullptr;
    }
    // Places a pin in physics units with an empty sprite handle. The pin goes into the task's own
    // list, and the returned pointer is for looking at it and wrapping it in handles.
    CUserPin* AddUserPin(const b2Vec2& at)
    {
        return task->GetUserPins()->AddPlacedPin(CUserPin::Vec2f(at.x, at.y), CUserPin::SpriteHandle());
    }
    // The recorded log reduced to its error lines, so other messages do not disturb the checks.
    std::vector<std::string> ErrorLines() const { return gfxengine::LinesOf(log, vosk::LOG_ERROR); }

    testsupport::CTempHome home;
    logtest::CRecordedLog log;
    std::unique_ptr<CPhysicsTask> task;
};

// One object of each kind is stacked on the same point. The test then removes the kind that was
// just picked, and the next pick shows which kind comes after it.
TEST_F(EditorDraggablesTest, PicksWallPinThenUserPinThenForceObjectThenStarThenBodiesAtOnePoint)
{
    const b2Vec2 p(2.0f, -3.0f);
    // Wall pins are placed in whole pixels, unlike the other objects here, so the point has to be
    // converted for them.
    const CWallPin::Vec2i pixel = pindle::CCamera::GetSingleton()->PhysicsToPixels(p);
    task->AddWallPin(CWallPin::CWallPinAt(pixel, 2));
    // The force object sits at (0, -3) and reaches to x 5, so p at x 2 lies inside its area but
    // not at its position. The pick therefore has to test the area.
    CForceObject* force = new CForceObject;
    force->SetDirectionVector(CForceObject::Vec2f(5.0f, 0.0f));
    force->SetPosition(CForceObject::Vec2f(p.x - 2.0f, p.y));  // its area reaches 5 right from there
    task->GetForceObjects().push_back(force);
    AddUserPin(p);
    task->AddCollectable(p);
    b2World* world = task->GetWorld();
    b2Body* box = MakeBox(world, p, b2Vec2(1.0f, 1.0f));
    Attach(box, "removeable");
    task->CreateBall(p);
    b2Body* ball = task->FindBall();
    // BodyOf gives null for anything that is not a body handle, so a null ball would let the
    // comparisons below succeed for the wrong reason.
    ASSERT_NE(ball, nullptr);

    EXPECT_EQ(At(p, true)->GetType(), pindle::kDraggableWallPin);
    task->DeleteAllWallPins();
    EXPECT_EQ(At(p, true)->GetType(), pindle::kDraggableUserPin);
    task->GetUserPins()->Clear();
    EXPECT_EQ(At(p, true)->GetType(), pindle::kDraggableForceObject);
    task->DeleteAllForceObjects();
    EXPECT_EQ(At(p, true)->GetType(), pindle::kDraggableCollectable);
    // Collecting the only star takes it out of the picking, which leaves the box and the ball at
    // the point.
    task->CollectStar(0, true);

    // Without "any body" a drawn box is passed over and the ball taken.
    std::unique_ptr<IDraggableInterface> handle = At(p, false);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->GetType(), pindle::kDraggableBody);
    EXPECT_EQ(BodyOf(handle.get()), ball);
    handle = At(p, true);
    ASSERT_TRUE(handle);
    // Both bodies cover the point and both are allowed now, so the test does not fix which of the
    // two is found first.
    EXPECT_TRUE(BodyOf(handle.get()) == ball || BodyOf(handle.get()) == box);

    // Ten units to the left of the stack, so that nothing but the new box can answer.
    const b2Vec2 q(-8.0f, -3.0f);
    b2Body* lone = MakeBox(world, q, b2Vec2(1.0f, 1.0f));
    pindle::CPindleGraphicsBridge* loneBridge = Attach(lone, "removeable");
    EXPECT_FALSE(At(q, false)) << "a drawn box alone is not the editor's without any body";
    EXPECT_EQ(BodyOf(At(q, true).get()), lone);
    // Nothing but the id on the bridge changes here, and the same body becomes pickable without
    // any body: the id decides, not the shape.
    loneBridge->SetId("da_rocket_2");
    EXPECT_EQ(BodyOf(At(q, false).get()), lone) << "rockets are";
    EXPECT_FALSE(At(b2Vec2(12.0f, -12.0f), true)) << "nothing there";
}

// Takes a body, a wall pin and a user pin in turn. The steps build on each other: each expected
// position starts from where the step before left the object.
TEST_F(EditorDraggablesTest, HandlesMoveAndTurnTheirObjects)
{
    const pindle::CCamera* camera = pindle::CCamera::GetSingleton();
    b2Body* body = MakeBox(task->GetWorld(), b2Vec2(1.0f, -2.0f), b2Vec2(1.0f, 0.5f));
    pindle::CPindleGraphicsBridge* bridge = Attach(body, "removeable");
    // The handle is built directly on the stack instead of being picked. It refers to the body
    // without owning it.
    pindle::CDraggableBody bodyHandle(body, task->GetWorld(), task->GetBridgeFactory());
    EXPECT_EQ(bodyHandle.GetScreenPosition(), Screen(b2Vec2(1.0f, -2.0f)));

    // DragTo takes an absolute screen point, whereas MoveBy below takes a shift in pixels.
    bodyHandle.DragTo(Screen(b2Vec2(3.0f, -4.0f)));
    EXPECT_NEAR(body->GetCenterPosition().x, 3.0f, 1e-5f);
    EXPECT_NEAR(body->GetCenterPosition().y, -4.0f, 1e-5f);
    EXPECT_NEAR(bridge->GetLastPosition().x, 3.0f, 1e-5f) << "the picture follows";
    // 32 pixels are one unit, so x goes from 3 to 4.
    bodyHandle.MoveBy(Vec2f(32.0f, 0.0f));
    EXPECT_NEAR(body->GetCenterPosition().x, 4.0f, 1e-5f);

    // A quarter turn about a centre 2 units to the left: the body turns and goes round.
    const float quarter = 1.5707964f;
    bodyHandle.RotateAround(Screen(b2Vec2(2.0f, -4.0f)), quarter);
    EXPECT_NEAR(body->GetRotation(), quarter, 1e-5f);
    // Seen from the centre (2, -4) the body at (4, -4) lies at (2, 0). A positive quarter turn
    // makes that (0, 2), so the body ends at (2, -2). With y growing downward this is clockwise on
    // the screen.
    EXPECT_NEAR(body->GetCenterPosition().x, 2.0f, 1e-4f);
    EXPECT_NEAR(body->GetCenterPosition().y, -2.0f, 1e-4f);
    // The rotate handle lies just beyond the body's corner up and right in its own frame.
    const Vec2f tip = bodyHandle.GetRotateHandlePosition();
    // The box was made with (1, 0.5), and 0.25 is added to each side; the negative y is up.
    // GetWorldPoint applies the quarter turn, so the local (1.25, -0.75) becomes (0.75, 1.25) from
    // the body's centre.
    const b2Vec2 corner = body->GetWorldPoint(b2Vec2(1.25f, -0.75f));
    EXPECT_NEAR(tip.x, Screen(corner).x, 0.01f);
    EXPECT_NEAR(tip.y, Screen(corner).y, 0.01f);
    // A handle without a body answers with the zero point instead of reading through the null
    // pointer.
    EXPECT_EQ(pindle::CDraggableBody(nullptr, nullptr, nullptr).GetRotateHandlePosition(), Vec2f(0.0f, 0.0f));

    // The task takes the pin into its list, and the test goes on using the same pointer.
    CWallPin* pin = CWallPin::CWallPinAt(CWallPin::Vec2i(300, 200), 2);
    task->AddWallPin(pin);
    pindle::CDraggableWallPin pinHandle(pin);
    EXPECT_EQ(pinHandle.GetScreenPosition(), Vec2f(300.0f, 200.0f));
    pinHandle.DragTo(Vec2f(340.75f, 210.5f));
    EXPECT_EQ(pinHandle.GetScreenPosition(), Vec2f(340.75f, 210.5f));
    // The pin itself holds whole pixels, with the fraction cut off, while the handle keeps the
    // exact point. 340.75 becomes 340 in the pin but stays 340.75 in the handle.
    EXPECT_EQ(pin->screenPosition, CWallPin::Vec2i(340, 210));
    pinHandle.EndDrag();
    EXPECT_FALSE(pin->dragging);
    // The kept fraction matters here. From the centre the handle lies at exactly (40, 0), which
    // turns into (0, 40) and gives (300.75, 250.5). Starting from the pin's whole pixels (340,
    // 210) would give (301.25, 249.75), outside the tolerance.
    pinHandle.RotateAround(Vec2f(300.75f, 210.5f), quarter);
    EXPECT_NEAR(pinHandle.GetScreenPosition().x, 300.75f, 1e-3f);
    EXPECT_NEAR(pinHandle.GetScreenPosition().y, 250.5f, 1e-3f);

    CUserPin* userPin = AddUserPin(b2Vec2(0.0f, 0.0f));
    pindle::CDraggableUserPin userHandle(userPin);
    // A pin at the physics origin appears at the camera's origin, which makes the shift below easy
    // to convert: (64, -32) pixels are (2, -1) units.
    EXPECT_EQ(userHandle.GetScreenPosition(), camera->GetOrigin());
    userHandle.DragTo(camera->GetOrigin() + Vec2f(64.0f, -32.0f));
    EXPECT_NEAR(userPin->GetPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(userPin->GetPosition().y, -1.0f, 1e-5f);

    // Same object, same kind.
    pindle::CDraggableUserPin sameUser(userPin);
    pindle::CDraggableWallPin samePin(pin);
    EXPECT_TRUE(sameUser.IsSameObject(&userHandle));
    EXPECT_TRUE(samePin.IsSameObject(&pinHandle));
    EXPECT_FALSE(samePin.IsSameObject(&userHandle));
    EXPECT_FALSE(samePin.IsSameObject(nullptr));
}

// A handle that counts its deletions; the same object means the same number.
class CCountedHandle : public IDraggableInterface
{
public:
    // The counter belongs to the test and must outlive the handle, because the destructor writes
    // to it.
    CCountedHandle(int object, int* deleted, Vec2f at = Vec2f(0.0f, 0.0f)) : object(object), deleted(deleted), at(at) {}
    ~CCountedHandle() override { ++*deleted; }
    int GetType() const override { return 99; }
    // Null and handles of another class both fail the cast and count as different, the same
    // answers the real handles give above.
    bool IsSameObject(const IDraggableInterface* other) const override
    {
        const auto* o = dynamic_cast<const CCountedHandle*>(other);
        return o && o->object == object;
    }
    Vec2f GetScreenPosition() const override { return at; }
    // Only the position is stored. Relative moves are not overridden and come from the base class.
    void DragTo(const Vec2f& p) override { at = p; }
    void EndDrag() override { ++ends; }
    void RotateAround(const Vec2f& c, float a) override { at.RotateAround(c, a); }
    void SetHighlight(bool on) override { highlighted = on; }
    void Serialize(vosk::CXmlFileSys&) override {}

    int object;
    int* deleted;
    Vec2f at;
    int ends = 0;
    bool highlighted = false;
};

// The fake handles make visible what the selection does to its members: which ones it deletes,
// highlights, moves and ends the drag for.
TEST_F(EditorDraggablesTest, SelectionTakesEachObjectOnceAndMovesAllTogether)
{
    int deleted = 0;
    CEditorSelection selection(task.get());
    // The selection takes over handles given to it, so a and b may be read until ReleaseDraggable
    // and not after it.
    auto* a = new CCountedHandle(1, &deleted, Vec2f(100.0f, 100.0f));
    auto* b = new CCountedHandle(2, &deleted, Vec2f(150.0f, 120.0f));
    selection.AddDraggable(a);
    selection.AddDraggable(b);
    // A second handle for object 1, at another position. It must be dropped although its address
    // and place differ from those of the first, and the null after it must add nothing.
    selection.AddDraggable(new CCountedHandle(1, &deleted));
    selection.AddDraggable(nullptr);
    EXPECT_EQ(deleted, 1) << "the duplicate is deleted";
    ASSERT_EQ(selection.GetDraggables().size(), 2u);
    EXPECT_TRUE(a->highlighted && b->highlighted);
    EXPECT_EQ(selection.GetScreenPosition(), Vec2f(100.0f, 100.0f)) << "the first handle sets the centre";
    // The probe stands for object 2 but is not a member. It lives on the stack until the test
    // ends, so its own deletion is not part of the counts checked below.
    CCountedHandle probe(2, &deleted);
    EXPECT_TRUE(selection.Contains(&probe));
    EXPECT_FALSE(selection.Contains(nullptr));

    // The selection's centre goes from (100, 100) to (110, 90), and that shift of (10, -10) is
    // applied to each member: b goes from (150, 120) to (160, 110).
    selection.DragTo(Vec2f(110.0f, 90.0f));
    EXPECT_EQ(a->at, Vec2f(110.0f, 90.0f));
    EXPECT_EQ(b->at, Vec2f(160.0f, 110.0f));
    selection.EndDrag();
    EXPECT_EQ(a->ends + b->ends, 2);

    // Mouse rotation: 0.05 radians or less is ignored and accumulates.
    EXPECT_FALSE(selection.IsOverRotatePoint(Vec2f(210.0f, 90.0f)));
    selection.RotateByMouse(Vec2f(210.0f, 94.0f));  // atan(0.04): ignored
    EXPECT_EQ(b->at, Vec2f(160.0f, 110.0f));
    // The angle is now about 0.08, above the limit of 0.05. Had the ignored move replaced the
    // remembered point, this step would be only about 0.04 and would be ignored as well, so slow
    // mouse movement would never turn anything.
    selection.RotateByMouse(Vec2f(210.0f, 98.0f));  // atan(0.08) from the remembered point
    const float turned = std::atan2(8.0f, 100.0f);
    Vec2f expected(160.0f, 110.0f);
    // b turns by the whole angle since the remembered point, about the selection's centre. Handle
    // a lies on that centre and stays where it is.
    expected.RotateAround(Vec2f(110.0f, 90.0f), turned);
    EXPECT_NEAR(b->at.x, expected.x, 1e-3f);
    EXPECT_NEAR(b->at.y, expected.y, 1e-3f);

    selection.ReleaseDraggable(true);
    // Three deletions: the duplicate from before, then a and b.
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(selection.GetDraggables().empty());
}

// ReleaseDraggable needs a task. Without one it logs an error and gives nothing up, and the
// destructor then deletes the handles.
TEST_F(EditorDraggablesTest, ASelectionWithoutTaskLogsAndKeepsItsHandlesUntilItGoes)
{
    // Declared outside the inner block so that the count can still be read after the selection has
    // been destroyed.
    int deleted = 0;
    {
        CEditorSelection selection;
        selection.AddDraggable(new CCountedHandle(1, &deleted));
        selection.ReleaseDraggable(true);
        EXPECT_EQ(selection.GetDraggables().size(), 1u);
        // The whole list is compared, so exactly one error line is allowed.
        EXPECT_EQ(ErrorLines(), (std::vector<std::string>{"CEditorSelection::ReleaseDraggable() - myPhysicsTask == NULL"}));
    }
    EXPECT_EQ(deleted, 1) << "nothing leaks";
}

TEST_F(EditorDraggablesTest, ForceObjectsPutTheSelectionInHandleDistanceMode)
{
    CForceObject* force = new CForceObject;
    // The task holds the force object. The handle added to the selection below merely refers to
    // it.
    task->GetForceObjects().push_back(force);
    CEditorSelection selection(task.get());
    selection.AddDraggable(new pindle::CDraggableForceObject(force));
    EXPECT_TRUE(selection.IsHandleDistanceMode());
    // In this mode the rotate point is the tip of the force object in pixels, so the user drags
    // the arrow's end.
    EXPECT_EQ(selection.GetRotatePoint(), force->GetPixelTip());
    selection.AddDraggable(new pindle::CDraggableUserPin(AddUserPin(b2Vec2(5.0f, 5.0f))));
    EXPECT_TRUE(selection.IsHandleDistanceMode()) << "once set, other handles do not clear it";

    // A second selection with no force object in it shows that the mode belongs to one selection
    // and does not come from the task.
    CEditorSelection pins(task.get());
    pins.AddDraggable(new pindle::CDraggableUserPin(AddUserPin(b2Vec2(6.0f, 5.0f))));
    EXPECT_FALSE(pins.IsHandleDistanceMode());
}

// Follows a selection through its file: first the structure of the XML, then the import that adds
// new pins beside the old ones.
TEST_F(EditorDraggablesTest, TwoUserPinsExportAsASelectionAndImportBackMoved)
{
    CUserPin* first = AddUserPin(b2Vec2(1.0f, -1.0f));
    CUserPin* second = AddUserPin(b2Vec2(3.0f, -2.0f));
    // Only the second pin gets the flag, so the import check can tell whether each pin keeps its
    // own value.
    second->SetRemoveable(true);
    CEditorSelection selection(task.get());
    selection.AddDraggable(new pindle::CDraggableUserPin(first));
    selection.AddDraggable(new pindle::CDraggableUserPin(second));
    ASSERT_TRUE(task->ExportDraggable(&selection, "pins.xml"));

    vosk::CXmlNode* root = vosk::XmlReadFile("pins.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "Draggable");
    int type = 0;
    EXPECT_TRUE(root->ReadAttribute("type", type));
    // 6 is the type number of a selection, and 5 below is that of a user pin. The numbers are
    // written out because files already saved depend on them.
    EXPECT_EQ(type, 6);
    std::vector<std::string> children;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        vosk::CXmlNode* child = root->GetChild(unsigned(i));
        children.push_back(child->GetName());
        if (child->GetName() == "Draggable") {
            int childType = 0;
            EXPECT_TRUE(child->ReadAttribute("type", childType));
            EXPECT_EQ(childType, 5);
            EXPECT_NE(child->GetChild(0), nullptr);
            EXPECT_EQ(child->GetChild(0)->GetName(), "UserPin");
        }
    }
    // The order matters too: the selection's own two points come before its members, and the
    // members follow in the order they were added.
    EXPECT_EQ(children, (std::vector<std::string>{"CenterPoint", "RotateSpritePoint", "Draggable", "Draggable"}));
    // The tree read by XmlReadFile belongs to the caller, and freeing the root frees the nodes
    // below it.
    vosk::CXmlNode::FreeNode(root);

    // Imported at a point 2 units right of the first pin: both arrive moved by that.
    ASSERT_TRUE(task->CreateDraggable("pins.xml", b2Vec2(3.0f, -1.0f)));
    const std::vector<CUserPin*>& pins = task->GetUserPins()->GetPins();
    // The import adds to the level and replaces nothing. The originals stay at 0 and 1, and the
    // copies follow in file order.
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_NEAR(pins[2]->GetPosition().x, 3.0f, 1e-4f);
    EXPECT_NEAR(pins[2]->GetPosition().y, -1.0f, 1e-4f);
    // The centre moves from the first pin's (1, -1) to (3, -1), a shift of (2, 0). The second pin
    // therefore goes from (3, -2) to (5, -2).
    EXPECT_NEAR(pins[3]->GetPosition().x, 5.0f, 1e-4f);
    EXPECT_NEAR(pins[3]->GetPosition().y, -2.0f, 1e-4f);
    EXPECT_FALSE(pins[2]->IsRemoveable());
    EXPECT_TRUE(pins[3]->IsRemoveable());
    EXPECT_EQ(pins[2]->GetWorld(), task->GetWorld()) << "imported pins join the level's world";
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(EditorDraggablesTest, WallPinAndForceObjectFilesImportIntoTheLevel)
{
    task->AddWallPin(CWallPin::CWallPinAt(CWallPin::Vec2i(320, 240), 3));
    pindle::CDraggableWallPin pinHandle(task->GetWallPins()[0]);
    ASSERT_TRUE(task->ExportDraggable(&pinHandle, "pin.xml"));
    ASSERT_TRUE(task->CreateDraggable("pin.xml", b2Vec2(0.0f, 0.0f)));
    ASSERT_EQ(task->GetWallPins().size(), 2u);
    // The physics origin lies at pixel (512, 584) here, so the saved place (320, 240) has been
    // replaced by the import point.
    EXPECT_EQ(task->GetWallPins()[1]->screenPosition, CWallPin::Vec2i(512, 584)) << "dragged to the point";
    EXPECT_EQ(task->GetWallPins()[1]->GetTask(), task.get());

    CForceObject* force = new CForceObject;
    force->SetDirectionVector(CForceObject::Vec2f(3.0f, 0.0f));
    task->GetForceObjects().push_back(force);
    pindle::CDraggableForceObject forceHandle(force);
    ASSERT_TRUE(task->ExportDraggable(&forceHandle, "force.xml"));
    ASSERT_TRUE(task->CreateDraggable("force.xml", b2Vec2(4.0f, -2.0f)));
    ASSERT_EQ(task->GetForceObjects().size(), 2u);
    // The import moves the force object to the given point, but its direction is a vector and must
    // not change with the position.
    EXPECT_EQ(task->GetForceObjects()[1]->GetDirection(), CForceObject::Vec2f(3.0f, 0.0f));
    EXPECT_NEAR(task->GetForceObjects()[1]->GetPosition().x, 4.0f, 1e-4f);
    EXPECT_NEAR(task->GetForceObjects()[1]->GetPosition().y, -2.0f, 1e-4f);
}

// Counts the bodies a test has made. The world's own ground body is in the same list and is left
// out, so an untouched level gives 0.
int BodyCount(b2World* world)
{
    int n = 0;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        n += b != world->GetGroundBody();
    return n;
}

// The copy must differ from the original in its position alone, so rotation, mass and id are
// compared as well.
TEST_F(EditorDraggablesTest, ABodyFileMakesTheSameBodyAtTheImportPoint)
{
    // The last argument is the rotation, which is not zero so that losing it in the file would be
    // noticed.
    b2Body* body = MakeBox(task->GetWorld(), b2Vec2(1.0f, -2.0f), b2Vec2(1.5f, 0.5f), 2.0f, 0.25f);
    Attach(body, "removeable");
    pindle::CDraggableBody handle(body, task->GetWorld(), task->GetBridgeFactory());
    ASSERT_TRUE(task->ExportDraggable(&handle, "body.xml"));
    vosk::CXmlNode* root = vosk::XmlReadFile("body.xml");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetChild(0), nullptr);
    EXPECT_EQ(root->GetChild(0)->GetName(), "Body");
    vosk::CXmlNode::FreeNode(root);

    ASSERT_TRUE(task->CreateDraggable("body.xml", b2Vec2(6.0f, -5.0f)));
    ASSERT_EQ(BodyCount(task->GetWorld()), 2);
    b2Body* made = nullptr;
    // The import returns no pointer, so the new body is found as the one that is neither the
    // original nor the ground.
    for (b2Body* b = task->GetWorld()->GetBodyList(); b; b = b->GetNext())
        if (b != body && b != task->GetWorld()->GetGroundBody())
            made = b;
    ASSERT_NE(made, nullptr);
    EXPECT_NEAR(made->GetCenterPosition().x, 6.0f, 1e-4f);
    EXPECT_NEAR(made->GetCenterPosition().y, -5.0f, 1e-4f);
    EXPECT_NEAR(made->GetRotation(), 0.25f, 1e-5f);
    // An equal mass shows that the shape came back with its size and density.
    EXPECT_NEAR(made->GetMass(), body->GetMass(), 1e-4f);
    const pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(made);
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->GetId(), "removeable");
    EXPECT_NEAR(bridge->GetLastPosition().x, 6.0f, 1e-4f) << "the picture is on the body";

    // Without its "Body" element a body handle still makes a body, without shapes.
    std::ofstream("bare_body.xml") << "<Draggable type=\"3\" />";
    EXPECT_TRUE(task->CreateDraggable("bare_body.xml", b2Vec2(0.0f, 0.0f)));
    // The original, its copy and the body without shapes.
    EXPECT_EQ(BodyCount(task->GetWorld()), 3);
}

// A rope is many bodies that share one id on their bridges. Picking one segment has to lead to all
// of them, and an imported rope needs an id of its own.
TEST_F(EditorDraggablesTest, OneRopeSegmentGivesAHandleOfTheWholeRopeAndARopeReadBackIsANewRope)
{
    std::vector<b2Body*> rope;
    const std::vector<Vec2f> path = {{-4.0f, -6.0f}, {4.0f, -6.0f}};
    task->AddRope(Vec2f(0.0f, 0.0f), 0.0f, path, &rope, false, true, nullptr);
    // With at least three segments rope[1] exists and is not an end of the rope.
    ASSERT_GE(rope.size(), 3u);
    const std::string id = pindle::GetPindleBridge(rope[0])->GetId();
    ASSERT_NE(id.find("removeable"), std::string::npos);

    EXPECT_FALSE(At(rope[1]->GetCenterPosition(), false)) << "ropes are not the editor's without any body";
    std::unique_ptr<IDraggableInterface> handle = At(rope[1]->GetCenterPosition(), true);
    ASSERT_TRUE(handle);
    ASSERT_EQ(handle->GetType(), pindle::kDraggableRope);
    // Every body of the rope, in the world's list order.
    const std::vector<b2Body*> listed = task->GetBodiesById(id);
    ASSERT_EQ(listed.size(), rope.size());
    EXPECT_EQ(static_cast<pindle::CDraggableBodies*>(handle.get())->GetBodies(), listed);
    // The handle's position is that of the element at half the count in the listed order, so the
    // order checked above affects where a drag starts.
    EXPECT_EQ(handle->GetScreenPosition(), Screen(listed[listed.size() / 2]->GetCenterPosition()));

    std::vector<b2Vec2> before;
    for (b2Body* body : rope)
        before.push_back(body->GetCenterPosition());
    // (64, -32) pixels are (2, -1) units. Each segment must move by the same amount, or the rope
    // would be stretched.
    handle->MoveBy(Vec2f(64.0f, -32.0f));
    for (size_t i = 0; i < rope.size(); ++i) {
        EXPECT_NEAR(rope[i]->GetCenterPosition().x, before[i].x + 2.0f, 1e-4f);
        EXPECT_NEAR(rope[i]->GetCenterPosition().y, before[i].y - 1.0f, 1e-4f);
    }

    ASSERT_TRUE(task->ExportDraggable(handle.get(), "rope.xml"));
    ASSERT_TRUE(task->CreateDraggable("rope.xml", b2Vec2(0.0f, 2.0f)));
    std::vector<b2Body*> copies;
    std::string copyId;
    for (b2Body* b = task->GetWorld()->GetBodyList(); b; b = b->GetNext()) {
        const pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(b);
        // The copies are the bodies with a rope id other than the original one. Bodies without a
        // bridge have no id and are passed over.
        if (bridge && bridge->GetId() != id && bridge->GetId().find("da_rope") != std::string::npos) {
            copies.push_back(b);
            copyId = bridge->GetId();
        }
    }
    EXPECT_EQ(copies.size(), rope.size());
    EXPECT_NE(copyId.find("removeable"), std::string::npos) << copyId;
    // The handle gathers its bodies by id, so a repeated number would join the old and the new
    // rope into one object.
    EXPECT_GT(pindle::GetRopeNumber(copyId), pindle::GetRopeNumber(id)) << "a fresh number";
    // The counter holds the last number given out, which must be the one the copy received.
    EXPECT_EQ(pindle::GetRopeNumber(copyId), task->GetRopeIds().GetCounter());

    // A rope handle without bodies writes only its type.
    pindle::CDraggableBodies empty(std::vector<b2Body*>(), task->GetWorld(), task.get());
    ASSERT_TRUE(task->ExportDraggable(&empty, "empty_rope.xml"));
    vosk::CXmlNode* root = vosk::XmlReadFile("empty_rope.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetChildCount(), 0);
    vosk::CXmlNode::FreeNode(root);
    EXPECT_EQ(empty.GetScreenPosition(), Vec2f(0.0f, 0.0f));
    EXPECT_EQ(empty.GetRotateHandlePosition(), Vec2f(0.0f, 0.0f));
}

TEST_F(EditorDraggablesTest, FilesTheFactoryCannotUseChangeNothing)
{
    // A null text stands for a file that does not exist, as opposed to one that is empty.
    struct Case
    {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"no type", "<Draggable><UserPin /></Draggable>"},
        {"type 0", "<Draggable type=\"0\" />"},
        {"type 8", "<Draggable type=\"8\" />"},
        {"not a number", "<Draggable type=\"pin\" />"},
        {"empty file", ""},
        {"missing file", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Errors of the case before must go, since one error line is expected for each case.
        log.listener.lines.clear();
        // The temporary stream is closed at the end of its statement, so the text is on disk
        // before the import reads it. The missing-file case has to delete the file the earlier
        // cases left.
        if (c.text)
            std::ofstream("bad.xml") << c.text;
        else
            std::remove("bad.xml");
        // The level must also stay as it was: a refused file may leave no pin or body behind.
        EXPECT_FALSE(task->CreateDraggable("bad.xml", b2Vec2(0.0f, 0.0f)));
        EXPECT_EQ(ErrorLines().size(), 1u);
        EXPECT_TRUE(task->GetUserPins()->GetPins().empty());
        EXPECT_TRUE(task->GetWallPins().empty());
        EXPECT_EQ(BodyCount(task->GetWorld()), 0);
    }
    CDraggableInterfaceFactory factory(task.get());
    // A null node is answered with null too, without a file being involved.
    EXPECT_EQ(factory.CreateFromXml(nullptr), nullptr);

    // A selection skips the members the factory cannot make.
    std::ofstream("mixed.xml") << "<Draggable type=\"6\"><CenterPoint x=\"512\" y=\"584\" />"
                                  "<Draggable type=\"5\"><UserPin><Position x=\"1\" y=\"0\" /></UserPin></Draggable>"
                                  "<Draggable type=\"8\" /><Draggable />"
                                  "<Draggable type=\"5\"><UserPin><Position x=\"2\" y=\"0\" /></UserPin></Draggable>"
                                  "</Draggable>";
    // The saved centre (512, 584) is the physics origin, so importing at (0, 1) shifts the members
    // by one unit down: (1, 0) becomes (1, 1) and (2, 0) becomes (2, 1). The two unusable members
    // between the pins do not stop the second pin from being read.
    EXPECT_TRUE(task->CreateDraggable("mixed.xml", b2Vec2(0.0f, 1.0f)));
    ASSERT_EQ(task->GetUserPins()->GetPins().size(), 2u);
    EXPECT_NEAR(task->GetUserPins()->GetPins()[1]->GetPosition().x, 2.0f, 1e-4f);
    EXPECT_NEAR(task->GetUserPins()->GetPins()[1]->GetPosition().y, 1.0f, 1e-4f);

    // A wall-pin handle without its pin element still makes a pin.
    std::ofstream("bare.xml") << "<Draggable type=\"1\" />";
    EXPECT_TRUE(task->CreateDraggable("bare.xml", b2Vec2(1.0f, 1.0f)));
    EXPECT_EQ(task->GetWallPins().size(), 1u);
}

}  // namespace
