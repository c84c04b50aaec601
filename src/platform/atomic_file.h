#pragma once
// Replacing a file's contents without ever leaving a truncated file: the data goes into a new
// temporary file in the same folder, is flushed to the disk, and the temporary file is then
// renamed over the target in one step. Readers see either the old file or the new one.
//
// Depends on POSIX only. On failure the target is untouched, the temporary file is removed,
// and `error` says what failed; nothing is logged here.

#include <string>

namespace platform {

bool ReplaceFileContents(const std::string& path, const std::string& data, std::string& error);

}  // namespace platform
