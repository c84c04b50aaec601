// Every label the game writes on a text button, laid out by the button's own text sprite with
// the font the build renders: the label stays whole on one line (the layout drops a word
// wider than its rectangle and wraps the rest below), lies on the button's face right of its
// coloured band, and its capitals sit in the face's vertical middle.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/png/png_codec.h"
#include "support/in_game_folder.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/fontalign.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/gfx/textsprite.h"

namespace fs = std::filesystem;

namespace {

struct SButtons
{
    std::vector<std::string> files;
    std::vector<std::string> labels;
};

const std::vector<SButtons> kButtons = {
    {{"mainmenu_text_button_blue", "mainmenu_text_button_green", "mainmenu_text_button_red",
      "mainmenu_text_button_yellow"},
     {"CONTINUE", "NEW GAME", "LEVEL EDITOR", "QUIT", "OPTIONS"}},
    {{"pause_text_button_blue", "pause_text_button_green", "pause_text_button_red", "pause_text_button_yellow"},
     {"CLOSE", "RESTART LEVEL", "OPTIONS", "END LEVEL", "END PLAYBACK", "QUIT TO MENU", "CLEAR LEVEL", "LOAD LEVEL",
      "SAVE LEVEL", "UPLOAD LEVEL"}},
    {{"pause_close_button", "options_close_button", "message_box_button"}, {"CLOSE"}},
    {{"options_credits_button"}, {"CREDITS"}},
    {{"login_box_wide_button", "offline_wide_button"}, {"PLAY OFFLINE"}},
    {{"login_box_small_button"}, {"REGISTER", "LOGIN"}},
    {{"offline_small_button"}, {"CANCEL"}},
    {{"register_small_button"}, {"SKIP", "SUBMIT"}},
    {{"upload_small_button"}, {"CANCEL", "UPLOAD", "SAVE", "OPEN"}},
    {{"new_star_close"}, {"OK"}},
    {{"loadmenu_levelnum"}, {"1", "10", "88"}},
};

bool Opaque(const platform::png::SImage& image, int x, int y, int alpha)
{
    return image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3] > alpha;
}

// An opaque pixel of the ink outline (dark), not of the face, its band or its soft shadow.
bool Ink(const platform::png::SImage& image, int x, int y)
{
    const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    return p[3] > 200 && p[0] + p[1] + p[2] < 3 * 90;
}

// The face of the backdrop's first frame (w wide): the inside of its ink outline, and the
// first column right of the coloured band along its left edge.
struct SFace
{
    int left = -1, right = -1, top = -1, bottom = -1, bandEnd = -1;
};

SFace FaceOf(const platform::png::SImage& strip, int w)
{
    SFace face;
    const int h = strip.height, midX = w / 2;
    for (int y = 0; y < h; ++y)
        if (Ink(strip, midX, y)) {
            if (face.top < 0)
                face.top = y;
            face.bottom = y;
        }
    const int midY = (face.top + face.bottom) / 2;
    for (int x = 0; x < w; ++x)
        if (Ink(strip, x, midY)) {
            if (face.left < 0)
                face.left = x;
            face.right = x;
        }
    // The band: the run of the colour found just inside the left outline.
    int x = face.left;
    while (x < face.right && Ink(strip, x, midY))
        ++x;
    const uint8_t* band = &strip.rgba[(size_t(midY) * size_t(strip.width) + size_t(x)) * 4];
    auto same = [&](int at) {
        const uint8_t* p = &strip.rgba[(size_t(midY) * size_t(strip.width) + size_t(at)) * 4];
        return std::abs(p[0] - band[0]) + std::abs(p[1] - band[1]) + std::abs(p[2] - band[2]) < 12;
    };
    while (x < face.right && same(x))
        ++x;
    face.bandEnd = x;
    return face;
}

// The rows of the capital H's ink in the font's picture, from the top of its glyph cell.
void CapitalRows(vosk::CFont& font, int& top, int& bottom)
{
    top = bottom = -1;
    platform::png::SImage picture;
    const std::string ogf = font.GetFileName();
    const std::string png = ogf.substr(0, ogf.size() - 4) + ".png";
    ASSERT_EQ(platform::png::DecodeFile(png, picture), platform::png::kOk) << png;
    const vosk::CRect<int> glyph = font.GetGlyph('H');
    for (int y = 0; y < glyph.h; ++y)
        for (int x = 0; x < glyph.w; ++x)
            if (Opaque(picture, glyph.x + x, glyph.y + y, 127)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
}

}  // namespace

TEST(GameDataButtonLabels, EveryLabelIsWholeOnOneLineInTheMiddleOfItsButtonsFace)
{
    testsupport::CInGameFolder inGame;
    gfxengine::CGfxRig rig;
    int checked = 0;
    for (const SButtons& group : kButtons)
        for (const std::string& name : group.files) {
            SCOPED_TRACE(name);
            const std::string file = "data/gfx/ui/" + name + ".xml";
            std::unique_ptr<vosk::CSprite> sprite(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
            auto* text = dynamic_cast<vosk::CTextSprite*>(sprite.get());
            ASSERT_NE(text, nullptr) << "not a text sprite";
            vosk::CFont* font = text->GetFont();
            ASSERT_TRUE(font && font->GetImage() && font->GetAlignment()) << "no font";
            ASSERT_GT(font->GetLineStep(), 0);
            const vosk::CRect<int> rect = text->GetFontRect();

            platform::png::SImage strip;
            ASSERT_EQ(platform::png::DecodeFile("data/gfx/ui/" + name + "_back.png", strip), platform::png::kOk);
            const SFace face = FaceOf(strip, text->GetRect().w);
            ASSERT_GE(face.top, 0);
            ASSERT_GT(face.bottom, face.top + 10);
            ASSERT_GT(face.right, face.bandEnd + 10);

            int capTop = 0, capBottom = 0;
            CapitalRows(*font, capTop, capBottom);
            ASSERT_GE(capTop, 0);
            // The capitals' middle and the face's, both doubled to stay in whole pixels.
            const int capitals2 = 2 * rect.y + capTop + capBottom, face2 = face.top + face.bottom;
            EXPECT_LE(std::abs(capitals2 - face2), 3) << "capitals at rows " << rect.y + capTop << "-"
                                                      << rect.y + capBottom << ", face " << face.top << "-"
                                                      << face.bottom;
            EXPECT_GT(rect.y + capTop, face.top + 2);
            EXPECT_LT(rect.y + capBottom, face.bottom - 2);

            for (const std::string& label : group.labels) {
                SCOPED_TRACE(label);
                ++checked;
                vosk::IFontAlign* align = font->GetAlignment();
                EXPECT_EQ(align->LineFit(font, label, rect, 0), int(label.size())) << "not whole on one line";
                // Laid out as drawn: one line, nothing below it.
                vosk::math::CVector2<int> end;
                font->Print(end, nullptr, label, rect, text->GetStartPosition());
                EXPECT_EQ(end.y, rect.y + font->GetLineStep()) << "more than one line";
                // Centred in the rectangle, the line lies on the face right of the band.
                const int width = font->GetTextWidth(label);
                const int left = rect.x + (rect.w - width - 1) / 2;
                EXPECT_GE(left, face.bandEnd + 1) << "over the band";
                EXPECT_LE(left + width, face.right - 1) << "past the face";
            }
        }
    EXPECT_EQ(checked, 79);
}
