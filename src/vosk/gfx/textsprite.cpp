/*
 * Keeps a text, its font and an optional backdrop together as one sprite. Each text edit takes the
 * same path: leave if the call would change nothing or is out of range, Invalidate, change the
 * stored string, then Render, which at most translates it. Layout happens later, when Draw or a
 * cursor call hands the font the text with rectangles made absolute at that moment. Place, size,
 * fade and camera changes are handed on to the backdrop, and Serialize rebuilds both owned objects
 * from their file names.
 */
#include "vosk/gfx/textsprite.h"

#include <algorithm>
#include <cstdint>

#include "vosk/gfx/font.h"
#include "vosk/gfx/fontalign.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/utils/localization/localization.h"
#include "vosk/utils/math/mathutils.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace vosk {

namespace {

// Draws the text every time the sprite is drawn; the sprite shows no surface of its own.
class CTextSpriteStrategyImmediateMode : public ITextSpriteStrategy
{
public:
    IPixel* GetSurface(int, int) override { return CPixelNull::GetInstance(); }
    bool IsBuffered() const override { return false; }
};

// A sum held inside int.
int SumToInt(int a, int b)
{
    // The sum is formed in 64 bits because overflow of int is undefined; 2147483647 + 10 stays at
    // 2147483647 instead of turning negative.
    return int(std::clamp<std::int64_t>(std::int64_t(a) + b, INT32_MIN, INT32_MAX));
}

// The record's keys name this source for the warnings.

void Key(CXmlFileSys& fs, unsigned int line) { fs.SetSource("..\\src\\vosk\\gfx\\ctextsprite", line); }

CSpriteMakerRegistration<CTextSprite> registerTextSprite(kSpriteText);

}  // namespace

// Construction

CTextSprite::CTextSprite() : strategy(new CTextSpriteStrategyImmediateMode) {}

CTextSprite::CTextSprite(CFont* font) : CTextSprite() { this->font = font; }

CTextSprite::CTextSprite(CFont* font, int width, int height) : CTextSprite(font)
{
    fontRect = CRect<int>(0, 0, width, height);
    SetImage(strategy->GetSurface(width, height));
    SetRect(CRect<int>(GetX(), GetY(), width, height));
}

CTextSprite::CTextSprite(CFont* font, int width, int height, CSprite* backdrop) : CTextSprite(font, width, height)
{
    this->backdrop = backdrop;
    if (backdrop)
        backdrop->Resize(width, height);
    Render();
}

CTextSprite::~CTextSprite()
{
    strategy.reset();
    delete font;
    delete backdrop;
}

bool CTextSprite::IsEmpty() const { return !font || CSprite::IsEmpty(); }

// Text

void CTextSprite::Render()
{
    // The translation overwrites the stored text, so the string that was passed in is not kept,
    // and a later Render looks up the translation itself.
    if (translating)
        text = CLocalization::GetSingleton()->Translate(text);
}

void CTextSprite::SetText(const std::string& newText)
{
    // Compared with the stored translation: setting the same untranslated string again runs the
    // whole path unless its translation is identical.
    if (newText == text)
        return;
    Invalidate();
    text = newText;
    Render();
}

void CTextSprite::InsertText(int position, const std::string& inserted)
{
    // A position equal to the length is allowed and appends; beyond it std::string::insert would
    // throw.
    if (inserted.empty() || position < 0 || position > GetTextLength())
        return;
    Invalidate();
    text.insert(size_t(position), inserted);
    Render();
}

void CTextSprite::AppendText(const std::string& appended)
{
    if (appended.empty())
        return;
    Invalidate();
    text += appended;
    Render();
}

void CTextSprite::EraseText(int position, int count)
{
    // The same upper limit as for inserting, since std::string::erase throws past the end. It cuts
    // an overlong count itself: "abc" with position 1 and count 10 leaves "a".
    if (position < 0 || position > GetTextLength() || count < 1)
        return;
    Invalidate();
    text.erase(size_t(position), size_t(count));
    Render();
}

void CTextSprite::EraseLastChar()
{
    // pop_back on an empty string is undefined.
    if (text.empty())
        return;
    Invalidate();
    text.pop_back();
    Render();
}

// Font and backdrop

void CTextSprite::SetFont(CFont* newFont)
{
    // Without this test, setting the font already in use would delete it and then keep the
    // dangling pointer.
    if (newFont == font)
        return;
    Invalidate();
    delete font;
    font = newFont;
    Render();
}

void CTextSprite::SetBackdrop(CSprite* newBackdrop)
{
    // As in SetFont, the same pointer must not be deleted and kept. Null is accepted and leaves
    // the sprite without a backdrop.
    if (newBackdrop == backdrop)
        return;
    Invalidate();
    delete backdrop;
    backdrop = newBackdrop;
    if (backdrop)
        backdrop->Resize(GetRect().w, GetRect().h);
    Render();
}

// Cursor support

CRect<int> CTextSprite::AbsoluteFontRect() const
{
    // Worked out anew on each call, so moving the sprite needs no change to fontRect: a sprite at
    // x 320 with a font rectangle at x 5 gives 325.
    return CRect<int>(SumToInt(fontRect.x, GetX()), SumToInt(fontRect.y, GetY()), fontRect.w, fontRect.h);
}

math::CVector2<int> CTextSprite::AbsoluteStartPosition() const
{
    return math::CVector2<int>(SumToInt(startPosition.x, GetX()), SumToInt(startPosition.y, GetY()));
}

void CTextSprite::SetCursor(int index)
{
    if (!font)
        return;
    font->SetCursorIndex(index);
    font->Print(endPosition, nullptr, text, AbsoluteFontRect(), AbsoluteStartPosition());
}

math::CVector2<int> CTextSprite::GetCursorPosition(int index)
{
    if (!font)
        return math::CVector2<int>(GetX(), GetY());
    return font->GetCursorPosition(index, text, AbsoluteFontRect());
}

int CTextSprite::GetCharIndexAt(const math::CVector2<int>& point)
{
    return font ? font->GetCharIndexAt(point, text, AbsoluteFontRect()) : 0;
}

// Drawing

bool CTextSprite::Draw(CSprite* target)
{
    if (font && font->GetImage()) {
        IPixel* glyphs = font->GetImage();
        // The alpha is lent to the font's own glyph image for this one print and then set to 255,
        // so a faded sprite does not leave the glyphs faded for their next use.
        glyphs->SetAlpha(GetAlpha());
        font->Print(endPosition, GetImage(target), text, AbsoluteFontRect(), AbsoluteStartPosition());
        glyphs->SetAlpha(255);
    }
    return true;
}

// The area is ignored: a partial redraw prints the whole text.
bool CTextSprite::DrawPart(CSprite* target, const CRect<int>&) { return Draw(target); }

// Size, place and look, passed on to the backdrop

void CTextSprite::Resize(int w, int h)
{
    // A copy, because fontRect is compared with the old size below and the backdrop is placed by
    // the old position.
    const CRect<int> old = GetRect();
    if ((w == old.w && h == old.h) || w < 0 || h < 0)
        return;
    Invalidate();
    if (backdrop) {
        backdrop->SetPosition(old.x, old.y);
        backdrop->Resize(w, h);
    }
    // Width and height are judged separately: a 275 x 30 sprite with a 275 x 20 font rectangle,
    // resized to 300 x 40, ends with a font rectangle of 300 x 20.
    if (fontRect.w == old.w)
        fontRect.w = w;
    if (fontRect.h == old.h)
        fontRect.h = h;
    SetRect(CRect<int>(old.x, old.y, w, h));
    Render();
}

void CTextSprite::Scale(float sx, float sy)
{
    SetScaleFactors(sx, sy);
    Resize(math::TruncateToInt(sx * float(GetRect().w)), math::TruncateToInt(sy * float(GetRect().h)));
    // The font takes a single factor, so the glyphs follow the horizontal one.
    if (font)
        font->SetScale(sx);
}

void CTextSprite::SetZ(int z)
{
    CSprite::SetZ(z);
    if (backdrop)
        backdrop->SetZ(z + 1);
}

void CTextSprite::SetAlpha(unsigned char alpha)
{
    CSprite::SetAlpha(alpha);
    if (backdrop)
        backdrop->SetAlpha(alpha);
}

void CTextSprite::SetPosition(int x, int y)
{
    CSprite::SetPosition(x, y);
    if (backdrop)
        backdrop->SetPosition(x, y);
}

void CTextSprite::SetUseCamera(bool use)
{
    CSprite::SetUseCamera(use);
    if (backdrop)
        backdrop->SetUseCamera(use);
    // The glyphs are drawn from the font's image, so the camera setting has to reach that image as
    // well as the sprite.
    if (font && font->GetImage())
        font->GetImage()->SetProperty(kPropertyUseCamera, CAnyContainer(use));
}

void CTextSprite::PlayAnimation(const std::string& name)
{
    // Only mode 1 reacts to the mouse animations; mode 2 is applied when the record is read. The
    // backdrop gets the animation in either case.
    if (hackAnimation == 1 && font) {
        if (name == "mouse_over")
            font->SetJitter(true);
        else if (name == "mouse_out")
            font->SetJitter(false);
    }
    if (backdrop)
        backdrop->PlayAnimation(name);
}

// The record

void CTextSprite::Serialize(CXmlFileSys& fs)
{
    CSprite::Serialize(fs);
    Key(fs, __LINE__);
    XmlElementKey(fs, "FontStartPosition", startPosition);
    Key(fs, __LINE__);
    XmlElementKey(fs, "FontRect", fontRect);
    Key(fs, __LINE__);
    XmlElementKey(fs, "Text", text);
    Key(fs, __LINE__);
    XmlElementKey(fs, "HackAnimation", hackAnimation);
    // Values read from a file are limited before anything is laid out with them.
    if (fs.IsReading()) {
        fontRect = ClampFileRect(fontRect);
        startPosition = math::CVector2<int>(ClampFileCoordinate(startPosition.x), ClampFileCoordinate(startPosition.y));
    }

    if (fs.IsWriting()) {
        if (backdrop) {
            std::string file = backdrop->GetFileName();
            Key(fs, __LINE__);
            XmlElementKey(fs, "BackdropFile", file);
        }
        if (font) {
            std::string file = font->GetFileName();
            Key(fs, __LINE__);
            XmlElementKey(fs, "FontFile", file);
            if (font->GetAlignment()) {
                std::string alignment = FontAlignTypeToName(font->GetAlignment()->GetType());
                Key(fs, __LINE__);
                XmlElementKey(fs, "FontAlignment", alignment);
            }
        }
        return;
    }
    if (!fs.IsReading())
        return;

    std::string backdropFile, fontFile, alignment = "left";
    Key(fs, __LINE__);
    XmlElementKey(fs, "BackdropFile", backdropFile);
    Key(fs, __LINE__);
    XmlElementKey(fs, "FontFile", fontFile);
    Key(fs, __LINE__);
    XmlElementKey(fs, "FontAlignment", alignment);

    // Both pointers are cleared because a record may name no file for either, and Resize and
    // Render below test them.
    delete backdrop;
    backdrop = nullptr;
    delete font;
    font = nullptr;
    if (!backdropFile.empty())
        backdrop = CSpriteFactory::GetSingleton()->LoadSprite(backdropFile);
    if (!fontFile.empty()) {
        font = new CFont;
        if (fontFile == "nothing") {
            CSystemFontLoader loader(font, fontFile);
            font->SetFileName(fontFile);  // so that the record keeps naming the built-in font
        } else {
            COgfFontLoader loader(font, fontFile);
            font->SetAlignment(FontAlignNameToType(alignment));
        }
        if (hackAnimation == 2)
            font->SetJitter(true);
    }
    // Resize returns at once for an unchanged size; one pixel less makes it run, so the backdrop
    // just loaded gets the sprite's place and size. A width of 275 becomes 274.
    Resize(GetRect().w - 1, GetRect().h);
    Render();
}

}  // namespace vosk
