#pragma once
// Path texts: folder part, file name, extension. Paths are narrow byte strings with "/" as
// the separator; only ToForwardSlashes accepts "\". Pure text functions, nothing touches disk.

#include <string>

namespace vosk {

// The text before the last "/"; empty when there is none.
std::string GetFolderPath(const std::string& path);

// The text after the last "/"; empty when there is none (not the whole path).
std::string GetFileName(const std::string& path);

// GetFileName cut before its last "."; the whole name when it has no ".".
std::string GetFileNameWithoutExtension(const std::string& path);

// The text after the last "." anywhere in the path, in lower case; empty without a ".".
std::string GetFileExtension(const std::string& path);

std::string ToForwardSlashes(const std::string& path);

}  // namespace vosk
