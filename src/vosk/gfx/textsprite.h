#pragma once
// vosk::CTextSprite: a sprite (type 3, "sprite_text") that shows a text in a font, laid out
// by the font's alignment inside a font rectangle (relative to the sprite), or drawn from a
// start position when the font has none; optionally over a backdrop sprite that moves,
// fades, turns to the same depth plus one and resizes with it (the backdrop is a sprite on
// the layers of its own and is drawn by them).
//
// Every text set passes through the localization table: the sprite keeps the translation.
// The text operations report the sprite for redraw and lay nothing out; the immediate
// drawing strategy lays the text out and draws it glyph by glyph each time the sprite is
// drawn. With "HackAnimation" 1 the glyphs shake from the animation "mouse_over" until
// "mouse_out", with 2 always.
//
// The sprite owns its font and backdrop. Without a font it reports itself empty and draws
// nothing; its cursor queries then answer its position or index 0. Negative sizes leave
// it as it was. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "vosk/gfx/sprite.h"
#include "vosk/utils/math/rect.h"
#include "vosk/utils/math/vector2.h"

namespace vosk {

class CFont;
class CXmlFileSys;

// How a text sprite's text reaches the screen.
class ITextSpriteStrategy
{
public:
    virtual ~ITextSpriteStrategy() = default;
    // The surface the sprite shows as its image.
    virtual IPixel* GetSurface(int width, int height) = 0;
    // Whether the text is kept rendered in the sprite's own surface.
    virtual bool IsBuffered() const = 0;
};

class CTextSprite : public CSprite
{
public:
    CTextSprite();
    explicit CTextSprite(CFont* font);
    // A sprite of the size whose font rectangle fills it.
    CTextSprite(CFont* font, int width, int height);
    // The same over the backdrop, which is resized to the sprite.
    CTextSprite(CFont* font, int width, int height, CSprite* backdrop);
    ~CTextSprite() override;

    int GetType() const override { return 3; }
    bool IsEmpty() const override;
    // The record: the sprite's own, "FontStartPosition", "FontRect", "Text", "HackAnimation",
    // then "BackdropFile" (a sprite file, loaded by the sprite factory), "FontFile" ("nothing"
    // is the built-in font) and "FontAlignment". Reading replaces font and backdrop and lays
    // the sprite out again one pixel narrower.
    void Serialize(CXmlFileSys& fs) override;
    void SetZ(int z) override;
    bool DrawPart(CSprite* target, const CRect<int>& area) override;
    bool Draw(CSprite* target) override;
    // A font rectangle that filled the sprite keeps filling it.
    void Resize(int w, int h) override;
    // Scales the current size (twice by 2 is four times) and the font.
    void Scale(float sx, float sy) override;
    void SetAlpha(unsigned char alpha) override;
    void SetPosition(int x, int y) override;
    void PlayAnimation(const std::string& name) override;
    void SetText(const std::string& text) override;
    std::string GetText() const override { return text; }
    void SetUseCamera(bool use) override;

    virtual int GetTextLength() const { return int(text.size()); }
    virtual const char* GetTextBuffer() const { return text.c_str(); }
    // At 0 to the text's length; an empty text changes nothing.
    virtual void InsertText(int position, const std::string& inserted);
    virtual void AppendText(const std::string& appended);
    // Up to count characters from the position (0 to the length); a count below 1 changes nothing.
    virtual void EraseText(int position, int count);
    virtual void EraseLastChar();
    virtual CFont* GetFont() const { return font; }
    // Takes the font over; the old one is deleted.
    virtual void SetFont(CFont* newFont);
    virtual CSprite* GetBackdrop() const { return backdrop; }
    // Takes the backdrop over (the old one is deleted) and resizes it to the sprite.
    virtual void SetBackdrop(CSprite* newBackdrop);
    // Makes the text ready to draw: the immediate mode translates it (unless translating is
    // off).
    virtual void Render();
    // Off for text the player types (a text field's): it is shown as it is and never enters
    // the localization table, so no typed text (a password, say) is written to its file.
    void SetTranslating(bool on) { translating = on; }
    bool IsTranslating() const { return translating; }

    // Cursor support of text input fields, in absolute coordinates.
    void SetCursor(int index);
    math::CVector2<int> GetCursorPosition(int index);
    int GetCharIndexAt(const math::CVector2<int>& point);

    void SetFontRect(const CRect<int>& rect) { fontRect = rect; }
    CRect<int> GetFontRect() const { return fontRect; }
    void SetStartPosition(const math::CVector2<int>& point) { startPosition = point; }
    math::CVector2<int> GetStartPosition() const { return startPosition; }
    // Where the last layout ended (absolute).
    math::CVector2<int> GetEndPosition() const { return endPosition; }
    void SetHackAnimation(uint32_t mode) { hackAnimation = mode; }
    uint32_t GetHackAnimation() const { return hackAnimation; }
    ITextSpriteStrategy* GetStrategy() const { return strategy.get(); }

private:
    CRect<int> AbsoluteFontRect() const;
    math::CVector2<int> AbsoluteStartPosition() const;

    std::unique_ptr<ITextSpriteStrategy> strategy;
    math::CVector2<int> startPosition;
    math::CVector2<int> endPosition;
    CRect<int> fontRect;
    CSprite* backdrop = nullptr;
    CFont* font = nullptr;
    std::string text;
    uint32_t hackAnimation = 0;
    bool translating = true;
};

}  // namespace vosk
