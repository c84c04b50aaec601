#pragma once
// The event task's built-in cursors: nine 32 x 32 pictures, each 32 rows of 32 characters
// ('X' black: data and mask bit; '.' white: mask bit only; ' ' transparent: neither) with
// its hot spot as the text "x,y". Types are those of the mouse task's cursor names:
// 1 arrow, 2 cross, 3 text, 4 hand, 5 busy, 6 horizontal, 7 vertical, 8 and 9 diagonal
// resize arrows; 0 and any other type have no picture.

namespace vosk {
namespace impl {

constexpr int kCursorSide = 32;
constexpr int kCursorBytes = kCursorSide * kCursorSide / 8;

struct SCursorPicture
{
    const char* const* rows;  // kCursorSide rows of kCursorSide characters
    const char* hotSpot;      // "x,y"
};

// The picture of a cursor type, null for 0 and types without one.
const SCursorPicture* GetCursorPicture(int type);

// Packs a picture row by row, 8 pixels a byte with the leftmost pixel in the highest bit.
void PackCursorPicture(const char* const* rows, unsigned char data[kCursorBytes], unsigned char mask[kCursorBytes]);

// Reads "x,y" (two decimal numbers inside the picture); false for anything else.
bool ReadCursorHotSpot(const char* text, int& x, int& y);

}  // namespace impl
}  // namespace vosk
