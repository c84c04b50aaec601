// The developer console's log listener, its text sprite and the console widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "console_support.h"
#include "support/fake_clock.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/ui/consolewidget.h"
#include "vosk/ui/lotsatextsprite.h"
#include "vosk/ui/widgetfactory.h"

namespace {

using consoletest::CFakeSurface;
using consoletest::ConsoleTest;
using fonttest::DrawnLines;
using fonttest::SLine;
using vosk::CLogListenerForConsole;
using vosk::CRect;

// The program's listener was there before the engine core's self-tests registered
// themselves, the first of them included.
TEST_F(ConsoleTest, TheListenerHoldsTheLinesOfTheProgramsStart)
{
    bool registered = false;
    for (std::size_t i = 0; i < listener->GetLineCount() && !registered; ++i)
        registered = listener->GetLine(i).text == "Registered test: CSingletonTest\n";
    EXPECT_TRUE(registered);
}

// Letters and digits 6 wide, blank 4, line step 10.
class ListenerTest : public ConsoleTest
{
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        glyphs = fonttest::MakeGlyphFont(font, 6, 4, 10, 10);
    }
    void TearDown() override
    {
        font.SetImage(nullptr);  // freed while the factory is there
        ConsoleTest::TearDown();
    }
    std::vector<int> Tops(CLogListenerForConsole& l)
    {
        std::vector<int> tops;
        for (std::size_t i = 0; i < l.GetLineCount(); ++i)
            tops.push_back(l.GetLine(i).top);
        return tops;
    }

    vosk::CFont font;
    CFakeSurface* glyphs = nullptr;
    CFakeSurface target{60, 50};
};

TEST_F(ListenerTest, KeepsLinesOfLevelZeroAndUpStackedByTheirHeights)
{
    CLogListenerForConsole view;
    const struct
    {
        const char* text;
        int level;
        int height;  // 0: not kept
    } lines[] = {
        {"alpha\n", vosk::LOG_NORMAL, 10},
        {"", vosk::LOG_INDENT_IN, 0},
        {"two\nrows\n", vosk::LOG_DEBUG, 20},
        {"", vosk::LOG_INDENT_OUT, 0},
        {"\n", vosk::LOG_WARNING, 10},
        {"err\n", vosk::LOG_ERROR, 10},
    };
    view.SetFont(&font);
    std::vector<std::string> kept;
    std::vector<int> heights;
    for (const auto& line : lines) {
        view.OnLogMessage(line.text, line.level);
        if (line.height) {
            kept.push_back(line.text);
            heights.push_back(line.height);
        }
    }
    ASSERT_EQ(view.GetLineCount(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(view.GetLine(i).text, kept[i]);
        EXPECT_EQ(view.GetLine(i).height, heights[i]) << kept[i];
    }
    EXPECT_EQ(Tops(view), (std::vector<int>{0, 10, 30, 40}));
    EXPECT_EQ(view.GetTotalHeight(), 50);

    // Without a font every line is one pixel high; a font of its own for a level.
    view.SetFont(nullptr);
    EXPECT_EQ(Tops(view), (std::vector<int>{0, 1, 2, 3}));
    vosk::CFont tall;
    fonttest::MakeGlyphFont(tall, 6, 4, 25, 25, false);
    view.SetLevelFont(vosk::LOG_ERROR, &tall);
    view.SetFont(&font);
    EXPECT_EQ(view.GetTotalHeight(), 65);
    view.SetLevelFont(vosk::LOG_ERROR, nullptr);
    EXPECT_EQ(view.GetTotalHeight(), 50);
}

TEST_F(ListenerTest, DrawsOnlyTheLinesInTheViewAndOnlyWhenSomethingChanged)
{
    CLogListenerForConsole view;
    view.SetFont(&font);
    for (int i = 0; i < 30; ++i)
        view.OnLogMessage("line" + std::to_string(i) + "\n", vosk::LOG_NORMAL);

    // From the first line at or below the view's top to the last that starts above its bottom.
    ASSERT_TRUE(view.Draw(&target, 0, 95, 60, 50, false));
    EXPECT_EQ(DrawnLines(glyphs), (std::vector<SLine>{{0, 5, "line10"},
                                                      {0, 15, "line11"},
                                                      {0, 25, "line12"},
                                                      {0, 35, "line13"},
                                                      {0, 45, "line14"}}));
    EXPECT_FALSE(view.IsChanged());
    EXPECT_EQ(view.GetLastView(), CRect<int>(0, 95, 60, 50));

    glyphs->blits.clear();
    EXPECT_FALSE(view.Draw(&target, 0, 95, 60, 50, false));  // nothing new
    EXPECT_TRUE(glyphs->blits.empty());
    view.OnLogMessage("below\n", vosk::LOG_NORMAL);  // far below the view
    EXPECT_FALSE(view.Draw(&target, 0, 95, 60, 50, false));
    EXPECT_TRUE(view.Draw(&target, 0, 95, 60, 50, true));
    EXPECT_TRUE(view.Draw(&target, 0, 260, 60, 50, false));  // the view moved to the bottom
    glyphs->blits.clear();

    // A line that arrives at the bottom edge of the last view is drawn by the next pass.
    view.OnLogMessage("newest\n", vosk::LOG_NORMAL);
    EXPECT_TRUE(view.IsChanged());
    ASSERT_TRUE(view.Draw(&target, 0, 270, 60, 50, false));
    EXPECT_EQ(DrawnLines(glyphs).back(), (SLine{0, 40, "newest"}));

    // Only whole glyphs inside the target: a long line is cut at its right edge.
    view.OnLogMessage("abcdefghijklmno\n", vosk::LOG_NORMAL);
    glyphs->blits.clear();
    ASSERT_TRUE(view.Draw(&target, 0, 280, 60, 50, false));
    EXPECT_EQ(DrawnLines(glyphs).back(), (SLine{0, 40, "abcdefghij"}));
}

TEST_F(ListenerTest, MeasuresAgainForANewWidth)
{
    CLogListenerForConsole view;
    font.SetAlignment(0);
    view.SetFont(&font);
    // Before any drawing there is no width: only line feeds break.
    view.OnLogMessage("aaa bbb ccc\n", vosk::LOG_NORMAL);
    view.OnLogMessage("abcdefghijklmnop\n", vosk::LOG_NORMAL);
    view.OnLogMessage("end\n", vosk::LOG_NORMAL);
    EXPECT_EQ(Tops(view), (std::vector<int>{0, 10, 20}));

    // 40 pixels hold "aaa bbb" (6 + 4 per letter and blank); the long word breaks at the edge.
    CFakeSurface tall(40, 200);
    ASSERT_TRUE(view.Draw(&tall, 0, 0, 40, 200, false));
    EXPECT_EQ(Tops(view), (std::vector<int>{0, 20, 50}));
    EXPECT_EQ(DrawnLines(glyphs), (std::vector<SLine>{{0, 0, "aaabbb"},
                                                      {0, 10, "ccc"},
                                                      {0, 20, "abcdef"},
                                                      {0, 30, "ghijkl"},
                                                      {0, 40, "mnop"},
                                                      {0, 50, "end"}}));
    ASSERT_TRUE(view.Draw(&tall, 0, 0, 200, 200, false));
    EXPECT_EQ(Tops(view), (std::vector<int>{0, 10, 20}));
}

TEST_F(ListenerTest, KeepsTheNewestLinesRestackedFromTheTop)
{
    CLogListenerForConsole view;
    view.SetFont(&font);
    const std::size_t extra = 5;
    for (std::size_t i = 0; i < CLogListenerForConsole::kMaxLines + extra; ++i)
        view.OnLogMessage("n" + std::to_string(i) + "\n", vosk::LOG_NORMAL);
    ASSERT_EQ(view.GetLineCount(), CLogListenerForConsole::kMaxLines);
    EXPECT_EQ(view.GetLine(0).text, "n5\n");
    EXPECT_EQ(view.GetLine(0).top, 0);
    EXPECT_EQ(view.GetLine(1).top, 10);
    EXPECT_EQ(view.GetTotalHeight(), int(CLogListenerForConsole::kMaxLines) * 10);

    // The newest lines are drawn where the tops say.
    ASSERT_TRUE(view.Draw(&target, 0, view.GetTotalHeight() - 20, 60, 20, false));
    EXPECT_EQ(DrawnLines(glyphs), (std::vector<SLine>{{0, 0, "n20003"}, {0, 10, "n20004"}}));
}

// The log hands lines over from a worker thread under its lock while the main thread draws:
// every line arrives whole and in order.
TEST_F(ListenerTest, AWorkerLoggingWhileTheViewDrawsLosesNoLine)
{
    CLogListenerForConsole view;
    view.SetFont(&font);
    vosk::CLog* log = vosk::CLog::GetSingleton();
    log->AddListener(&view);
    const int count = 10000;
    std::atomic<bool> done{false};
    std::thread worker([log, &done] {
        for (int i = 0; i < count; ++i)
            *log << "worker line " << i << " of many" << std::endl;
        done = true;
    });
    // The view takes the lines in and draws the newest of them as long as the worker logs.
    int draws = 0;
    while (!done) {
        draws += view.Draw(&target, 0, std::max(view.GetTotalHeight() - 50, 0), 60, 50, false);
        std::this_thread::yield();
    }
    worker.join();
    log->RemoveListener(&view);
    EXPECT_GT(draws, 0);

    std::vector<std::string> got;
    for (std::size_t i = 0; i < view.GetLineCount(); ++i) {
        const std::string text = view.GetLine(i).text;
        if (text.rfind("worker line ", 0) == 0)
            got.push_back(text);
    }
    ASSERT_EQ(got.size(), std::size_t(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(got[std::size_t(i)], "worker line " + std::to_string(i) + " of many\n");
    EXPECT_EQ(view.GetTotalHeight(), int(view.GetLineCount()) * 10);
}

// A drawer that reports what it is asked.
class CDrawerSpy : public vosk::ILotsATextDrawer
{
public:
    int GetTotalHeight() override { return total; }
    bool Draw(vosk::IPixel* target, int x, int y, int w, int h, bool force) override
    {
        calls.push_back({target, CRect<int>(x, y, w, h), force});
        return answer;
    }
    struct SCall
    {
        vosk::IPixel* target;
        CRect<int> view;
        bool force;
    };
    int total = 0;
    bool answer = true;
    std::vector<SCall> calls;
};

// Counts the uploads asked for.
class CUploadSurface : public CFakeSurface
{
public:
    using CFakeSurface::CFakeSurface;
    vosk::CPixelBuffer* GetPixelBuffer(bool allChanged) override
    {
        uploads += allChanged;
        return nullptr;
    }
    int uploads = 0;
};

class CUploadFactory : public fonttest::CFakeFactory
{
public:
    vosk::IPixel* NewBuffer(int w, int h) override { return Made(new CUploadSurface(w, h)); }
};

class TextSpriteTest : public ConsoleTest
{
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        Gfx::SetGfxFactory(&uploads);
    }
    CUploadFactory uploads;
    testsupport::CFakeClock clock{10000};
};

TEST_F(TextSpriteTest, ShowsTheNewestLinesFromAJobEvery100Milliseconds)
{
    auto* sprite = new vosk::CLotsATextSprite(400, 180);
    auto* image = dynamic_cast<CUploadSurface*>(sprite->GetCurrentImage());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 400);
    EXPECT_EQ(sprite->GetRect(), CRect<int>(0, 0, 400, 180));
    EXPECT_FALSE(sprite->GetUseCamera());
    EXPECT_FLOAT_EQ(sprite->GetScrollPosition(), 1.0f);
    CDrawerSpy drawer;

    // The visible rectangle by total height and scroll position.
    const struct
    {
        int total;
        float scroll;
        int y;
    } views[] = {{1000, 1.0f, 820}, {1000, 0.5f, 410}, {1000, 0.0f, 0}, {100, 1.0f, 0}, {181, 1.0f, 1}};
    sprite->SetTextDrawer(&drawer);
    for (const auto& v : views) {
        drawer.total = v.total;
        sprite->SetScrollPosition(v.scroll);
        EXPECT_EQ(sprite->GetVisibleRect(), CRect<int>(0, v.y, 400, 180)) << v.total << " " << v.scroll;
    }
    sprite->SetScrollPosition(1.0f);
    drawer.total = 1000;

    // The job: due at once, then every 100 ms; the first drawing is forced, and an upload
    // follows each drawing.
    vosk::UpdateFakeThreads(0);
    ASSERT_EQ(drawer.calls.size(), 1u);
    EXPECT_EQ(drawer.calls[0].target, image);
    EXPECT_EQ(drawer.calls[0].view, CRect<int>(0, 820, 400, 180));
    EXPECT_TRUE(drawer.calls[0].force);
    EXPECT_EQ(image->uploads, 1);
    clock.Advance(99);
    vosk::UpdateFakeThreads(0);
    EXPECT_EQ(drawer.calls.size(), 1u);
    clock.Advance(1);
    drawer.answer = false;
    vosk::UpdateFakeThreads(0);
    ASSERT_EQ(drawer.calls.size(), 2u);
    EXPECT_FALSE(drawer.calls[1].force);
    EXPECT_EQ(image->uploads, 1);

    // A new size is a new image, drawn afresh; no drawer, no drawing.
    sprite->Resize(300, 100);
    auto* resized = dynamic_cast<CUploadSurface*>(sprite->GetCurrentImage());
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->width, 300);
    EXPECT_EQ(resized->height, 100);
    EXPECT_EQ(sprite->GetRect(), CRect<int>(0, 0, 300, 100));
    clock.Advance(100);
    vosk::UpdateFakeThreads(0);
    ASSERT_EQ(drawer.calls.size(), 3u);
    EXPECT_EQ(drawer.calls[2].view, CRect<int>(0, 900, 300, 100));
    EXPECT_TRUE(drawer.calls[2].force);
    sprite->SetTextDrawer(nullptr);
    clock.Advance(100);
    vosk::UpdateFakeThreads(0);
    EXPECT_EQ(drawer.calls.size(), 3u);
    delete sprite;
    vosk::UpdateFakeThreads(0);  // the job went with the sprite
}

TEST_F(ConsoleTest, TheConsoleWidgetShowsTheLogInItsParentAndTakesNoInput)
{
    auto* parent = new vosk::ui::CWidget(desktop, CRect<int>(20, 30, 396, 176), false, "client", "");
    auto* widget = new vosk::ui::CConsoleWidget(parent, "log view");
    EXPECT_EQ(widget->GetName(), "log view");
    EXPECT_EQ(widget->GetRect(), CRect<int>(20, 30, 396, 156));
    ASSERT_NE(widget->GetFont(), nullptr);
    EXPECT_EQ(listener->GetFont(), widget->GetFont());
    vosk::CLotsATextSprite* sprite = widget->GetTextSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTextDrawer(), listener);
    EXPECT_EQ(sprite->GetParent(), vosk::CScreenLayer::GetSingleton());
    EXPECT_EQ(sprite->GetRect(), CRect<int>(20, 30, 396, 156));  // its own image of that size
    EXPECT_EQ(sprite->GetCurrentImage()->GetWidth(), 396);
    for (int type = 1; type <= 9; ++type)
        EXPECT_TRUE(widget->IsEventIgnored(type)) << type;
    // The parent grows: the view follows with a new image.
    parent->ResizeWH(500, 300);
    EXPECT_EQ(widget->GetRect(), CRect<int>(20, 30, 500, 280));
    EXPECT_EQ(sprite->GetCurrentImage()->GetHeight(), 280);

    delete parent;
    EXPECT_EQ(listener->GetFont(), nullptr);

    // Made by name: a plain widget without font or view.
    vosk::ui::CWidget* made = vosk::ui::CWidgetFactory::GetSingleton()->Create("CConsoleWidget");
    auto* plain = dynamic_cast<vosk::ui::CConsoleWidget*>(made);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetFont(), nullptr);
    EXPECT_EQ(plain->GetTextSprite(), nullptr);
    delete made;
}

// Two views: the one that goes leaves the other's font in place.
TEST_F(ConsoleTest, AConsoleWidgetThatGoesLeavesTheFontOfAnother)
{
    auto* first = new vosk::ui::CConsoleWidget(desktop, "first");
    auto* second = new vosk::ui::CConsoleWidget(desktop, "second");
    EXPECT_EQ(listener->GetFont(), second->GetFont());
    delete first;
    EXPECT_EQ(listener->GetFont(), second->GetFont());
    delete second;
    EXPECT_EQ(listener->GetFont(), nullptr);
}

}  // namespace
