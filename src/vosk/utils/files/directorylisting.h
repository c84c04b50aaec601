#pragma once
// Listing the folders and files of a folder by a wildcard pattern such as "levels/*.xml".
// The pattern's folder is the text before its last "/" (the working folder when there is
// none); its name mask is the text after it, "*.*" when that text has no ".". Folder names
// are matched with a "." appended, so "*.*" takes every folder. "." and ".." are never
// listed; each group is sorted by name (byte order). A missing folder lists nothing.
// One listing object belongs to one thread.

#include <string>
#include <vector>

namespace vosk {

// True when the name matches a pattern whose only wildcard is "*" (any run of bytes).
// Case-sensitive; an empty pattern or "*" matches every name. Pieces between the stars are
// searched first-occurrence, left to right.
bool MatchWildcard(const std::string& name, const std::string& pattern);

class CDirectoryListing
{
public:
    CDirectoryListing();
    // Lists the folders of the pattern (as ReadFolders).
    explicit CDirectoryListing(const std::string& path);

    void ReadFolders(const std::string& path);
    void ReadFiles(const std::string& path);
    // Folders first, then files.
    void ReadFoldersAndFiles(const std::string& path);

    // The name under the cursor, moving on; empty text at the end.
    std::string GetNext();
    bool IsEnd() const;

private:
    void Append(const std::string& path, bool folders);

    std::vector<std::string> names;
    std::size_t cursor = 0;
};

}  // namespace vosk
