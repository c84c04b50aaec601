/*
 * Sends mouse, focus and keyboard events into small widget trees and compares the journal, a list
 * of widget names and event type numbers in order of delivery, with what the routing should have
 * sent. In these numbers 1 is a move, 2 and 3 are the out and over notices, 4 is a press, 8 asks
 * for or reports the focus and 9 reports its loss. The hovered and focused widgets, the keyboard
 * receiver and the mouse captures are kept outside the widget trees, so the steps of a test build
 * on each other and the journal is cleared between them. Later tests use handlers that delete,
 * release or capture during delivery, and a camera that maps pointer positions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui_test_support.h"
#include "vosk/gfx/camera.h"
#include "vosk/ui/eventbase.h"
#include "vosk/ui/widget.h"

using namespace uitest;
using vosk::ui::CFocusEvent;
using vosk::ui::CMouseEvent;
using vosk::ui::IEvent;

namespace {

typedef UiTest RoutingTest;
typedef std::vector<CDelivery> Deliveries;

// A window with a client area, a button over the client area and an empty corner.
struct CScene
{
    // All rectangles are in the window's coordinates, not relative to the parent: the button
    // covers x 50 to 89 and y 50 to 69, though its parent starts at y 20.
    CScene()
        : window(nullptr, Rect(0, 0, 200, 200), "window"),
          client(new CRecorder(&window, Rect(0, 20, 200, 180), "client")),
          button(new CRecorder(client, Rect(50, 50, 40, 20), "button"))
    {
    }
    // The order of these members matters: the client is built with the window's address and the
    // button with the client pointer, and members are initialised in the order they are declared.
    CRecorder window;
    CRecorder* client;
    CRecorder* button;
};

}  // namespace

TEST_F(RoutingTest, MouseEventsReachTheDeepestFrontMostWidgetUnderThePointer)
{
    CScene scene;
    const struct
    {
        int x, y;
        const char* widget;
    } presses[] = {
        {60, 60, "button"}, {10, 100, "client"}, {10, 10, "window"}, {89, 69, "button"}, {90, 69, "client"},
    };
    for (const auto& p : presses) {
        Journal().clear();
        scene.window.HandleEvent(Mouse(IEvent::event_mouse_button_down, p.x, p.y, 1));
        // A press may be preceded by hover notices, so only the last entry is compared; back()
        // must not be called on an empty journal.
        ASSERT_FALSE(Journal().empty());
        EXPECT_EQ(Journal().back(), (CDelivery{p.widget, 4})) << p.x << ", " << p.y;
    }
    // The client is still hovered from the last press, yet a move outside the window does not even
    // send it an out notice.
    Journal().clear();
    scene.window.HandleEvent(Mouse(IEvent::event_mouse_move, 300, 10));  // outside: nobody
    EXPECT_TRUE(Journal().empty());

    // Types that are not routed: keyboard, focus-lost, and the notices made by the routing.
    for (int type : {2, 3, 6, 7, 9})
        scene.window.HandleEvent(Mouse(type, 60, 60));
    scene.window.HandleEvent(vosk::ui::CKeyboardEvent(6, 97, 'a'));
    EXPECT_TRUE(Journal().empty());
}

TEST_F(RoutingTest, HoverChangesSendOutThenOverBeforeTheEvent)
{
    CScene scene;
    // Nothing is hovered yet, so the first move brings an over notice without an out notice before
    // it.
    scene.window.HandleEvent(Mouse(1, 60, 60));
    EXPECT_EQ(Journal(), (Deliveries{{"button", 3}, {"button", 1}}));
    Journal().clear();
    scene.window.HandleEvent(Mouse(1, 61, 60));  // same widget: no notices
    EXPECT_EQ(Journal(), (Deliveries{{"button", 1}}));
    Journal().clear();
    scene.window.HandleEvent(Mouse(1, 10, 100));
    EXPECT_EQ(Journal(), (Deliveries{{"button", 2}, {"client", 3}, {"client", 1}}));
    EXPECT_EQ(vosk::ui::GetHoveredWidget(), scene.client);

    // An ignored notice is not sent, but the hovered state moves all the same.
    scene.client->SetEventIgnored(2, true);
    scene.button->SetEventIgnored(3, true);
    Journal().clear();
    scene.window.HandleEvent(Mouse(4, 60, 60, 1));
    EXPECT_EQ(Journal(), (Deliveries{{"button", 4}}));
    EXPECT_EQ(vosk::ui::GetHoveredWidget(), scene.button);
}

TEST_F(RoutingTest, IgnoredTypesFallThroughToTheWidgetBehind)
{
    CScene scene;
    // It covers x and y from 40 to 139, so the whole button lies under it.
    CRecorder* over = new CRecorder(scene.client, Rect(40, 40, 100, 100), "over");  // in front of the button
    over->SetEventIgnored(1, true);
    scene.window.HandleEvent(Mouse(1, 60, 60));
    EXPECT_EQ(Journal().back(), (CDelivery{"button", 1}));
    scene.window.HandleEvent(Mouse(4, 60, 60, 1));
    EXPECT_EQ(Journal().back(), (CDelivery{"over", 4}));

    // When every child ignores the type, their parent takes it; when the parent ignores it
    // too, nobody does.
    scene.button->SetEventIgnored(5, true);
    over->SetEventIgnored(5, true);
    scene.window.HandleEvent(Mouse(5, 60, 60, 1));
    EXPECT_EQ(Journal().back(), (CDelivery{"client", 5}));
    // The client became hovered with the previous event. Now that it ignores type 5 as well, the
    // event ends at the window, and the hover moves there first: out to the client, over to the
    // window, then the event itself.
    scene.client->SetEventIgnored(5, true);
    Journal().clear();
    scene.window.HandleEvent(Mouse(5, 60, 60, 1));
    EXPECT_EQ(Journal(), (Deliveries{{"client", 2}, {"window", 3}, {"window", 5}}));
}

TEST_F(RoutingTest, FocusRequestsGoToTheDeepestWidgetThatTakesFocus)
{
    CScene scene;
    // The last argument makes a widget take the focus. The scene's own widgets are made without
    // it, so the request at (10, 10) finds no taker and stays unhandled.
    CRecorder* input = new CRecorder(scene.client, Rect(100, 100, 50, 20), "input", true);
    CRecorder* other = new CRecorder(scene.client, Rect(0, 100, 50, 20), "other", true);

    CFocusEvent nowhere(8, 10, 10);
    scene.window.HandleEvent(nowhere);
    EXPECT_FALSE(nowhere.IsHandled());
    EXPECT_TRUE(Journal().empty());

    CFocusEvent onInput(8, 110, 110);
    scene.window.HandleEvent(onInput);
    EXPECT_TRUE(onInput.IsHandled());
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), input);
    EXPECT_TRUE(vosk::ui::IsKeyboardReceiver(input));
    EXPECT_EQ(Journal(), (Deliveries{{"input", 8}}));

    Journal().clear();
    CFocusEvent again(8, 111, 111);  // the focused widget: handled, nothing sent
    scene.window.HandleEvent(again);
    EXPECT_TRUE(again.IsHandled());
    EXPECT_TRUE(Journal().empty());

    // The old widget hears of its loss before the new one hears of its gain.
    CFocusEvent onOther(8, 10, 110);
    scene.window.HandleEvent(onOther);
    EXPECT_EQ(Journal(), (Deliveries{{"input", 9}, {"other", 8}}));
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), other);

    // A focused widget that ignores type 9 loses the focus without a word.
    other->SetEventIgnored(9, true);
    Journal().clear();
    scene.window.HandleEvent(CFocusEvent(8, 110, 110));
    EXPECT_EQ(Journal(), (Deliveries{{"input", 8}}));
}

TEST_F(RoutingTest, SetFocusTellsBothWidgetsWithoutAsking)
{
    CScene scene;
    CRecorder* input = new CRecorder(scene.client, Rect(100, 100, 50, 20), "input", true);
    scene.window.SetFocus(nullptr);
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), nullptr);
    scene.window.SetFocus(scene.button);  // gets type 8 though it ignores it
    EXPECT_EQ(Journal(), (Deliveries{{"button", 8}}));
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), scene.button);
    Journal().clear();
    // The first call moves the focus from the button and records only the gain. In the second,
    // input is both the loser and the winner, so it gets 9 and then 8, whereas a routed request at
    // the focused widget sends nothing.
    scene.window.SetFocus(input);  // the button ignores 9
    scene.window.SetFocus(input);  // no test whether it had the focus already
    EXPECT_EQ(Journal(), (Deliveries{{"input", 8}, {"input", 9}, {"input", 8}}));
}

TEST_F(RoutingTest, ADestroyedFocusedWidgetLeavesNoKeyboardReceiver)
{
    CScene scene;
    CRecorder* input = new CRecorder(scene.client, Rect(100, 100, 50, 20), "input", true);
    scene.window.SetFocus(input);
    delete input;
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), nullptr);
    // Asking with null tests that there is no receiver at all; the key sent next then reaches
    // nobody.
    EXPECT_TRUE(vosk::ui::IsKeyboardReceiver(nullptr));
    Journal().clear();
    vosk::ui::SendToKeyboardReceiver(vosk::ui::CKeyboardEvent(6, 97, 'a'));
    EXPECT_TRUE(Journal().empty());
}

// Handlers that delete widgets while the routing still holds them.
namespace {

// Deletes itself when an event of type deleteOn arrives, so it must be made with new and nobody
// else may delete it after that event.
class CSelfDeleting : public CRecorder
{
public:
    CSelfDeleting(CWidget* parent, const CRect<int>& rect, int deleteOn, bool takesFocus = false)
        : CRecorder(parent, rect, "doomed", takesFocus), deleteOn(deleteOn)
    {
    }
    void OnMouseEvent(const CMouseEvent& e) override
    {
        // The delivery is recorded first, because no member may be touched once the object is
        // gone.
        CRecorder::OnMouseEvent(e);
        if (e.type == deleteOn)
            delete this;
    }
    void OnFocusEvent(const CFocusEvent& e) override
    {
        CRecorder::OnFocusEvent(e);
        if (e.type == deleteOn)
            delete this;
    }
    int deleteOn;
};

}  // namespace

TEST_F(RoutingTest, AWidgetDeletingItselfInAHandlerEndsTheRouting)
{
    // With type 3 the widget dies in the over notice of the first move; with type 2 it survives
    // that one and dies in the out notice of the second. Either way only the button is left as the
    // client's child.
    for (int type : {2, 3}) {
        CScene scene;
        new CSelfDeleting(scene.client, Rect(100, 100, 20, 20), type);
        scene.window.HandleEvent(Mouse(1, 110, 110));
        scene.window.HandleEvent(Mouse(1, 10, 100));
        EXPECT_EQ(scene.client->GetChildren().size(), 1u) << "deleted on " << type;
        EXPECT_EQ(vosk::ui::GetHoveredWidget(), scene.client);
        Reset();
    }

    // The widget taking the focus is deleted by its own focus-gained handler.
    CScene scene;
    new CSelfDeleting(scene.client, Rect(100, 100, 20, 20), 8, true);
    // The request belongs to the test, not to the widget, so its handled state can still be read
    // after the widget is gone.
    CFocusEvent request(8, 110, 110);
    scene.window.HandleEvent(request);
    EXPECT_TRUE(request.IsHandled());
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), nullptr);
    EXPECT_TRUE(vosk::ui::IsKeyboardReceiver(nullptr));
}

// Mouse capture

namespace {

// A capture entry that is no widget. On each mouse event it records the type and then does what
// its fields ask, in this order: delete the victim, release itself, capture another entry.
class CCaptured : public vosk::ui::IEventBase
{
public:
    void HandleEvent(const IEvent&) override {}
    void OnMouseEvent(const CMouseEvent& e) override
    {
        calls.push_back(e.type);
        if (victim) {
            delete victim;
            // Cleared so that the next event does not delete the same object again.
            victim = nullptr;
        }
        if (releaseSelf)
            vosk::ui::ReleaseMouse(this);
        if (captureOnCall)
            vosk::ui::CaptureMouse(captureOnCall);
    }
    std::vector<int> calls;
    CCaptured* victim = nullptr;
    bool releaseSelf = false;
    vosk::ui::IEventBase* captureOnCall = nullptr;
};

}  // namespace

TEST_F(RoutingTest, CaptureWalkSurvivesEntriesDeletingOthers)
{
    CCaptured first, last;
    CCaptured* middle = new CCaptured;
    // The middle entry is deleted while the walk is at the first one, before its own turn; the
    // last entry must still get the event.
    first.victim = middle;
    vosk::ui::CaptureMouse(&first);
    vosk::ui::CaptureMouse(middle);
    vosk::ui::CaptureMouse(&first);  // no duplicates
    vosk::ui::CaptureMouse(&last);
    vosk::ui::SendToMouseCapture(Mouse(1, 0, 0));
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(last.calls.size(), 1u);
    EXPECT_FALSE(vosk::ui::IsMouseCaptured(middle));  // its destructor left the list

    // An entry captured during a walk waits for the next event.
    CCaptured late;
    // The first entry captures late on every event, so also on the second one here, and late still
    // gets that event just once.
    first.captureOnCall = &late;
    vosk::ui::SendToMouseCapture(Mouse(4, 0, 0, 1));
    EXPECT_TRUE(late.calls.empty());
    vosk::ui::SendToMouseCapture(Mouse(5, 0, 0, 1));
    EXPECT_EQ(late.calls, (std::vector<int>{5}));
    vosk::ui::ReleaseMouse(&first);
    vosk::ui::ReleaseMouse(&last);
    vosk::ui::ReleaseMouse(&late);
}

TEST_F(RoutingTest, ReleasingTheOnlyCaptureEndsTheWalk)
{
    CCaptured only;
    only.releaseSelf = true;
    vosk::ui::CaptureMouse(&only);
    vosk::ui::SendToMouseCapture(Mouse(1, 0, 0));
    // The entry released itself during the first event, so this one finds an empty list and the
    // count stays at 1.
    vosk::ui::SendToMouseCapture(Mouse(1, 0, 0));
    EXPECT_EQ(only.calls.size(), 1u);
    EXPECT_FALSE(vosk::ui::IsMouseCaptured(&only));
}

// Positions outside screen space go through the current camera.
namespace {

class CDoublingCamera : public vosk::ICamera
{
public:
    bool IsIdentity() override { return false; }
    vosk::CTransformedRect TransformRect(const CRect<float>&, float) override { return vosk::CTransformedRect(); }
    // Doubles a coordinate and subtracts 1000: 460 becomes 920 - 1000 = -80.
    vosk::math::CVector2<int> ScreenToWorld(const vosk::math::CVector2<int>& p) override
    {
        return vosk::math::CVector2<int>(p.x * 2 - 1000, p.y * 2 - 1000);
    }
};

}  // namespace

TEST_F(RoutingTest, WorldSpaceMapsPointerPositionsThroughTheCamera)
{
    CDoublingCamera camera;
    vosk::SetCamera(&camera);
    // Covers -100 to -51 on both axes: the mapped point (-80, -80) lies inside, the screen point
    // (460, 460) outside.
    CRecorder world(nullptr, Rect(-100, -100, 50, 50), "world");
    CMouseEvent move = Mouse(1, 460, 460);
    EXPECT_EQ(move.GetPosition(), vosk::math::CVector2<int>(460, 460));
    world.HandleEvent(move);
    EXPECT_TRUE(Journal().empty());

    // The position is worked out at each call, not when the event is made: the same move object
    // now gives the mapped point.
    vosk::ui::SetScreenSpace(false);
    EXPECT_EQ(move.GetPosition(), vosk::math::CVector2<int>(-80, -80));
    EXPECT_EQ(CFocusEvent(8, 460, 460).GetPosition(), vosk::math::CVector2<int>(-80, -80));
    world.HandleEvent(move);
    EXPECT_EQ(Journal().back(), (CDelivery{"world", 1}));
    // The camera is a local object, so the global pointer to it must be cleared before the test
    // returns.
    vosk::SetCamera(nullptr);
}
