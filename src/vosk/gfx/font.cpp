/*
 * Measures and draws bitmap text and manages the glyph image a font owns. Print hands text to the
 * alignment if there is one and otherwise to DrawText, which moves a pen over the bytes while
 * DrawGlyph draws each glyph and answers its advance. Two scales multiply in that advance: the
 * font's own and the image's display scale. Live fonts are linked in a list, so their images can
 * be freed together while the fonts live on.
 */
#include "vosk/gfx/font.h"

#include <cstdint>

#include "vosk/gfx/pixeld3d.h"
#include "vosk/gfx/texturemanager.h"
#include "vosk/utils/math/mathutils.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace vosk {

namespace {

int Trunc(float v) { return math::TruncateToInt(v); }

// The jitter pattern: lo + ((((a ^ b) - trunc(b / -7.0)) rem 3b) rem (hi - lo + 1)), with
// b = 65 in place of 0; remainders take the dividend's sign.
int Shake(int64_t a, int64_t b, int lo, int hi)
{
    // A b of 0 would make the divisor 3b zero. For a 1000, b 65, lo -2, hi 2: the xor is 937, less
    // -9 is 946, rem 195 is 166, rem 5 is 1, giving -1. A negative dividend can land below lo, at
    // lowest lo - (hi - lo).
    const int64_t bb = b == 0 ? 65 : b;
    const int64_t value = (a ^ bb) - int64_t(double(bb) / -7.0);
    return lo + int((value % (3 * bb)) % (hi - lo + 1));
}

CFont* firstLiveFont = nullptr;

}  // namespace

// Construction

CFont::CFont() : jitterSeed(Random(1000, 100000))
{
    // New fonts go in at the head, so a null previousLive marks the head; the destructor relies on
    // that to know when to move firstLiveFont.
    nextLive = firstLiveFont;
    if (firstLiveFont)
        firstLiveFont->previousLive = this;
    firstLiveFont = this;
}

CFont::~CFont()
{
    if (image)
        Gfx::FreeImage(image);
    if (previousLive)
        previousLive->nextLive = nextLive;
    else
        firstLiveFont = nextLive;
    if (nextLive)
        nextLive->previousLive = previousLive;
}

void CFont::ReleaseImagesOfAllFonts()
{
    for (CFont* font = firstLiveFont; font; font = font->nextLive)
        if (font->image)
            font->SetImage(nullptr);
}

void CFont::SetImage(IPixel* surface)
{
    // Without this test, setting the image already held would free it and then keep the dead
    // pointer.
    if (surface == image)
        return;
    if (image)
        Gfx::FreeImage(image);
    image = surface;
}

void CFont::SetScale(float s)
{
    scale = s;
    // Both scales count in measuring: a glyph 16 wide without spacing measures 8 at scale 1 (16 *
    // 0.5) and 32 at scale 2 (32 * 1). SetImage does not apply the scale, so set the image first.
    if (image)
        image->SetScale(s * 0.5f, s * 0.5f);
}

void CFont::SetSingleLine(bool flag)
{
    singleLine = flag;
    if (alignment)
        alignment->SetSingleLine(flag);
}

void CFont::SetCursorIndex(int index)
{
    if (alignment)
        alignment->SetCursorIndex(index);
    cursorIndex = index;
}

void CFont::SetJitterSeed(int seed)
{
    jitterSeed = seed;
    jitterTime = CGlobalAppTimer::GetSingleton()->GetTime();
}

void CFont::SetAlignment(int type)
{
    alignment.reset(CreateFontAlign(type));
}

IFontAlign* CFont::GetAlignment() { return alignment.get(); }

// Clones

namespace {

// A surface showing the same pixels as the image, with its display scale and tint.
IPixel* CopyImage(IPixel* source)
{
    if (!source)
        return nullptr;
    if (source->IsNull())
        return source;
    IPixel* copy = nullptr;
    const std::string file = source->GetFilename();
    if (!file.empty())
        copy = Gfx::LoadImage(file);
    if (!copy || copy->IsNull()) {
        const int w = source->GetWidth(), h = source->GetHeight();
        copy = Gfx::NewBuffer(w, h);
        if (!copy->IsNull())
            source->BlitTo(copy, CRect<int>(0, 0, w, h), CRect<int>(0, 0, w, h));
    }
    const math::CVector2<float> scale = source->GetScale();
    copy->SetScale(scale.x, scale.y);
    copy->SetColor(source->GetColor());
    return copy;
}

}  // namespace

CFont* CFont::Clone()
{
    CFont* copy = new CFont;
    copy->image = CopyImage(image);
    copy->glyphs = glyphs;
    if (alignment)
        copy->alignment.reset(CreateFontAlign(alignment->GetType()));
    copy->lineHeight = lineHeight;
    copy->spacing = spacing;
    copy->spaceWidth = spaceWidth;
    copy->scale = scale;
    copy->jitter = jitter;
    copy->jitterInterval = jitterInterval;
    // These go through the setters, after the alignment is made, so that the new alignment
    // receives them too. The scale above is assigned directly because SetScale would overwrite the
    // display scale that CopyImage carried over.
    copy->SetSingleLine(singleLine);
    copy->SetCursorIndex(cursorIndex);
    copy->fileName = fileName;
    return copy;
}

// Measuring

float CFont::ImageScaleX() const { return image ? image->GetScale().x : 1.0f; }

float CFont::ImageScaleY() const { return image ? image->GetScale().y : 1.0f; }

int CFont::GetLineStep() const { return Trunc(float(lineHeight) * ImageScaleY() + 0.5f); }

int CFont::GetTextWidth(const std::string& text)
{
    const int blank = Trunc(float(spaceWidth) * scale);
    int sum = 0;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ')
            sum += blank;
        else if (HasGlyph(c))
            sum += Trunc(float(glyphs[c].w) * scale + float(spacing));
    }
    // The image scale is applied once to the sum, while DrawGlyph rounds each advance, so the
    // results can differ: two glyphs 7 wide at scale 1 and image scale 0.5, without spacing, give
    // 7 here and 4 + 4 in DrawText.
    return Trunc(float(sum) * ImageScaleX() + 0.5f);
}

math::CVector2<int> CFont::GetCursorPosition(int index, const std::string& text, const CRect<int>& rect)
{
    if (!alignment)
        return math::CVector2<int>(0, 0);
    if (index != cursorIndex)
        SetCursorIndex(index);
    math::CVector2<int> out;
    alignment->GetCursorPosition(out, this, text, rect);
    return out;
}

int CFont::GetCharIndexAt(const math::CVector2<int>& point, const std::string& text, const CRect<int>& rect)
{
    return alignment ? alignment->GetCharIndexAt(point, this, text, rect) : 0;
}

// Drawing

void CFont::Print(math::CVector2<int>& out, IPixel* target, const std::string& text, const CRect<int>& rect,
                  const math::CVector2<int>& start)
{
    if (alignment)
        alignment->Print(out, this, target, text, rect);
    else
        DrawText(out, target, text, start.x, start.y);
}

void CFont::Print(math::CVector2<int>& out, IPixel* target, const std::string& text, const math::CVector2<int>& start)
{
    Print(out, target, text, CRect<int>(start.x, start.y, 0, 0), start);
}

void CFont::DrawText(math::CVector2<int>& out, IPixel* target, const std::string& text)
{
    DrawText(out, target, text, 0, 0);
}

void CFont::DrawText(math::CVector2<int>& out, IPixel* target, const std::string& text, int x, int y)
{
    if (text.empty()) {
        out = math::CVector2<int>(0, 0);
        return;
    }
    int pen = 0, lineY = y;
    for (char ch : text) {
        switch (ch) {
        // A tab is a fixed advance of four blanks, not a stop at a column: a blank of 8 at scale 1
        // moves the pen 32.
        case '\t': pen += Trunc(float(spaceWidth) * scale * 4.0f); break;
        case '\n':
            pen = 0;
            lineY += Trunc(scale * float(lineHeight));
            break;
        case ' ': pen += Trunc(float(spaceWidth) * scale); break;
        default: pen += DrawGlyph(target, static_cast<unsigned char>(ch), x + pen, lineY); break;
        }
    }
    out = math::CVector2<int>(x + pen, lineY);
}

int CFont::DrawGlyph(IPixel* target, unsigned char c, int x, int y)
{
    if (!HasGlyph(c))
        return 0;
    const CRect<int>& glyph = glyphs[c];

    // Glyphs of every height share the bottom line.
    CRect<int> destination(x, y, Trunc(float(glyph.w) * scale), Trunc(float(glyph.h) * scale));
    // With line height 15, a glyph 10 high at scale 2 moves down 10. One taller than the line
    // would move up, so it is held at y and reaches below the shared line.
    destination.y = y + Trunc(float(lineHeight - glyph.h) * scale);
    if (destination.y < y)
        destination.y = y;

    float angle = 0;
    if (jitter) {
        const uint32_t now = CGlobalAppTimer::GetSingleton()->GetTime();
        // The unsigned difference stays right when the 32-bit time wraps past zero. Until the
        // interval is over the seed stays, so a glyph drawn again at the same place gets the same
        // offset and turn.
        if (int64_t(now - jitterTime) > int64_t(jitterInterval)) {
            jitterTime = now;
            jitterSeed = Random(1000, 100000);
        }
        const int64_t x64 = x, y64 = y, seed = jitterSeed;
        destination.x += Shake(seed, x64 + c, -2, 2);
        destination.y += Shake(seed + 33, c + y64 + 57, -2, 2);
        angle = float(Shake(seed + 731, x64 + c + y64 + 413, -15, 15));
        if (image)
            image->Rotate(angle);
    }

    if (image && !image->IsNull() && target)
        image->BlitTo(target, glyph, destination);
    // The turn is set on the image, not passed to the blit, so it is undone before the next glyph
    // is drawn.
    if (image)
        image->Rotate(0);
    return Trunc(float(Trunc(float(spacing) * scale) + destination.w) * ImageScaleX() + 0.5f);
}

}  // namespace vosk
