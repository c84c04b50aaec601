#pragma once
// The kind of a file dropped on the game window, by its extension and content:
//   0 unknown, 1 level XML, 2 solution (playback) XML, 3 shared-level picture.
// "xml" (extension in any case): read line by line; the first line holding the level
// signature `<Level version="` gives 1, else the first holding the playback signature
// `<Playback version="` gives 2 (a line holding both gives 1); no such line gives 0.
// "png": the level signature anywhere in the bytes gives 1, else the playback signature 2,
// else "WebId" 3, else 0. Any other extension, a file that cannot be opened and anything but a regular file
// (a folder, a FIFO, a device): 0.
// Files come from anywhere: they are scanned in chunks of 64 KiB, so a huge or binary file
// (one endless line) costs time in proportion to its size and bounded memory.
//
// IsValidLevelWebId: a web id read from a dropped picture is used only when it is made of
// ASCII letters and digits (the empty id included). Main thread only.

#include <string>

namespace pindle {

int DetectFileKind(const std::string& path);

bool IsValidLevelWebId(const std::string& webId);

}  // namespace pindle
