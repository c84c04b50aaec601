#pragma once
// Digests of the online services: the MD5 text in which account passwords travel and are
// remembered, and the test whether a downloaded update still matches its checksum file.
//
// GetMD5String: MD5 (RFC 1321) of every byte of the text, as 32 lower-case hexadecimal digits.
// ReadFirstNonEmptyLine: the first line of a text file that is not empty once trimmed
// (vosk::TrimString), trimmed; empty when there is none or the file cannot be opened.
// CheckUpdateChecksum: both files of the record exist and the checksum file's first non-empty
// line equals, exactly, the data file's engine checksum of length 32, trimmed the same way
// (the checksum's characters include the blank, which may stand at either end).
// IsUpdateReady: false when the current version is the update's own version or not the one
// it updates from (exact comparisons); otherwise CheckUpdateChecksum.
// Nothing here logs; every function may be called from any thread.

#include <string>

namespace pindle {

// The record of a downloaded update: the version it brings, the version it applies to, and
// the full paths of its checksum file and of the downloaded data file.
struct CUpdateInfo
{
    std::string update_version;
    std::string update_from_version;
    std::string checksum_file;
    std::string filename;
};

std::string GetMD5String(const std::string& text);
std::string ReadFirstNonEmptyLine(const std::string& path);
bool CheckUpdateChecksum(const CUpdateInfo& update);
bool IsUpdateReady(const std::string& currentVersion, const CUpdateInfo& update);

}  // namespace pindle
