#pragma once
// The files an upload makes in the shared temporary folder (vosk::GetTempFilePath): the
// editor's copy of the level for the upload box ("qzl.png"), and the worker's copy carrying the
// upload's data and its thumbnail ("qx_lv.png", "qx_th.png"). Each is made new (never through a
// name planted in advance) as "pindle-<process id>-<8 random letters and digits><suffix>", so
// that a later run knows its own files and whose they were. The temporary of a safe save into
// one of them ("<name>.tmp-<12 hex digits>") counts as that file.
//
// A run removes its upload files itself when the upload ends, fails or is cancelled. A run
// that was killed cannot: the next run sweeps them at its start (SweepUploadLeftovers). A file
// is swept only when its name has the pattern above whole, it is a regular file (not a link)
// owned by the player, and no copy of the game runs under the process id in its name (a copy
// still uploading keeps its files). Nothing else in the folder is touched. Main thread only.

#include <string>

namespace pindle {

extern const char* const kUploadCopySuffix;       // the editor's copy for the upload box
extern const char* const kUploadLevelSuffix;      // the copy that is sent
extern const char* const kUploadThumbnailSuffix;  // its thumbnail

// Makes a new upload file with the suffix and the contents in the temporary folder: its path,
// or empty with the reason in `error` (nothing is then left behind).
std::string MakeUploadFile(const std::string& suffix, const std::string& contents, std::string& error);

// True when the file name (without its folder) has the pattern of an upload file; the process
// id in it is then in `processId`.
bool IsUploadFileName(const std::string& name, long& processId);

// Removes the upload files that runs no longer running left in the folder (the temporary
// folder when empty); the count removed. One debug line when it removed any.
int SweepUploadLeftovers(const std::string& folder = std::string());

}  // namespace pindle
