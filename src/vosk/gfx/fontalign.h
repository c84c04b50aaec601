#pragma once
// Text alignment: how a font lays a text out in a rectangle. A strategy (vosk::IFontAlign)
// breaks the text into lines of whole words (LineFit), places each line and draws it with
// the font's DrawText. Four strategies: left (0, "left"), center (1), right (2) and
// justify (3). The left one also serves text input fields: in single-line mode, or for a
// text without a blank, it shows one line that scrolls by four characters to keep the
// cursor in view, and it answers cursor positions and hit tests.
//
// Every Print turns tabs into four blanks first. Widths are the font's GetTextWidth, the
// line step its GetLineStep. A line step of 0 or less lays out one line only, and the
// several-line cursor queries advance at least one character per line, so every loop ends.
// Nothing is logged. Main thread only.

#include <string>

#include "vosk/gfx/pixel.h"
#include "vosk/utils/math/rect.h"
#include "vosk/utils/math/vector2.h"

namespace vosk {

class CFont;

class IFontAlign
{
public:
    virtual ~IFontAlign() = default;

    // Draws the text into the rectangle of the target (none: measures only); out is where
    // drawing ended.
    virtual void Print(math::CVector2<int>& out, CFont* font, IPixel* target, const std::string& text,
                       const CRect<int>& rect) = 0;
    virtual int GetType() const = 0;
    virtual void SetSingleLine(bool) {}
    virtual void SetCursorIndex(int) {}
    virtual void GetCursorPosition(math::CVector2<int>& out, CFont*, const std::string&, const CRect<int>&)
    {
        out = math::CVector2<int>(0, 0);
    }
    virtual int GetCharIndexAt(const math::CVector2<int>&, CFont*, const std::string&, const CRect<int>&) { return 0; }
    // The number of characters of the line that starts at `start`: whole words, each with
    // the blank after it, and the "\n" of a line that ends its paragraph. Sets the line
    // width and the paragraph-end flag. 0 when the first word is wider than the rectangle.
    virtual int LineFit(CFont* font, const std::string& text, const CRect<int>& rect, int start);

    int GetLineWidth() const { return lineWidth; }
    bool IsParagraphEnd() const { return paragraphEnd; }

protected:
    int lineWidth = 0;
    bool paragraphEnd = false;
};

class CFontAlignLeft : public IFontAlign
{
public:
    ~CFontAlignLeft() override = default;
    void Print(math::CVector2<int>& out, CFont* font, IPixel* target, const std::string& text,
               const CRect<int>& rect) override;
    int GetType() const override { return 0; }
    void SetSingleLine(bool flag) override { singleLine = flag; }
    void SetCursorIndex(int index) override { cursorIndex = index; }
    void GetCursorPosition(math::CVector2<int>& out, CFont* font, const std::string& text,
                           const CRect<int>& rect) override;
    // The cursor index nearest to the point: the edge of the character under it that the
    // point is closer to. 0 outside the rectangle; the text length past the last character.
    int GetCharIndexAt(const math::CVector2<int>& point, CFont* font, const std::string& text,
                       const CRect<int>& rect) override;

    bool IsSingleLine() const { return singleLine; }
    int GetCursorIndex() const { return cursorIndex; }
    int GetScrollStart() const { return scrollStart; }

private:
    bool ShowsOneLine(const std::string& text) const;
    void PrintOneLine(CFont* font, IPixel* target, const std::string& text, const CRect<int>& rect);
    int ScrollTo(CFont* font, const std::string& text, const CRect<int>& rect, int cursor) const;

    bool singleLine = false;
    int cursorIndex = -1;
    int scrollStart = -1;  // first shown character of a scrolled single line
};

class CFontAlignCenter : public IFontAlign
{
public:
    ~CFontAlignCenter() override = default;
    void Print(math::CVector2<int>& out, CFont* font, IPixel* target, const std::string& text,
               const CRect<int>& rect) override;
    int GetType() const override { return 1; }
};

class CFontAlignRight : public IFontAlign
{
public:
    ~CFontAlignRight() override = default;
    void Print(math::CVector2<int>& out, CFont* font, IPixel* target, const std::string& text,
               const CRect<int>& rect) override;
    int GetType() const override { return 2; }
};

class CFontAlignJustify : public IFontAlign
{
public:
    ~CFontAlignJustify() override = default;
    // Stretches every line but the last of its paragraph to the rectangle's width.
    void Print(math::CVector2<int>& out, CFont* font, IPixel* target, const std::string& text,
               const CRect<int>& rect) override;
    int GetType() const override { return 3; }
};

// A new strategy of the type (0 left, 1 center, 2 right, 3 justify); none for other types.
IFontAlign* CreateFontAlign(int type);
// "left", "center", "right", "justify"; "unknown" for other types.
std::string FontAlignTypeToName(int type);
// The type of one of the four names (exactly as written); 0 for any other text.
int FontAlignNameToType(const std::string& name);

}  // namespace vosk
