#pragma once
// The engine's content hash: any byte string becomes a text of N printable characters
// (codes 32 to 125) that is stored beside levels, solutions and downloads and compared later.
// Not a cryptographic hash: it detects changes, it does not resist forgery.
// Its constants are fixed for all time: every stored checksum depends on them.

#include <string>

#include "vosk/utils/files/buffer.h"

namespace vosk {

// N characters; empty text when the buffer is empty or N is below 1.
std::string GetChecksum(const CBuffer& buffer, int length);
std::string GetStringChecksum(const std::string& text, int length);
// The hash of the whole file; empty text (and the file reader's log line) when it cannot be read.
std::string GetFileChecksum(const std::string& path, int length);

}  // namespace vosk
