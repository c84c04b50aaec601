// Every text a player reads on the title screen's menus and the pop-up boxes, laid out as the
// game lays it out: the real boxes and menus built from the shipped sprite files, their texts
// written with the shipped fonts. A screen fails when a text is cut (a word wider than its
// rectangle, or lines past its bottom), when a line typed into a field reaches above or below
// it, when the ink of a text runs into another control of the same screen (a button, a field,
// a slider or a check box's square), when a control stands outside its box's picture, or when
// the box's picture leaves the 1024 x 768 screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pindle_full/ceditormenu.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cwebapidata.h"
#include "pindle_full/cwebinterface.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/scene_test_support.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "pindle_full/ui/clevelsolutionswidget.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "platform/png/png_codec.h"
#include "popup_test_support.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/fontalign.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/kernel.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/checkboxwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/sliderwidget.h"
#include "vosk/ui/textinputwidget.h"

namespace shipped_text_fits_test {

namespace {

namespace fs = std::filesystem;
using vosk::CRect;
using vosk::ui::CWidget;

bool Overlap(const CRect<int>& a, const CRect<int>& b)
{
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}

std::string Show(const CRect<int>& r)
{
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
    return out.str();
}

// The rows of each glyph's ink in a font's picture, from the top of its cell (cached per font).
class CGlyphInk
{
public:
    // First and last inked row of the character's cell; false for a glyph without ink.
    bool Rows(vosk::CFont* font, unsigned char c, int& top, int& bottom)
    {
        SFontInk& ink = Of(font);
        if (ink.top[c] < 0)
            return false;
        top = ink.top[c];
        bottom = ink.bottom[c];
        return true;
    }

private:
    struct SFontInk
    {
        int top[256];
        int bottom[256];
    };
    SFontInk& Of(vosk::CFont* font)
    {
        const std::string ogf = font->GetFileName();
        auto found = fonts.find(ogf);
        if (found != fonts.end())
            return found->second;
        SFontInk& ink = fonts[ogf];
        std::fill(std::begin(ink.top), std::end(ink.top), -1);
        std::fill(std::begin(ink.bottom), std::end(ink.bottom), -1);
        platform::png::SImage picture;
        if (ogf.size() < 4 ||
            platform::png::DecodeFile(ogf.substr(0, ogf.size() - 4) + ".png", picture) != platform::png::kOk) {
            ADD_FAILURE() << "no picture for the font " << ogf;
            return ink;
        }
        for (int c = 33; c < 256; ++c) {
            const CRect<int> g = font->GetGlyph(static_cast<unsigned char>(c));
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x) {
                    const int px = g.x + x, py = g.y + y;
                    if (px < 0 || py < 0 || px >= picture.width || py >= picture.height)
                        continue;
                    if (picture.rgba[(size_t(py) * size_t(picture.width) + size_t(px)) * 4 + 3] > 96) {
                        if (ink.top[c] < 0)
                            ink.top[c] = y + font->GetLineHeight() - g.h;
                        ink.bottom[c] = y + font->GetLineHeight() - g.h;
                    }
                }
        }
        return ink;
    }
    std::map<std::string, SFontInk> fonts;
};

// One text laid out: whether all of it found room, and the rectangle its ink covers.
struct SLayout
{
    bool whole = true;
    std::string why;
    CRect<int> ink;
};

SLayout LayOut(vosk::CTextSprite* sprite, CGlyphInk& glyphs)
{
    SLayout out;
    vosk::CFont* font = sprite->GetFont();
    const std::string text = sprite->GetText();
    const CRect<int> rect(sprite->GetFontRect().x + sprite->GetX(), sprite->GetFontRect().y + sprite->GetY(),
                          sprite->GetFontRect().w, sprite->GetFontRect().h);
    vosk::IFontAlign* align = font ? font->GetAlignment() : nullptr;
    if (!align) {
        out.whole = false;
        out.why = "no font or alignment";
        return out;
    }
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    auto ink = [&](const std::string& line, int x, int y) {
        int pen = x;
        for (const char ch : line) {
            const unsigned char c = static_cast<unsigned char>(ch);
            const int w = ch == ' ' ? font->GetSpaceWidth() : font->GetTextWidth(std::string(1, ch));
            int t = 0, b = 0;
            if (ch != ' ' && glyphs.Rows(font, c, t, b)) {
                left = std::min(left, pen);
                right = std::max(right, pen + w);
                top = std::min(top, y + t);
                bottom = std::max(bottom, y + b + 1);
            }
            pen += w;
        }
    };
    auto trimmed = [](std::string line) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\n'))
            line.pop_back();
        return line;
    };
    const bool oneLine = align->GetType() == 0 && text.find(' ') == std::string::npos;
    if (oneLine) {
        const std::string line = trimmed(text);
        if (font->GetTextWidth(line) > rect.w) {
            out.whole = false;
            out.why = "one line " + std::to_string(font->GetTextWidth(line)) + " px wide in " + std::to_string(rect.w);
        }
        ink(line, rect.x, rect.y);
    } else {
        const int step = font->GetLineStep();
        int off = 0, used = 0, y = rect.y;
        const int length = int(text.size());
        while (off < length) {
            if (used >= rect.h) {
                out.whole = false;
                out.why = "no room below line " + std::to_string(used / std::max(step, 1)) + " for \"" +
                          text.substr(size_t(off)) + "\"";
                break;
            }
            const int n = align->LineFit(font, text, rect, off);
            if (n <= 0) {
                out.whole = false;
                out.why = "a word wider than " + std::to_string(rect.w) + " px at \"" + text.substr(size_t(off)) + "\"";
                break;
            }
            const std::string line = trimmed(text.substr(size_t(off), size_t(n)));
            const int width = font->GetTextWidth(line);
            int x = rect.x;
            if (align->GetType() == 1)
                x = rect.x + (rect.w - align->GetLineWidth() - 1) / 2;
            else if (align->GetType() == 2)
                x = rect.x + rect.w - align->GetLineWidth();
            (void)width;
            ink(line, x, y);
            off += n;
            y += step;
            used += step;
        }
    }
    if (right > left)
        out.ink = CRect<int>(left, top, right - left, bottom - top);
    return out;
}

// The screen rectangle a control takes from the player: a check box only its square (left of
// its label), a labelled button its face, a field or a slider all of it.
bool Target(CWidget* w, CRect<int>& area)
{
    area = w->GetRect();
    if (dynamic_cast<vosk::ui::CTextInputWidget*>(w) || dynamic_cast<vosk::ui::CSliderWidget*>(w))
        return true;
    if (dynamic_cast<vosk::ui::CCheckboxWidget*>(w)) {
        // The square at its left: beside a label, as wide as the label's indent.
        const auto* text = dynamic_cast<vosk::CTextSprite*>(w->GetSprite().Get());
        const int square = std::min(text ? text->GetFontRect().x : area.h, area.h);
        const int top = text ? std::max(0, text->GetFontRect().y - 2) : 0;
        area = CRect<int>(area.x, area.y + top, std::min(square, area.w), std::min(square, area.h - top));
        return true;
    }
    if (dynamic_cast<vosk::ui::CButtonWidget*>(w))
        return w->GetName() != "login_decoration" && w->GetName() != "slider_txt";
    return false;
}

void Collect(CWidget* w, std::vector<CWidget*>& all)
{
    all.push_back(w);
    for (CWidget* child : w->GetChildren())
        Collect(child, all);
}

// The opaque bounds of the first frame of a picture sprite (its picture file's alpha).
bool OpaqueBounds(vosk::CSprite* sprite, CRect<int>& bounds)
{
    if (!sprite)
        return false;
    // A text button's face is the picture behind its text.
    if (auto* text = dynamic_cast<vosk::CTextSprite*>(sprite); text && text->GetBackdrop())
        sprite = text->GetBackdrop();
    // A plain picture's sprite file lies beside its picture, under the same name.
    std::string file = sprite->GetFileName();
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".xml") == 0)
        file = file.substr(0, file.size() - 4) + ".png";
    platform::png::SImage picture;
    if (file.empty() || platform::png::DecodeFile(file, picture) != platform::png::kOk)
        return false;
    const CRect<int> r = sprite->GetRect();
    const int w = std::min(picture.width, r.w), h = std::min(picture.height, r.h);
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4 + 3] > 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return false;
    bounds = CRect<int>(r.x + left, r.y + top, right - left + 1, bottom - top + 1);
    return true;
}

// What is wrong with one screen: its box (the window whose picture holds the controls, or the
// card widget given, on which a menu's buttons stand; none for a window without a picture of
// its own) and every widget under it. Tabs stand on the box's top edge and may rise above it.
std::vector<std::string> Faults(CWidget* screen, bool boxed, CGlyphInk& glyphs, const std::vector<CWidget*>& tabs = {},
                                CWidget* card = nullptr)
{
    std::vector<std::string> faults;
    std::vector<CWidget*> all;
    Collect(screen, all);
    CRect<int> box;
    if (boxed) {
        if (!OpaqueBounds((card ? card : screen)->GetSprite().Get(), box))
            faults.push_back("the box has no picture");
        else if (box.x < 0 || box.y < 0 || box.x + box.w > 1024 || box.y + box.h > 768)
            faults.push_back("the box's picture " + Show(box) + " leaves the screen");
    }
    for (CWidget* w : all) {
        if (w == screen || w == card)
            continue;
        CRect<int> area;
        const bool control = Target(w, area);
        // A control (or a text) outside the box's picture floats over whatever lies behind. A
        // button drawn by a picture of its own is seen as that picture's face (its rectangle may
        // keep a blank margin), and its face keeps clear of the box's edge.
        const CRect<int> r = w->GetRect();
        CRect<int> seen = r;
        int margin = 3;
        if (control && dynamic_cast<vosk::ui::CButtonWidget*>(w) && OpaqueBounds(w->GetSprite().Get(), seen))
            margin = card ? 0 : -2;  // a menu's buttons may reach their card's edge, not past it
        const bool tab = std::find(tabs.begin(), tabs.end(), w) != tabs.end();
        if (boxed && box.w > 0 && (control || dynamic_cast<vosk::CTextSprite*>(w->GetSprite().Get())) &&
            (seen.x < box.x - margin || (seen.y < box.y - margin && !tab) || seen.x + seen.w > box.x + box.w + margin ||
             seen.y + seen.h > box.y + box.h + margin))
            faults.push_back("\"" + w->GetName() + "\" " + Show(seen) + " stands outside the box's picture " + Show(box));
        auto* text = dynamic_cast<vosk::CTextSprite*>(w->GetSprite().Get());
        if (text && dynamic_cast<vosk::ui::CTextInputWidget*>(w)) {
            // What a player types stands inside the field: a line of tall and deep letters.
            const std::string typed = text->GetText();
            text->SetText("Mg@jy|Q");
            const SLayout line = LayOut(text, glyphs);
            text->SetText(typed);
            if (line.ink.h > 0 && (line.ink.y < r.y || line.ink.y + line.ink.h > r.y + r.h))
                faults.push_back("a line typed into \"" + w->GetName() + "\" " + Show(r) + " has its ink at " +
                                 Show(line.ink));
            continue;
        }
        if (!text || text->GetText().empty())
            continue;
        const std::string label = "\"" + text->GetText() + "\"";
        const SLayout layout = LayOut(text, glyphs);
        if (!layout.whole)
            faults.push_back(label + " is cut: " + layout.why);
        if (layout.ink.w <= 0)
            continue;
        // A centred line keeps the blank after its last word: it may stand a pixel left.
        if (!Overlap(layout.ink, r) || layout.ink.x < r.x - 2 || layout.ink.y < r.y ||
            layout.ink.x + layout.ink.w > r.x + r.w + 2 || layout.ink.y + layout.ink.h > r.y + r.h)
            faults.push_back(label + " ink " + Show(layout.ink) + " leaves its rectangle " + Show(r));
        for (CWidget* other : all) {
            CRect<int> otherArea;
            if (other == w || other == screen || other == card || !Target(other, otherArea))
                continue;
            // A picture the text stands on (a pause menu's card) is no control beside it.
            const CRect<int> o = other->GetRect();
            if (o.x <= r.x && o.y <= r.y && o.x + o.w >= r.x + r.w && o.y + o.h >= r.y + r.h)
                continue;
            if (Overlap(layout.ink, otherArea))
                faults.push_back(label + " ink " + Show(layout.ink) + " runs into \"" + other->GetName() + "\" " +
                                 Show(otherArea));
        }
    }
    return faults;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += "\n  " + line;
    return out;
}

class ShippedTextFits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_symlink(fs::canonical(scenetest::GameFolder() / "data"), "data");
        vosk::ui::CDesktopWidget::GetSingleton()->ResizeWH(1024, 768);
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        vosk::CApplicationFactory::GetSingleton();
        options = pindle::CGlobalOptions::Create();
        pindle::CWebInterface::Delete();
        pindle::CWebApiData::Delete();
    }
    void TearDown() override
    {
        pindle::CWebInterface::Delete();
        pindle::CWebApiData::Delete();
        pindle::CGlobalOptions::Destroy();
        pindle::CPindleLevelList::Delete();
        pindle::CCamera::Delete();
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
    }

    scenetest::CGameFiles files;
    gfxengine::CGfxRig rig;
    popuptest::CPopUpClock clock;
    pindle::CGlobalOptions* options = nullptr;
    CGlyphInk glyphs;
};

struct SPopUpScreen
{
    const char* name;
    int id;
    std::vector<std::string> args;
};

// Every pop-up box a player meets, with the longest texts the game puts into them.
const SPopUpScreen kPopUps[] = {
    {"login", 0, {}},
    {"connecting", 1, {"Connecting to...", "someone.with.a.long.name@example.org"}},
    {"creating an account", 1, {"Creating an account...", "someone.with.a.long.name@example.org"}},
    {"uploading", 1, {"Uploading level...", "My longest level name ever"}},
    {"upload", 3, {"data/levels/level_01.xml"}},
    {"options", 6, {}},
    {"register", 7, {}},
    {"register on the welcome screen", 7, {"543", "371"}},
    {"offline", 10, {}},
    {"new star", 12, {}},
    {"no server", 2,
     {"Online play is not set up in this copy of the game. Everything else works offline.", "Game::ClosePopUp()"}},
    {"account created", 2,
     {"Your account has been created succesfully.", "Game::SkipRegisteration()", "New account!"}},
    {"upload failed", 2, {"Sorry, upload failed because of an unexpected error.", "Game::ClosePopUp()"}},
    {"level shared", 2,
     {"Your level has been uploaded successfully.\n (Click here to view it)", "Game::ClosePopUp()", "Level shared!",
      "http://example.org/view.php?id=1"}},
    {"too many objects", 2,
     {"You broke my game!\nToo many objects on the screen for the physics to keep up. Please restart the level.",
      "Game::ClosePopUp()", "Error", ""}},
    {"unknown file", 2,
     {"Unknown file format!\nSorry, the dropped file cannot be opened: its format is unknown, or the file is damaged.",
      "Game::ClosePopUp()", "Error", ""}},
    {"needs more stars", 2,
     {"You need 88 stars to enter this island. To get an extra star from a level you have to find 3 solutions to "
      "it.",
      "", "Needs more stars"}},
    {"terms", 2,
     {"Sorry but you need to agree to the Terms of Use and Privacy Policy inorder to create an account",
      "Game::OpenPopUp(popup_register)"}},
    {"play time", 4, {}},
    {"unsaved level", 2,
     {pindle::CEditorMenu::kUnsavedText, "Game::DiscardChanges()", pindle::CEditorMenu::kUnsavedTitle, "", "LEAVE",
      "KEEP"}},
};

TEST_F(ShippedTextFits, EveryPopUpBox)
{
    std::string failed;
    for (const SPopUpScreen& screen : kPopUps) {
        pindle::CPopUpHandler handler;
        handler.OpenPopUp(screen.id, screen.args);
        for (int i = 0; i < 80 && handler.GetPopUp() && handler.GetPopUp()->IsMoving(); ++i)
            clock.Step(handler);
        auto* box = dynamic_cast<CWidget*>(handler.GetPopUp());
        if (!box) {
            failed += std::string("\n") + screen.name + ": no box opened";
            continue;
        }
        const std::vector<std::string> faults = Faults(box, true, glyphs);
        if (!faults.empty())
            failed += std::string("\n") + screen.name + ":" + Joined(faults);
    }
    EXPECT_TRUE(failed.empty()) << failed;
}

// The map's level box: its play page, then its solutions page with a row selected (the mark
// and VIEW buttons shown), with every text the page puts in.
TEST_F(ShippedTextFits, TheLevelBoxAndItsSolutionsPage)
{
    const std::string level = "data/levels/down_the_ramp.xml";
    pindle::CSolutionManager::Delete();
    for (int i = 0; i < 20; ++i) {
        pindle::CLevelStats s;
        s.time = 3600000u + 61000u * unsigned(i);
        s.drawn_objects = 100 + i;
        s.drawn_pins = 10 + i;
        s.drawn_ropes = 10 + i;
        s.clicked_ball = 100 + i;
        s.has_awesome_solution = i % 2 == 0;
        s.PlaybackFile = "My Solutions/run" + std::to_string(i) + ".xml";
        pindle::CSolutionManager::GetSingleton()->AddSolution(level, s);
    }
    pindle::CPopUpHandler handler;
    handler.OpenPopUp(11, {level});
    for (int i = 0; i < 80 && handler.GetPopUp() && handler.GetPopUp()->IsMoving(); ++i)
        clock.Step(handler);
    auto* box = dynamic_cast<pindle::CLevelSolutionsWidget*>(handler.GetPopUp());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetPlayPage(), nullptr);
    std::string failed;
    std::vector<std::string> faults =
        Faults(box, true, glyphs, {box->GetPlayPage()->playTab, box->GetPlayPage()->solutionsTab});
    if (!faults.empty())
        failed += "\nplay page:" + Joined(faults);

    box->GetPlayPage()->solutionsTab->clicked.Emit();
    clock.Step(handler);
    ASSERT_NE(box->GetSolutionsPage(), nullptr);
    ASSERT_FALSE(box->GetSolutionsPage()->rows.empty());
    box->GetSolutionsPage()->rows[0]->clicked.Emit(0);
    ASSERT_NE(box->GetSolutionsPage()->markAwesome, nullptr);
    faults = Faults(box, true, glyphs, {box->GetSolutionsPage()->playTab, box->GetSolutionsPage()->solutionsTab});
    if (!faults.empty())
        failed += "\nsolutions page:" + Joined(faults);
    // The table's values stand whole in their cells and clear of the column lines, as the
    // headers' words do (2 pixels at the least).
    for (const auto& item : box->GetSolutionsPage()->itemSprites) {
        auto* text = dynamic_cast<vosk::CTextSprite*>(item.Get());
        if (!text || text->GetText().empty())
            continue;
        const SLayout laid = LayOut(text, glyphs);
        const CRect<int> cell = text->GetRect();
        if (!laid.whole)
            failed += "\nvalue \"" + text->GetText() + "\": " + laid.why;
        else if (laid.ink.x < cell.x + 2 || laid.ink.x + laid.ink.w > cell.x + cell.w - 2)
            failed += "\nvalue \"" + text->GetText() + "\" " + Show(laid.ink) + " against its cell's edge " + Show(cell);
    }
    EXPECT_TRUE(failed.empty()) << failed;
    pindle::CSolutionManager::Delete();
}

struct SMenuScreen
{
    const char* name;
    std::function<void(pindle::CMainMenuWidget*)> build;
};

TEST_F(ShippedTextFits, EveryMenu)
{
    const SMenuScreen menus[] = {
        {"main menu", [](pindle::CMainMenuWidget* m) { m->BuildMainMenu(false); }},
        {"main menu with progress", [](pindle::CMainMenuWidget* m) { m->BuildMainMenu(true); }},
        {"level pause", [](pindle::CMainMenuWidget* m) { m->BuildLevelMenu(); }},
        {"playback pause", [](pindle::CMainMenuWidget* m) { m->BuildPlaybackMenu(); }},
        {"short pause", [](pindle::CMainMenuWidget* m) { m->BuildShortPauseMenu(); }},
        {"editor menu", [](pindle::CMainMenuWidget* m) { m->BuildEditorMenu(); }},
    };
    std::string failed;
    for (const SMenuScreen& screen : menus) {
        std::unique_ptr<pindle::CMainMenuWidget> menu(new pindle::CMainMenuWidget(
            vosk::ui::CDesktopWidget::GetSingleton(), CRect<int>(0, 0, 1024, 768), "mainmenu Window", true));
        screen.build(menu.get());
        for (int i = 0; i < 200 && menu->IsSliding(); ++i) {
            clock.clock.Advance(17);
            menu->UpdateSlide();
        }
        // A pause menu's buttons stand on its card (the first decoration; the title is a tab on
        // its top edge).
        const auto& decorations = menu->GetDecorations();
        CWidget* card = decorations.empty() ? nullptr : decorations[0];
        std::vector<CWidget*> tabs(decorations.begin() + (card ? 1 : 0), decorations.end());
        const std::vector<std::string> faults = Faults(menu.get(), card != nullptr, glyphs, tabs, card);
        if (!faults.empty())
            failed += std::string("\n") + screen.name + ":" + Joined(faults);
    }
    EXPECT_TRUE(failed.empty()) << failed;
}

}  // namespace

}  // namespace shipped_text_fits_test
