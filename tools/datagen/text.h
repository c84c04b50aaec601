#pragma once
// Words drawn into pictures, with DejaVu through FreeType (fonts-dejavu-core).

#include <string>

#include "image.h"

namespace datagen {

enum class EFace
{
    Sans,
    Bold,
};

enum class EAlign
{
    Left,
    Center,
    Right,
};

// Opens the faces; false (with a message on stderr) when a font file is missing.
bool OpenFonts();
void CloseFonts();

// Width in pixels of one line of text at the given pixel size.
float TextWidth(const std::string& text, EFace face, float size);

// The rows of one line of a font that the font tool renders at a whole pixel size, measured as
// that tool measures them: the line's height (ascent and descent, each rounded up) and where
// the capitals stand in it (their top and height, hinted as the tool renders them).
struct SLineMetrics
{
    int lineHeight = 0;
    int capitalTop = 0;
    int capitalHeight = 0;
};
SLineMetrics PixelFontLine(EFace face, int pixels);

// One line with its baseline at y, starting at x (or centred on x, or ending at x).
void DrawText(CImage& image, const std::string& text, EFace face, float size, float x, float baseline,
              EAlign align, const SColor& colour);

// Text wrapped at blanks to fit the box (lines may also be split at "\n"), centred
// vertically, aligned horizontally; the size shrinks until the lines fit.
void DrawTextBox(CImage& image, const std::string& text, EFace face, float size, SBox box, EAlign align,
                 const SColor& colour);

}  // namespace datagen
