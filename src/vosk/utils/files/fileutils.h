#pragma once
// File and folder helpers: existence tests, folder creation, unique names, time stamps,
// sizes and whole-file reads. Paths use "/" and are relative to the working folder unless
// absolute. Only GetFileSize and ReadWholeFile report a failure (one log line); the others
// answer false, 0 or empty text.

#include <cstdint>
#include <istream>
#include <string>

#include "vosk/utils/files/buffer.h"

namespace vosk {

// True when a search for the path finds a file or folder. A "*" in the file name part makes
// it a wildcard search (see MatchWildcard) over the folder.
bool FileExists(const std::string& path);

// True when the system gives attributes for the path (file or folder).
bool PathExists(const std::string& path);

// Creates the folder and every missing folder above it, outermost first. Failures are silent.
void CreateFolders(const std::string& path);

// base, or base followed by the first n = 1, 2, ... such that name + "." + extension is free.
std::string GetUniqueFileName(const std::string& base, const std::string& extension);

// The file's last-write local time as ten digits YYMMDDhhmm (year minus 2000); empty when
// the path does not exist.
std::string GetFileTimeString(const std::string& path);

// Bytes from the stream's start to its end; the read position is restored. 0 for a stream
// that cannot seek.
std::int64_t GetStreamSize(std::istream& stream);

// The file's size in bytes; 0 (and a log line) when it cannot be opened.
std::int64_t GetFileSize(const std::string& path);

// Reads the whole file into the buffer. When the file cannot be opened or read, logs one
// line, leaves the buffer as it was and returns false.
bool ReadWholeFile(const std::string& path, CBuffer& buffer);

}  // namespace vosk
