// GUI elements: dragging an inner sprite with the left mouse button through the mouse hub,
// driven by the event bridge as the event task drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sprite_fakes.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/gfx/guielement.h"
#include "vosk/input/mouse.h"

namespace {

using vosk::CMouse;
using vosk::CRect;
using vosk::vxgui::CGuiElement;

// Notes the presses it gets.
class CBehind : public vosk::CMouseableImpl
{
public:
    explicit CBehind(const CRect<int>& r) : rect(r) {}
    CRect<int> GetMouseRect() const override { return rect; }
    void OnMouseButtonDown(int buttons) override { presses.push_back(buttons); }
    CRect<int> rect;
    std::vector<int> presses;
};

class GuiElementTest : public spritetest::FakeSurfaceTest
{
protected:
    void SetUp() override
    {
        FakeSurfaceTest::SetUp();
        CMouse::Delete();
        bridge = vosk::CEventBridge::GetSingleton();
        hub = CMouse::GetSingleton();
    }
    void TearDown() override
    {
        CMouse::Delete();
        FakeSurfaceTest::TearDown();
    }

    // An element over a 20 x 30 sprite at (x, y).
    static CGuiElement* Element(int x, int y)
    {
        auto* inner = new vosk::CSprite(new spritetest::CFakePixel(20, 30));
        inner->SetPosition(x, y);
        return new CGuiElement(inner);
    }

    void Move(int x, int y) { bridge->MouseMove(x, y, 1, 1); }

    vosk::CEventBridge* bridge = nullptr;
    CMouse* hub = nullptr;
};

TEST_F(GuiElementTest, TheLeftButtonDragsTheInnerSpriteAtTheOffsetOfThePress)
{
    CGuiElement* element = Element(90, 80);
    EXPECT_EQ(element->GetRect(), CRect<int>(90, 80, 20, 30));
    EXPECT_EQ(element->GetMouseRect(), element->GetRect());
    EXPECT_TRUE(element->IsMouseBlocking());

    // The right button does not drag.
    Move(100, 100);
    bridge->MouseButtonDown(4);
    Move(150, 120);
    bridge->MouseButtonUp(4);
    EXPECT_EQ(element->GetRect(), CRect<int>(90, 80, 20, 30));
    EXPECT_FALSE(element->IsDragging());

    // Pressed at (100, 100), moved to (150, 120): the sprite stands at (140, 100), and it
    // follows the pointer beyond its own rectangle until the release.
    Move(100, 100);
    bridge->MouseButtonDown(1);
    EXPECT_TRUE(element->IsDragging());
    Move(150, 120);
    EXPECT_EQ(element->GetInnerSprite()->GetX(), 140);
    EXPECT_EQ(element->GetInnerSprite()->GetY(), 100);
    Move(600, 500);
    EXPECT_EQ(element->GetRect(), CRect<int>(590, 480, 20, 30));
    bridge->MouseButtonUp(1);
    EXPECT_FALSE(element->IsDragging());
    Move(700, 700);
    EXPECT_EQ(element->GetRect(), CRect<int>(590, 480, 20, 30));

    // Other buttons while dragging change nothing.
    Move(595, 485);
    bridge->MouseButtonDown(1);
    bridge->MouseButtonDown(2);
    bridge->MouseButtonUp(2);
    Move(605, 495);
    EXPECT_EQ(element->GetRect(), CRect<int>(600, 490, 20, 30));
    bridge->MouseButtonUp(1);
    delete element;
}

TEST_F(GuiElementTest, ElementsBlockWhatLiesBehindThemAndDepthIsTheInnerSprites)
{
    CGuiElement* element = Element(0, 0);
    element->GetInnerSprite()->SetZ(42);
    EXPECT_EQ(element->GetZ(), 42);
    EXPECT_EQ(static_cast<vosk::IMouseable*>(element)->GetZ(), 42);
    CBehind behind(CRect<int>(0, 0, 500, 500));
    hub->AddMouseable(&behind);
    Move(5, 5);
    bridge->MouseButtonDown(1);
    bridge->MouseButtonUp(1);
    Move(300, 300);
    bridge->MouseButtonDown(1);
    bridge->MouseButtonUp(1);
    EXPECT_EQ(behind.presses, std::vector<int>{1});  // only where the element is not
    delete element;
    hub->RemoveMouseable(&behind);
}

TEST_F(GuiElementTest, DeletingAnElementWhileItIsDraggedLeavesBothHubLists)
{
    CGuiElement* element = Element(90, 80);
    Move(100, 100);
    bridge->MouseButtonDown(1);
    ASSERT_TRUE(element->IsDragging());
    EXPECT_EQ(hub->GetPressed(), element);
    delete element;  // the inner sprite goes with it
    EXPECT_EQ(hub->GetPressed(), nullptr);
    EXPECT_EQ(hub->GetHovered(), nullptr);
    // Nothing reaches the dead element (AddressSanitizer would see it).
    Move(150, 120);
    bridge->MouseButtonUp(1);
    bridge->MouseButtonDown(1);
    bridge->MouseButtonUp(1);
}

TEST_F(GuiElementTest, AnElementWithoutInnerSpriteIsHitNowhere)
{
    CGuiElement* empty = new CGuiElement(nullptr);
    EXPECT_TRUE(empty->IsDraggable());
    EXPECT_EQ(empty->GetRect(), CRect<int>(0, 0, 0, 0));
    EXPECT_EQ(empty->GetZ(), 0);
    CBehind behind(CRect<int>(0, 0, 10, 10));
    hub->AddMouseable(&behind);
    for (int xy : {0, 1}) {
        Move(xy, xy);
        bridge->MouseButtonDown(1);
        bridge->MouseButtonUp(1);
    }
    EXPECT_EQ(behind.presses, (std::vector<int>{1, 1}));
    EXPECT_FALSE(empty->IsDragging());
    delete empty;

    // The default element is neither draggable nor listed.
    CGuiElement plain;
    EXPECT_FALSE(plain.IsDraggable());
    plain.OnMouseButtonDown(1);
    EXPECT_FALSE(plain.IsDragging());
    hub->RemoveMouseable(&behind);
}

}  // namespace
