/*
 * Holds nine mouse cursor pictures as rows of text and turns them into what a cursor needs: two
 * one-bit planes and a hot spot. A caller picks an entry by its one-based number with
 * GetCursorPicture, passes the rows to PackCursorPicture for the data and mask bits, and has
 * ReadCursorHotSpot parse a hot spot written as "x,y". The three functions do not call each other
 * and share no changing state, only the constant table, so they can be called in any order once
 * the entry is at hand.
 */
#include "vosk/gfx/cursors.h"

#include <cstring>

namespace vosk {
namespace impl {

namespace {

// 'X' black, '.' white, ' ' transparent.
const char* const kArrow[kCursorSide] = {
    "X                               ",
    "XX                              ",
    "X.X                             ",
    "X..X                            ",
    "X...X                           ",
    "X....X                          ",
    "X.....X                         ",
    "X......X                        ",
    "X.......X                       ",
    "X........X                      ",
    "X.........X                     ",
    "X......XXXX                     ",
    "X...X..X                        ",
    "X..XX..X                        ",
    "X.X  X..X                       ",
    "XX   X..X                       ",
    "X     X..X                      ",
    "      X..X                      ",
    "       XX                       ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// A white cross with a black outline. The outline is open where the arms meet, so the white centre
// lines run unbroken through column 15 and row 15. The empty rows and columns around it are part
// of the picture, because hot spots count from the top-left of the whole square, not of the drawn
// shape.
const char* const kCross[kCursorSide] = {
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "              XXX               ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "    XXXXXXXXXXX.XXXXXXXXXXX     ",
    "    X.....................X     ",
    "    XXXXXXXXXXX.XXXXXXXXXXX     ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "              X.X               ",
    "              XXX               ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// Drawn with 'X' alone, so each visible pixel is black and the data and mask planes come out
// identical. The stem stands in column 3, the column of the hot spot "3,7"; the two serif rows
// leave that column blank.
const char* const kText[kCursorSide] = {
    "XXX XXX                         ",
    "   X                            ",
    "   X                            ",
    "   X                            ",
    "   X                            ",
    "   X                            ",
    "   X                            ",
    "   X                            ",
    "   X                            ",
    "   X                            ",
    "   X                            ",
    "   X                            ",
    "   X                            ",
    "   X                            ",
    "   X                            ",
    "XXX XXX                         ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// The raised fingertip fills columns 5 and 6 of the top row, and the hot spot "5,0" lies on it.
// Shifting the drawing means changing that text as well.
const char* const kHand[kCursorSide] = {
    "     XX                         ",
    "    X..X                        ",
    "    X..X                        ",
    "    X..X                        ",
    "    X..X                        ",
    "    X..XXX                      ",
    "    X..X..XXX                   ",
    "    X..X..X..XX                 ",
    "    X..X..X..X.X                ",
    "XX  X..X..X..X..X               ",
    "X..XX...........X               ",
    "X...X...........X               ",
    " X..............X               ",
    "  X.............X               ",
    "  X.............X               ",
    "   X...........X                ",
    "   X...........X                ",
    "    X.........X                 ",
    "    X.........X                 ",
    "     X.......X                  ",
    "     XXXXXXXXX                  ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// An hourglass, 13 columns by 22 rows, placed against the top-left corner so that the hot spot
// "0,0" falls on a drawn pixel.
const char* const kBusy[kCursorSide] = {
    "XXXXXXXXXXXXX                   ",
    "X...........X                   ",
    "XXXXXXXXXXXXX                   ",
    " X.........X                    ",
    " X.........X                    ",
    " X.XXXXXXX.X                    ",
    " X..XXXXX..X                    ",
    "  X..XXX..X                     ",
    "   X..X..X                      ",
    "    X.X.X                       ",
    "     X.X                        ",
    "     X.X                        ",
    "    X...X                       ",
    "   X..X..X                      ",
    "  X...X...X                     ",
    " X....X....X                    ",
    " X...XXX...X                    ",
    " X..XXXXX..X                    ",
    " X.XXXXXXX.X                    ",
    "XXXXXXXXXXXXX                   ",
    "X...........X                   ",
    "XXXXXXXXXXXXX                   ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// Colours are the other way round from the arrow: the shape is black and its border white. It
// takes up 22 columns and 9 rows, and the hot spot "10,4" lies on the shaft, which is row 4.
const char* const kResizeHorizontal[kCursorSide] = {
    "   ...          ...             ",
    "  ..X.          .X..            ",
    " ..XX.          .XX..           ",
    "..XXX............XXX..          ",
    ".XXXXXXXXXXXXXXXXXXXX.          ",
    "..XXX............XXX..          ",
    " ..XX.          .XX..           ",
    "  ..X.          .X..            ",
    "   ...          ...             ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// A black double arrow with a white border, like the horizontal one but 11 columns by 21 rows. The
// shaft is the single black column 5.
const char* const kResizeVertical[kCursorSide] = {
    "    ...                         ",
    "   ..X..                        ",
    "  ..XXX..                       ",
    " ..XXXXX..                      ",
    "..XXXXXXX..                     ",
    ".XXXXXXXXX.                     ",
    ".....X.....                     ",
    "    .X.                         ",
    "    .X.                         ",
    "    .X.                         ",
    "    .X.                         ",
    "    .X.                         ",
    "    .X.                         ",
    "    .X.                         ",
    ".....X.....                     ",
    ".XXXXXXXXX.                     ",
    "..XXXXXXX..                     ",
    " ..XXXXX..                      ",
    "  ..XXX..                       ",
    "   ..X..                        ",
    "    ...                         ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// Points to the upper left and the lower right within a 15 by 15 area. The white border follows
// the shaft in steps, so the black diagonal stays edged on both sides.
const char* const kResizeDiagonal1[kCursorSide] = {
    ".......                         ",
    ".XXXXX.                         ",
    ".XX....                         ",
    ".X.X..                          ",
    ".X..X..                         ",
    ".X...X..                        ",
    "... ..X..                       ",
    "     ..X..                      ",
    "      ..X.. ...                 ",
    "       ..X...X.                 ",
    "        ..X..X.                 ",
    "         ..X.X.                 ",
    "        ....XX.                 ",
    "        .XXXXX.                 ",
    "        .......                 ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// The previous picture with its 15 drawn rows in reverse order, so it points to the upper right
// and the lower left. Row 7 is the middle row and stays in place, which lets both pictures use the
// same hot spot "6,7". An edit to one has to be mirrored in the other to keep them a pair.
const char* const kResizeDiagonal2[kCursorSide] = {
    "        .......                 ",
    "        .XXXXX.                 ",
    "        ....XX.                 ",
    "         ..X.X.                 ",
    "        ..X..X.                 ",
    "       ..X...X.                 ",
    "      ..X.. ...                 ",
    "     ..X..                      ",
    "... ..X..                       ",
    ".X...X..                        ",
    ".X..X..                         ",
    ".X.X..                          ",
    ".XX....                         ",
    ".XXXXX.                         ",
    ".......                         ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// The order is the numbering: entry 0 answers to type 1 and entry 8 to type 9. Inserting or moving
// an entry renumbers those behind it, so new pictures belong at the end. Each hot spot is text in
// the strict form ReadCursorHotSpot accepts: no spaces or signs, and both numbers below
// kCursorSide.
const SCursorPicture kPictures[] = {
    {kArrow, "0,0"},
    {kCross, "16,16"},
    {kText, "3,7"},
    {kHand, "5,0"},
    {kBusy, "0,0"},
    {kResizeHorizontal, "10,4"},
    {kResizeVertical, "6,9"},
    {kResizeDiagonal1, "6,7"},
    {kResizeDiagonal2, "6,7"},
};

// Reads a decimal int of at most four digits; advances text.
bool ReadSmallNumber(const char*& text, int& value)
{
    // The digit count separates a real "0" from no number at all, since value is 0 in both cases.
    int digits = 0;
    value = 0;
    // Four digits give at most 9999, so the sum cannot overflow an int however long the text is.
    while (*text >= '0' && *text <= '9' && digits < 4) {
        value = value * 10 + (*text - '0');
        ++text;
        ++digits;
    }
    // A digit still waiting here means the number was too long: "12345" stops after 1234 and is
    // refused instead of being cut. On failure text may already have moved and value may hold a
    // partial number, so callers must not use them.
    return digits > 0 && !(*text >= '0' && *text <= '9');
}

}  // namespace

// Looks up a picture by its one-based type. The result points into the constant table, so it stays
// valid while the program runs and must not be freed.
const SCursorPicture* GetCursorPicture(int type)
{
    // Zero, negative and too large types give null, which callers must test for. The upper bound
    // comes from the table's own size, so it grows with an added entry.
    if (type < 1 || type > int(sizeof kPictures / sizeof kPictures[0]))
        return nullptr;
    return &kPictures[type - 1];
}

// Packs the rows into two bit planes, top row first, with the leftmost pixel in the highest bit of
// each byte. 'X' sets data and mask, '.' sets the mask only, and any other character leaves both
// clear. The arrow's third row, "X.X" and blanks, begins with data 0xA0 and mask 0xE0. rows must
// hold kCursorSide valid strings.
void PackCursorPicture(const char* const* rows, unsigned char data[kCursorBytes], unsigned char mask[kCursorBytes])
{
    // Both planes are cleared first because the loop only ever sets bits. The size has to be the
    // constant: array parameters are pointers in C++, so sizeof would give a pointer's size. Each
    // buffer must therefore really have kCursorBytes bytes.
    std::memset(data, 0, kCursorBytes);
    std::memset(mask, 0, kCursorBytes);
    for (int y = 0; y < kCursorSide; ++y) {
        const char* row = rows[y];
        // Stopping at the terminator lets a row be shorter than the square; its remaining pixels
        // stay transparent. Characters beyond kCursorSide are ignored.
        for (int x = 0; x < kCursorSide && row[x] != '\0'; ++x) {
            // Each row takes kCursorSide / 8 bytes. With a side of 32, pixel x = 10, y = 2 lands
            // in byte 2 * 4 + 1 = 9, and its bit is 0x80 >> 2 = 0x20.
            const int byte = y * (kCursorSide / 8) + x / 8;
            const unsigned char bit = static_cast<unsigned char>(0x80u >> (x % 8));
            if (row[x] == 'X') {
                data[byte] |= bit;
                mask[byte] |= bit;
            } else if (row[x] == '.') {
                // White is a visible pixel whose data bit stays 0; without the mask bit it would
                // be the same as transparent.
                mask[byte] |= bit;
            }
        }
    }
}

// Accepts exactly two numbers with a comma between them and nothing before or after. "16,16" gives
// x = 16 and y = 16, while "5, 0" fails on the space. Null text also returns false.
bool ReadCursorHotSpot(const char* text, int& x, int& y)
{
    // Parsing goes into locals, so x and y keep the caller's values when the text is refused, even
    // if the first number was good.
    int readX = 0, readY = 0;
    // The order of the tests matters: null is checked before any read, and each number moves text
    // to the character tested next. If the text ends where the comma should be, the chain stops
    // there and nothing past the terminator is read. Only upper bounds are needed, because digits
    // without a sign cannot make a negative number.
    if (!text || !ReadSmallNumber(text, readX) || *text++ != ',' || !ReadSmallNumber(text, readY) || *text != '\0' ||
        readX >= kCursorSide || readY >= kCursorSide)
        return false;
    x = readX;
    y = readY;
    return true;
}

}  // namespace impl
}  // namespace vosk
