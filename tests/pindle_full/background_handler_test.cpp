// The level background: visibility names, elements shown and hidden by the first user pin and
// by scripts, element files, the background's own strokes and picture, and its XML.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/cpindledrawingdata.h"
#include "scene_test_support.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/task_fixtures.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::CBackgroundDrawingDataImage;
using pindle::CBackgroundHandler;
using pindle::CPindleDrawingData;
using pindle::CPindleDrawingDataCollection;
typedef vosk::CSmartPtr<vosk::CSprite> SpriteHandle;
typedef vosk::math::CVector2<float> Vec2f;
typedef vosk::math::CVector2<int> Vec2i;

const char* const kPicture = "data/gfx/collectable.png";

// A short stroke across the middle of the screen.
CPindleDrawingData* Stroke(float y)
{
    // The stroke runs through three points, the last one 20 lower: Stroke(300) gives (400, 300),
    // (500, 300) and (600, 320), with (500, 300) as the final argument. The result is a bare
    // pointer, and the callers in these tests pass it straight to AddDrawing.
    return new CPindleDrawingData({Vec2f(400, y), Vec2f(500, y), Vec2f(600, y + 20)}, 30, 60, 90, 255, Vec2i(500, int(y)));
}

// Goes through the same converter the program writes with, so the tests feed the reader real
// stroke XML without spelling its layout out by hand. The text is a copy, so the node can be freed
// before returning.
std::string DrawingXml(float y)
{
    CPindleDrawingDataCollection collection;
    collection.AddDrawing(Stroke(y));
    vosk::CXmlNode* node = vosk::XmlConvertFrom(collection, "BackgroundDrawingData");
    std::string text = scenetest::XmlText(node);
    vosk::CXmlNode::FreeNode(node);
    return text;
}

// Each test fills the handler either from XML through Read or by direct calls, then looks at the
// elements and sprites it holds. The rig and the handler are new for each test; the thread list
// and the animation updator are global and have to be emptied in TearDown.
class BackgroundTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The handler goes first, so that fades or releases its destruction may start are still
        // caught by the loop below. That loop asks for the list again on each pass and ends only
        // when there is none, so deleting a thread has to take it off the list.
        handler.reset();
        // Fades and delayed releases still running.
        while (auto* list = vosk::CAutoList<vosk::CFakeThread>::GetExistingList())
            delete list->front();
        // Comes after the threads are gone, so that no fade outlives the updator and no animator
        // is left for the next test.
        vosk::CAnimationUpdator::Delete();
    }

    // Reads the handler from the content of a "Background" element.
    void Read(const std::string& content)
    {
        // The content is wrapped in a root element and read into the existing handler, so a test
        // can read twice into the same object. A failed ASSERT leaves only this helper; the
        // calling test carries on.
        vosk::CXmlNode* root = scenetest::ParseXml("<Background>" + content + "</Background>");
        ASSERT_NE(root, nullptr);
        vosk::XmlConvertTo(root, *handler);
        vosk::CXmlNode::FreeNode(root);
    }

    // There is no range check: the index must be below GetElements().size(), which is why tests
    // that read XML assert the count first when it is in question. The cast gives null for an
    // element of another class.
    CBackgroundDrawingDataImage* Element(std::size_t i)
    {
        auto it = handler->GetElements().begin();
        std::advance(it, i);
        return dynamic_cast<CBackgroundDrawingDataImage*>(*it);
    }

    // The strings are pasted in unescaped, so inner may hold whole XML elements, while id and type
    // must not contain quotes or markup.
    static std::string ElementXml(const std::string& id, const std::string& type, const std::string& inner)
    {
        return "<BackgroundElement id=\"" + id + "\" type=\"" + type + "\">" + inner + "</BackgroundElement>";
    }

    // Declaration order matters: members are built from top to bottom and destroyed in reverse, so
    // the files are in place before the rig and the handler, and outlast both.
    scenetest::CGameFiles files{kPicture, "data/gfx/pindle_brush.xml", "data/gfx/pindle_brush_round_a.png",
                                "data/gfx/pindle_brush_round_b.png"};
    gfxengine::CGfxRig rig;
    std::unique_ptr<CBackgroundHandler> handler{new CBackgroundHandler};
};

TEST_F(BackgroundTest, VisibilityNames)
{
    struct Case
    {
        const char* name;
        int visibility;
    };
    const Case cases[] = {{"show_always", 0}, {"show_after_userpin", 1}, {"hide_after_userpin", 2}, {"hidden", 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(CBackgroundDrawingDataImage::GetVisibilityByName(c.name), c.visibility);
        EXPECT_EQ(CBackgroundDrawingDataImage::GetVisibilityName(c.visibility), c.name);
    }
    // The match is exact: a capital letter or a trailing space is enough to miss, and every miss
    // gives 0, the same value as show_always.
    for (const char* other : {"", "Hidden", "show_always ", "visible"})
        EXPECT_EQ(CBackgroundDrawingDataImage::GetVisibilityByName(other), 0) << other;
}

TEST_F(BackgroundTest, TheFirstUserPinShowsAndHidesElementsOnce)
{
    const std::string file = std::string("<BackgroundFile>") + kPicture + "</BackgroundFile>";
    // The handler element has six children, but Other is no background element and is skipped,
    // which leaves five. Element e keeps its place in spite of its unknown type and is treated as
    // show_always.
    Read("<BackgroundFile/><BackgroundHandler>" + ElementXml("a", "show_always", file) +
         ElementXml("b", "show_after_userpin", file) + ElementXml("c", "hide_after_userpin", file) +
         ElementXml("d", "hidden", file) + ElementXml("e", "no_such_rule", file) + "<Other/></BackgroundHandler>");
    ASSERT_EQ(handler->GetElements().size(), 5u);
    // Before the pin, b waits to be shown and d is hidden outright. The loop also ties the two
    // states together: a visible element has a sprite and a hidden one has none.
    const bool hiddenAtFirst[] = {false, true, false, true, false};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Element(i)->IsHidden(), hiddenAtFirst[i]) << i;
        EXPECT_EQ(Element(i)->GetSprite() != nullptr, !hiddenAtFirst[i]) << i;
    }
    EXPECT_EQ(Element(4)->GetVisibility(), 0);

    // The trigger marks all five elements, but only b and c change: b becomes visible and c
    // hidden. Element d stays hidden, since only a script can show it.
    handler->TriggerElements();
    const bool hiddenAfterPin[] = {false, false, true, true, false};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(Element(i)->IsTriggered()) << i;
        EXPECT_EQ(Element(i)->IsHidden(), hiddenAfterPin[i]) << i;
        EXPECT_EQ(Element(i)->GetSprite() != nullptr, !hiddenAfterPin[i]) << i;
    }
    // The shown element fades in from its alpha over 1000 ms.
    EXPECT_NE(vosk::CAnimationUpdator::GetSingleton()->FindAnimator(Element(1)->GetSprite()), nullptr);

    // A second pin changes nothing, even after a script has hidden what the first one showed.
    handler->HideElement("b");
    // This puts b and c back in the state they had before the pin. If the trigger were not limited
    // to once, the next call would turn both around again.
    handler->ShowElement("c");
    handler->TriggerElements();
    EXPECT_TRUE(Element(1)->IsHidden());
    EXPECT_FALSE(Element(2)->IsHidden());
}

TEST_F(BackgroundTest, ScriptsActOnTheFirstElementOfAnId)
{
    const std::string file = std::string("<BackgroundFile>") + kPicture + "</BackgroundFile>";
    Read("<BackgroundHandler>" + ElementXml("twin", "hidden", file) + ElementXml("twin", "hidden", file) +
         "</BackgroundHandler>");
    // An id that matches nothing is ignored, and the elements stay as they are.
    handler->ShowElement("none");
    EXPECT_TRUE(Element(0)->IsHidden());
    handler->ShowElement("twin");
    EXPECT_FALSE(Element(0)->IsHidden());
    EXPECT_TRUE(Element(1)->IsHidden());
    handler->ShowElement("twin");  // shown already: the second stays hidden
    EXPECT_TRUE(Element(1)->IsHidden());
    handler->HideElement("twin");
    EXPECT_TRUE(Element(0)->IsHidden());
    EXPECT_EQ(Element(0)->GetSprite(), nullptr);
}

TEST_F(BackgroundTest, AHiddenDrawingComesBackOnlyAsItsFilePicture)
{
    Read("<BackgroundHandler>" + ElementXml("strokes", "show_always", DrawingXml(300)) +
         ElementXml("both", "show_always", DrawingXml(500) + "<BackgroundFile>" + kPicture + "</BackgroundFile>") +
         "</BackgroundHandler>");
    ASSERT_NE(Element(0)->GetSprite(), nullptr);  // painted from the strokes
    ASSERT_NE(Element(1)->GetSprite(), nullptr);
    EXPECT_NE(Element(1)->GetSprite()->GetFileName(), kPicture);  // the strokes replace the picture

    // Counted while both sprites are on screen. An unchanged count after hiding shows that the
    // elements have let go of their sprites without destroying them: the fade still holds them.
    const int live = vosk::CSprite::GetLiveCount();
    handler->HideElement("strokes");
    handler->HideElement("both");
    // Hiding throws the stroke data away together with the sprite, so there is nothing left to
    // paint from when the element is shown again.
    EXPECT_EQ(Element(0)->GetDrawingData(), nullptr);
    EXPECT_EQ(Element(0)->GetSprite(), nullptr);
    EXPECT_EQ(vosk::CSprite::GetLiveCount(), live) << "the faded sprites live on for 1150 ms";

    handler->ShowElement("strokes");
    handler->ShowElement("both");
    // The element counts as visible although it has no sprite, so code must not take a non-hidden
    // element to have one. The other element falls back to its file and gets a sprite with that
    // name.
    EXPECT_FALSE(Element(0)->IsHidden());
    EXPECT_EQ(Element(0)->GetSprite(), nullptr);
    ASSERT_NE(Element(1)->GetSprite(), nullptr);
    EXPECT_EQ(Element(1)->GetSprite()->GetFileName(), kPicture);
}

TEST_F(BackgroundTest, ElementFilesTakeTheGivenIdAndUnsafeNamesAreRefused)
{
    testsupport::CTempHome::MakeFolder("data/bg");
    testsupport::CTempHome::WriteFile("data/bg/element.xml",
                                      "<BackgroundData id=\"inner\" type=\"hidden\"><BackgroundFile>" +
                                          std::string(kPicture) + "</BackgroundFile></BackgroundData>");
    vosk::test::CLogCapture log;
    Read("<BackgroundHandler>"
         "<ExternalBackgroundElement filename=\"data/bg/element.xml\" id=\"outer\"/>"
         "<ExternalBackgroundElement filename=\"../elsewhere/element.xml\" id=\"bad\"/>"
         "<ExternalBackgroundElement filename=\"/etc/passwd\" id=\"bad\"/>"
         "</BackgroundHandler>");
    // Of the three references only the first is kept; each refused one adds a line to the log,
    // hence the two lines below. The id comes from the reference, replacing "inner", while the
    // type "hidden" still comes from the file.
    ASSERT_EQ(handler->GetElements().size(), 1u);
    EXPECT_EQ(Element(0)->GetId(), "outer");
    EXPECT_EQ(Element(0)->GetVisibility(), CBackgroundDrawingDataImage::kHidden);
    EXPECT_EQ(log.lines.size(), 2u);

    // AddElement applies the same path rule as the XML reader: the second name climbs out with
    // ".." and is dropped, so the count goes from 1 to 2 and not to 3.
    handler->AddElement("data/bg/element.xml", "script");
    handler->AddElement("data/bg/../../element.xml", "script2");
    ASSERT_EQ(handler->GetElements().size(), 2u);
    // The file's type is hidden, so the new element has no sprite until it is shown by its id.
    handler->ShowElement("script");
    EXPECT_NE(Element(1)->GetSprite(), nullptr);

    // Written back inline, with the id it was given.
    vosk::CXmlNode* node = vosk::XmlConvertFrom(*handler, "Background");
    ASSERT_NE(node, nullptr);
    const std::string text = scenetest::XmlText(node);
    vosk::CXmlNode::FreeNode(node);
    EXPECT_EQ(text.find("ExternalBackgroundElement"), std::string::npos) << text;
    EXPECT_NE(text.find("<BackgroundElement id=\"outer\" type=\"hidden\""), std::string::npos) << text;

    // A refused picture name loads nothing.
    Read(std::string("<BackgroundFile>../../secret.png</BackgroundFile>"));
    EXPECT_EQ(handler->GetFileSprite(), nullptr);
}

TEST_F(BackgroundTest, WithoutStrokesThereIsNoDrawingSpriteAndAnEmptyFileStillGoesToTheFactory)
{
    Read("<BackgroundDrawingData/><BackgroundFile></BackgroundFile>");
    EXPECT_EQ(handler->GetDrawingSprite(), nullptr);
    ASSERT_NE(handler->GetFileSprite(), nullptr);
    EXPECT_EQ(handler->GetFileSprite()->GetFileName(), "");

    // A second read into the same handler replaces the file sprite left by the first.
    Read(std::string("<BackgroundFile>") + kPicture + "</BackgroundFile>");
    ASSERT_NE(handler->GetFileSprite(), nullptr);
    EXPECT_EQ(handler->GetFileSprite()->GetFileName(), kPicture);
    EXPECT_EQ(handler->GetFileSprite()->GetParent(), vosk::CScreenLayer::GetSingleton());
}

TEST_F(BackgroundTest, TwoStrokesStayOnScreenAndReadBackAsOnePicture)
{
    auto sprite = [](int x) {
        SpriteHandle s(new vosk::CSprite(Gfx::NewBuffer(20, 20)));
        s->SetPosition(x, 10);
        s->SetParent(vosk::CScreenLayer::GetSingleton());
        return s;
    };
    SpriteHandle first = sprite(10), second = sprite(100);
    // A stroke that comes with its own sprite stays on screen as that sprite, so no common drawing
    // sprite is made. The stroke data is still gathered in one collection, ready for writing.
    handler->AddDrawing(Stroke(300), first);
    handler->AddDrawing(Stroke(400), second);
    ASSERT_EQ(handler->GetStrokeSprites().size(), 2u);
    EXPECT_EQ(handler->GetDrawingSprite(), nullptr);
    ASSERT_NE(handler->GetDrawingData(), nullptr);
    EXPECT_EQ(handler->GetDrawingData()->drawings.size(), 2u);

    // The XML carries the strokes and not their sprites, so the reading handler paints both into a
    // single drawing sprite and has no stroke sprites. The second stroke still starts at y = 400,
    // which shows that order and coordinates survive.
    vosk::CXmlNode* node = vosk::XmlConvertFrom(*handler, "Background");
    ASSERT_NE(node, nullptr);
    CBackgroundHandler read;
    vosk::XmlConvertTo(node, read);
    vosk::CXmlNode::FreeNode(node);
    ASSERT_NE(read.GetDrawingData(), nullptr);
    ASSERT_EQ(read.GetDrawingData()->drawings.size(), 2u);
    EXPECT_EQ(read.GetDrawingData()->drawings[1]->Points.front().y, 400.0f);
    EXPECT_NE(read.GetDrawingSprite(), nullptr);
    EXPECT_TRUE(read.GetStrokeSprites().empty());

    // Without a stroke sprite a blank screen-sized canvas becomes the drawing sprite, once.
    CBackgroundHandler editor;
    editor.AddDrawing(Stroke(200), SpriteHandle());
    vosk::CSprite* canvas = editor.GetDrawingSprite();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetRect().w, 1024);
    EXPECT_EQ(canvas->GetRect().h, 768);
    EXPECT_EQ(canvas->GetZ(), 105);
    EXPECT_TRUE(canvas->GetBackgroundUsage());
    EXPECT_EQ(canvas->GetParent(), vosk::CScreenLayer::GetSingleton());
    // The same pointer must come back: a second stroke reuses the canvas, while the data grows to
    // two drawings.
    editor.AddDrawing(Stroke(250), SpriteHandle());
    EXPECT_EQ(editor.GetDrawingSprite(), canvas);
    EXPECT_EQ(editor.GetDrawingData()->drawings.size(), 2u);

    editor.Clear();
    EXPECT_EQ(editor.GetDrawingSprite(), nullptr);
    EXPECT_EQ(editor.GetDrawingData(), nullptr);
}

}  // namespace
