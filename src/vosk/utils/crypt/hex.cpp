/*
 * Converts bytes to hexadecimal digits and back, one byte to two characters. Reading accepts both
 * letter cases and replaces bad digits instead of stopping, so the length of the result depends
 * only on the length of the text.
 */
#include "vosk/utils/crypt/hex.h"

namespace vosk {

namespace {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string BytesToHex(const ByteVector& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

ByteVector HexToBytes(const std::string& text)
{
    ByteVector bytes;
    if (text.size() < 2)
        return bytes;
    bytes.reserve((text.size() + 1) / 2);
    for (std::size_t at = 0; at < text.size(); at += 2) {
        int high = HexDigitValue(text[at]);
        // A missing second character counts as a bad digit, so "a7f" gives 167 and 15.
        int low = at + 1 < text.size() ? HexDigitValue(text[at + 1]) : -1;
        int value = 0;
        // "a7" gives 10 * 16 + 7 = 167, "ag" gives 10 and "g7" gives 0.
        if (high >= 0)
            value = low >= 0 ? high * 16 + low : high;
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return bytes;
}

}  // namespace vosk
