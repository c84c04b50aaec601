// The tutorials' pages: cards over the top of the level, each with what to do.

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "level_pages.h"
#include "palette.h"
#include "ui.h"
#include "xml.h"

namespace datagen {

namespace {

using namespace palette;

void Page(COutput& out, const std::string& name, const std::string& title, const std::string& text,
          const std::function<void(CImage&)>& icon)
{
    const int w = 520, h = 140;
    CImage img(w, h);
    // A sky-blue card: it stands out from the paper of the level behind it.
    Card(img, 0, 0, float(w), float(h), 14, Sky());
    icon(img);
    DrawText(img, title, EFace::Bold, 26, 130, 46, EAlign::Left, Ink());
    DrawTextBox(img, text, EFace::Sans, 18, {130, 56, float(w) - 24, float(h) - 16}, EAlign::Left, InkSoft());
    // Depth 28: over the level, under the in-game menu's overlay (26, 27) and its window.
    PlainPicture(out, name, img, (1024 - w) / 2, 24, 28);
}

// A level's page from its words (level_pages.h).
void LevelPage(COutput& out, const SLevelPage& page, const std::function<void(CImage&)>& icon)
{
    Page(out, std::string("data/tutorials/") + page.picture, page.title, page.words, icon);
}

// The icon of a page that says which shape comes first: a first shape, then a second.
void FirstThenIcon(CImage& img)
{
    for (int i = 0; i < 2; ++i) {
        const float x = 30 + 60 * float(i);
        img.Draw(Circle(x, 60, 20), i == 0 ? WithAlpha(Blue(), 0.25f) : White(), i == 0 ? Blue() : Ink(), 3.0f);
        DrawText(img, i == 0 ? "1" : "2", EFace::Bold, 24, x, 69, EAlign::Center, Ink());
    }
    img.Fill(Polyline({52, 60, 62, 60}, 2.5f), Red());
    img.Fill(Polygon({68, 60, 60, 55, 60, 65}), Red());
}

void Key(CImage& img, const std::string& label, float w)
{
    img.Draw(RoundRect(60 - w * 0.5f, 38, w, 50, 8), White(), Ink(), kLine);
    DrawText(img, label, EFace::Bold, label.size() > 3 ? 14.0f : 20.0f, 60, 70, EAlign::Center, Ink());
}

// The world map's first tutorial: on the first level's map with one star won, a card that
// turns by itself, then one that waits for a click on the boat. Cards stand in the strip along
// the bottom edge, below the level box (the map's pop-up, whose picture ends at y 667): the
// player reads them with the box open too. The star counter keeps the top-left corner.
constexpr int kMapPageTop = 672;

void MapPage(COutput& out, const std::string& name, const std::string& title, const std::string& text,
             const std::function<void(CImage&)>& icon)
{
    const int w = 520, h = 768 - kMapPageTop;
    CImage img(w, h);
    Card(img, 0, 0, float(w), float(h), 14, Sky());
    // The icon is drawn on a 120-pixel square and shown at 0.6 of its size, left on the card.
    CImage square(120, 120);
    icon(square);
    img.Place(square, 12, (float(h) - 4 - 72) * 0.5f, 0.6f);
    DrawText(img, title, EFace::Bold, 22, 96, 32, EAlign::Left, Ink());
    DrawTextBox(img, text, EFace::Sans, 16, {96, 40, float(w) - 20, float(h) - 8}, EAlign::Left, InkSoft());
    PlainPicture(out, name, img, (1024 - w) / 2, kMapPageTop, 40);
}

void MakeMapHints(COutput& out)
{
    MapPage(out, "data/tutorials/map_hint_stars", "Stars open islands",
            "Every star you pick up counts. Win enough of them and the next island opens.", [](CImage& img) {
                for (int i = 0; i < 5; ++i) {
                    const float a = float(i) * 1.2566371f - 1.5707963f;
                    img.Fill(Capsule(60, 60, 60 + 32 * std::cos(a), 60 + 32 * std::sin(a), 6.0f), Ink());
                }
                img.Fill(Circle(60, 60, 12), Ink());
            });
    MapPage(out, "data/tutorials/map_hint_boat", "Take the boat",
            "Click the boat to sail to the other islands.", [](CImage& img) {
                img.Fill(RoundRect(28, 66, 64, 18, 6), Bark());
                img.Fill(Capsule(60, 30, 60, 66, 2.0f), Ink());
                img.Draw(RoundRect(62, 32, 22, 28, 2), White(), Ink(), kLine);
            });
    CXml hints;
    hints.Open("MapHints");
    hints.Open("MapHint", {{"level_filename", "data/levels/tutorial_draw_a_box.xml"},
                           {"star_amount", "1"},
                           {"operator_and_or", "2"}});
    hints.Leaf("TutorialPage", {{"image_filename", "data/tutorials/map_hint_stars.xml"},
                                {"event_trigger", "event_none"},
                                {"timeout", "6000"},
                                {"use_timeout", "1"},
                                {"allow_mouseovers", "1"}});
    hints.Leaf("TutorialPage", {{"image_filename", "data/tutorials/map_hint_boat.xml"},
                                {"event_trigger", "event_click_on_boat"},
                                {"timeout", "0"},
                                {"use_timeout", "0"},
                                {"allow_mouseovers", "1"}});
    hints.Close();
    hints.Close();
    out.Xml("data/tutorials/map_hints.xml", hints);
}

// The file-driven tutorials of the levels: each page's picture under data/tutorials/ and the
// event that turns it. A page never turns by itself: it stays until the player does what it
// asks, however long the player reads.
struct STutorialPageRule
{
    const char* picture;
    const char* trigger;
};

struct STutorialFile
{
    const char* file;
    std::vector<STutorialPageRule> pages;
};

const STutorialFile kTutorialFiles[] = {
    {"tutorial_first_rope", {{"text_draw_a_rope", "event_draw_rope"}}},
    {"tutorial_mind_the_gap", {{"text_one_plank", "event_draw_object"}}},
    {"tutorial_push_the_ball", {{"text_push_the_ball", "event_ball_click_left"}}},
    {"tutorial_reef_pins", {{"text_reef_pins", "event_draw_object"}}},
    {"tutorial_tipping_board", {{"text_weigh_it_down", "event_draw_object"}}},
    {"tutorial_hold_it_down", {{"text_hold_it_down", "event_draw_object"}}},
    {"tutorial_seesaw_toss", {{"text_seesaw_toss", "event_draw_object"}}},
    {"tutorial_twin_pits", {{"text_wait_for_both", "event_draw_object"}}},
    {"tutorial_little_rocket", {{"text_little_rocket", "event_draw_object"}}},
    {"tutorial_light_the_rocket", {{"text_light_the_rocket", "event_draw_object"}}},
};

}  // namespace

void MakeTutorials(COutput& out)
{
    Page(out, "data/tutorials/text_draw_a_box", "Draw a box",
         "Hold the left mouse button and draw a closed shape. When you let go it falls like a real thing.",
         [](CImage& img) {
             img.Draw(RoundRect(34, 36, 52, 52, 4), WithAlpha(Blue(), 0.25f), Blue(), 4.0f);
             img.Draw(Circle(86, 88, 6), Ink(), Ink(), 1);
         });
    Page(out, "data/tutorials/text_use_right_click", "Erase it",
         "Changed your mind? Click a drawing with the right mouse button to erase it.", [](CImage& img) {
             img.Draw(RoundRect(38, 30, 44, 70, 20), White(), Ink(), kLine);
             img.Fill(Intersect(RoundRect(38, 30, 44, 70, 20), RoundRect(60, 30, 22, 30, 0)), Red());
             img.Outline(RoundRect(38, 30, 44, 70, 20), Ink(), kLine);
             img.Fill(Capsule(60, 30, 60, 60, 1.2f), Ink());
         });
    Page(out, "data/tutorials/text_use_esc_to", "Open the menu",
         "Press Esc to open the menu: start again, leave the level or change the options.",
         [](CImage& img) { Key(img, "Esc", 56); });
    Page(out, "data/tutorials/text_use_spacebar_to", "Start again",
         "Press the space bar to put the level back as it was and try another way.",
         [](CImage& img) { Key(img, "SPACE", 92); });

    // Lantern Key's lesson: a line from pin to pin is a rope, tied to both pins.
    Page(out, "data/tutorials/text_draw_a_rope", "Draw a rope",
         "Start on one pin and draw a line to the other pin: it becomes a rope, tied to both. The ball rolls across it.",
         [](CImage& img) {
             for (const float x : {22.0f, 98.0f}) {
                 img.Draw(Circle(x, 44, 8), White(), Red(), 3.0f);
                 img.Fill(Circle(x, 44, 3), Red());
             }
             for (int i = 0; i <= 8; ++i) {
                 const float t = float(i) / 8;
                 img.Fill(Circle(22 + 76 * t, 44 + 16 * t * (1 - t), 3.5f), Bark());
             }
         });

    // Mind the Gap's page: one plank over the gap, its ends on the stone ledges, as the hint
    // shows.
    Page(out, "data/tutorials/text_one_plank", "One plank",
         "Draw one long, flat box over the gap, from the stone ledge to the far side. The ball waits until you have drawn.",
         [](CImage& img) {
             img.Fill(RoundRect(4, 64, 22, 24, 2), Metal());
             img.Fill(RoundRect(94, 64, 22, 24, 2), Metal());
             img.Draw(RoundRect(14, 50, 92, 13, 3), WithAlpha(Blue(), 0.25f), Blue(), 3.0f);
             img.Fill(Circle(24, 38, 9), Ink());
         });

    // A Push Across's page: the pointer on the ball, the way a click pushes it, and the plank
    // over the gap it rolls across. It turns when the ball is clicked.
    Page(out, "data/tutorials/text_push_the_ball", "Push the ball",
         "Click the ball and it rolls to the right. Lay the plank over the chasm first, or the ball falls in.",
         [](CImage& img) {
             img.Fill(RoundRect(4, 70, 40, 40, 2), Metal());
             img.Fill(RoundRect(94, 78, 22, 32, 2), Metal());
             img.Draw(RoundRect(36, 66, 78, 11, 3), WithAlpha(Blue(), 0.25f), Blue(), 3.0f);
             img.Fill(Circle(24, 58, 11), Ink());
             img.Fill(Polyline({44, 40, 76, 40}, 2.5f), Red());
             img.Fill(Polygon({84, 40, 72, 33, 72, 47}), Red());
             // The pointer, its tip on the ball.
             img.Draw(Polygon({26, 56, 26, 82, 32, 76, 37, 87, 41, 85, 36, 74, 44, 74}), White(), Ink(), 2.0f);
         });

    // The lessons that open an island or bring in a new thing, each over the level while the
    // hint shows what to draw.
    // Windy Reef's lesson: pins standing in the air hold a plank drawn over them, and the
    // ball, which hangs on a pin of its own, lets go once the player has drawn.
    Page(out, "data/tutorials/text_reef_pins", "Pins in the air",
         "A pin in the air holds what you draw over it. Lay one plank over both pins; the ball lets go when you stop drawing.",
         [](CImage& img) {
             img.Draw(Turned(RoundRect(12, 56, 96, 14, 3), 60, 63, 0.25f), WithAlpha(Blue(), 0.25f), Blue(), 3.0f);
             for (const float x : {34.0f, 86.0f}) {
                 const float y = 63 + (x - 60) * 0.255f;
                 img.Draw(Circle(x, y, 8), White(), Red(), 3.0f);
                 img.Fill(Circle(x, y, 3), Red());
             }
             img.Fill(Circle(22, 30, 10), Ink());
         });
    // The reef's first level that asks for a pin of the player's own: a small circle drawn on
    // something becomes a pin, and a plank drawn over the pin hangs on it.
    LevelPage(out, levelpages::kDrawAPin,
         [](CImage& img) {
             img.Fill(RoundRect(6, 70, 40, 40, 3), Metal());
             img.Draw(Circle(34, 66, 8), White(), Red(), 3.0f);
             img.Fill(Circle(34, 66, 3), Red());
             img.Draw(Turned(RoundRect(20, 60, 92, 12, 3), 66, 66, 0.45f), WithAlpha(Blue(), 0.25f), Blue(), 3.0f);
         });
    Page(out, "data/tutorials/text_weigh_it_down", "Weigh it down",
         "Drop something heavy on the high end of the board. The low end lifts whatever sits on it.",
         [](CImage& img) {
             img.Fill(Turned(RoundRect(14, 74, 92, 10, 3), 60, 79, 0.3f), Bark());
             img.Draw(Circle(60, 79, 6), White(), Ink(), 2.0f);
             img.Draw(RoundRect(20, 24, 26, 26, 3), WithAlpha(Blue(), 0.25f), Blue(), 3.0f);
             img.Fill(Circle(94, 75, 9), Ink());
         });

    // Twin Pits' page: the ball lets go for a box in the first pit, its gate opens for one in
    // the second, whichever comes first and however long the player takes.
    Page(out, "data/tutorials/text_wait_for_both", "The ball waits for both",
         "The ball goes once a box lies in the first pit, and the wooden gate opens once one lies in the second. "
         "Take your time.",
         [](CImage& img) {
             img.Fill(RoundRect(30, 20, 8, 68, 2), Bark());
             img.Fill(Circle(18, 78, 10), Ink());
             img.Fill(RoundRect(4, 88, 112, 24, 2), Metal());
             img.Draw(RoundRect(48, 70, 24, 18, 3), WithAlpha(Blue(), 0.25f), Blue(), 3.0f);
             img.Draw(RoundRect(84, 70, 24, 18, 3), WithAlpha(Blue(), 0.25f), Blue(), 3.0f);
         });
    // Little Rocket's page: the ball carries a small rocket, lit by the first shape drawn.
    Page(out, "data/tutorials/text_little_rocket", "A little rocket",
         "The ball carries a small rocket. It lights when you draw your first shape and pushes the ball to the "
         "right, but not up a step.",
         [](CImage& img) {
             img.Fill(Circle(44, 76, 14), Ink());
             img.Fill(Polygon({30, 44, 74, 44, 90, 52, 74, 60, 30, 60}), Red());
             img.Fill(Polygon({30, 46, 14, 52, 30, 58}), Rgb(240, 190, 60));
             img.Fill(RoundRect(4, 90, 112, 20, 2), Metal());
         });

    // Hold It Down's page: a long board on a pin tips under the ball; a box on its other end, by
    // the wall, holds it down.
    Page(out, "data/tutorials/text_hold_it_down", "Hold it down",
         "This long board turns on a pin and tips when the ball rolls onto it. Drop a box on its other end, by the "
         "wall, and it holds while the ball rolls across.",
         [](CImage& img) {
             img.Fill(RoundRect(4, 40, 6, 70, 2), Metal());
             img.Fill(RoundRect(10, 66, 104, 10, 3), Bark());
             img.Draw(Circle(56, 71, 4), White(), Ink(), 2.0f);
             img.Draw(RoundRect(13, 38, 32, 20, 3), WithAlpha(Blue(), 0.25f), Blue(), 3.0f);
             img.Fill(Circle(84, 56, 9), Ink());
             img.Fill(Polyline({96, 44, 110, 44}, 2.5f), Red());
             img.Fill(Polygon({116, 44, 106, 38, 106, 50}), Red());
         });

    // Seesaw Toss's page: a seesaw on a pin, the ball on its low end by the wall; a heavy box
    // dropped on its high end throws the ball straight up.
    Page(out, "data/tutorials/text_seesaw_toss", "The seesaw",
         "This board is a seesaw on a pin. Drop a big, heavy box on its high end: the low end flies up and throws "
         "the ball to the stars above it.",
         [](CImage& img) {
             img.Fill(RoundRect(4, 10, 6, 100, 2), Metal());
             img.Fill(Turned(RoundRect(12, 86, 84, 10, 3), 54, 91, -0.22f), Bark());
             img.Draw(Circle(54, 91, 4), White(), Ink(), 2.0f);
             img.Fill(Circle(20, 72, 8), Ink());
             img.Fill(Polyline({20, 58, 20, 30}, 2.5f), Red());
             img.Fill(Polygon({20, 20, 13, 32, 27, 32}), Red());
             img.Draw(RoundRect(74, 18, 30, 30, 3), WithAlpha(Blue(), 0.25f), Blue(), 3.0f);
             img.Fill(Polyline({89, 52, 89, 66}, 2.5f), Blue());
         });

    // Cloud Atoll's lesson: a small shape dropped into the slot onto the orange button lights
    // the ball's rocket.
    Page(out, "data/tutorials/text_light_the_rocket", "Light the rocket",
         "The ball has a rocket that waits for you. Drop a small shape into the slot, onto the orange button: the "
         "rocket lights.",
         [](CImage& img) {
             img.Fill(RoundRect(4, 62, 8, 44, 2), Rgb(126, 130, 140));
             img.Fill(RoundRect(68, 62, 8, 44, 2), Rgb(126, 130, 140));
             img.Fill(RoundRect(12, 92, 56, 10, 2), Rgb(236, 140, 30));
             img.Draw(RoundRect(22, 54, 34, 30, 3), WithAlpha(Blue(), 0.25f), Blue(), 3.0f);
             img.Fill(Capsule(39, 18, 39, 44, 2.0f), Ink());
             img.Fill(Circle(92, 84, 12), Ink());
             img.Fill(Capsule(70, 84, 78, 84, 3.0f), Red());
         });

    // The later islands' pages: where a new thing first appears, and where the order of the
    // shapes matters.
    LevelPage(out, levelpages::kPowderKeg, [](CImage& img) {
        img.Draw(RoundRect(30, 56, 40, 50, 6), Orange(), Ink(), kLine);
        img.Fill(Capsule(50, 56, 58, 40, 2.0f), Ink());
        for (int i = 0; i < 8; ++i) {
            const float a = float(i) * 0.785398f;
            img.Fill(Capsule(62 + 8 * std::cos(a), 34 + 8 * std::sin(a), 62 + 18 * std::cos(a), 34 + 18 * std::sin(a), 2.5f),
                     Red());
        }
        img.Fill(Circle(96, 80, 10), Ink());
    });
    LevelPage(out, levelpages::kWind, [](CImage& img) {
        img.Fill(RoundRect(14, 40, 92, 10, 3), Bark());
        for (const float x : {34.0f, 60.0f, 86.0f}) {
            img.Fill(Polyline({x, 108, x, 66}, 4.0f), Blue());
            img.Fill(Polygon({x, 56, x - 9, 70, x + 9, 70}), Blue());
        }
    });
    LevelPage(out, levelpages::kGates, [](CImage& img) {
        img.Fill(RoundRect(66, 20, 12, 86, 2), Bark());
        img.Fill(Circle(48, 94, 12), Ink());
        img.Fill(RoundRect(8, 106, 104, 8, 2), Metal());
    });
    LevelPage(out, levelpages::kBackfire, [](CImage& img) {
        img.Fill(Circle(80, 64, 14), Ink());
        img.Fill(Capsule(86, 64, 102, 64, 4.0f), Red());
        img.Fill(Polyline({58, 64, 20, 64}, 2.5f), Red());
        img.Fill(Polygon({12, 64, 24, 57, 24, 71}), Red());
    });
    for (const SLevelPage* page : {&levelpages::kStoneRopeFirst, &levelpages::kGateRopeFirst, &levelpages::kBridgeFirst,
                                   &levelpages::kSlopeFirst, &levelpages::kPitFirst})
        LevelPage(out, *page, FirstThenIcon);

    std::vector<STutorialFile> tutorials(std::begin(kTutorialFiles), std::end(kTutorialFiles));
    for (const SLevelPage* page : {&levelpages::kDrawAPin, &levelpages::kPowderKeg, &levelpages::kWind, &levelpages::kGates,
                                   &levelpages::kStoneRopeFirst, &levelpages::kGateRopeFirst, &levelpages::kBridgeFirst,
                                   &levelpages::kSlopeFirst, &levelpages::kBackfire, &levelpages::kPitFirst})
        tutorials.push_back({page->tutorial, {{page->picture, page->trigger}}});
    for (const STutorialFile& tutorial : tutorials) {
        CXml xml;
        xml.Open("TutorialGeneric");
        for (const STutorialPageRule& page : tutorial.pages)
            xml.Leaf("TutorialPage", {{"image_filename", std::string("data/tutorials/") + page.picture + ".xml"},
                                      {"event_trigger", page.trigger},
                                      {"timeout", "0"},
                                      {"use_timeout", "0"}});
        xml.Close();
        out.Xml(std::string("data/tutorials/") + tutorial.file + ".xml", xml);
    }

    MakeMapHints(out);
}

}  // namespace datagen
