#pragma once
// Byte strings as lower-case hexadecimal text and back. Reading never fails: malformed
// digits give the byte 0. Byte strings are vectors of unsigned 8-bit values.

#include <string>
#include <vector>

namespace vosk {

using ByteVector = std::vector<unsigned char>;

// Two lower-case digits per byte, no separators.
std::string BytesToHex(const ByteVector& bytes);

// Reads the text two characters at a time (one at an odd end); a text shorter than two
// characters gives no bytes. Each pair gives the value of its leading hexadecimal digits,
// 0 when it does not begin with one.
ByteVector HexToBytes(const std::string& text);

}  // namespace vosk
