/*
 * Fills a list of names from a folder search and hands them out through a cursor. Each Read call
 * empties the list, appends one or two sorted groups and sets the cursor back to the start. Append
 * splits the pattern into a folder and a name mask, asks the platform for the folder's entries and
 * keeps those that match.
 */
#include "vosk/utils/files/directorylisting.h"

#include <algorithm>

#include "platform/file_system.h"
#include "vosk/utils/string/vosk_string.h"

namespace vosk {

namespace {

// The pattern with "\" as "/", "." alone as "./*.*", and blanks and tabs trimmed.
std::string NormalisePattern(const std::string& path)
{
    std::string text = path == "." ? std::string("./*.*") : path;
    std::replace(text.begin(), text.end(), '\\', '/');
    std::string::size_type first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    std::string::size_type last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The folder to enumerate: the text before the last "/" ("/" itself when that is empty,
// the working folder when there is no "/").
std::string SearchFolder(const std::string& pattern)
{
    std::string::size_type slash = pattern.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return pattern.substr(0, slash);
}

std::string NameMask(const std::string& pattern)
{
    std::string::size_type slash = pattern.rfind('/');
    if (slash == std::string::npos)
        return pattern;
    std::string mask = pattern.substr(slash + 1);
    // "levels/" and "levels/old" both get the mask "*.*", so the second lists the contents of
    // "levels", not of "levels/old". A pattern without a slash is returned above as it stands,
    // even without a dot.
    return mask.find('.') == std::string::npos ? std::string("*.*") : mask;
}

}  // namespace

bool MatchWildcard(const std::string& name, const std::string& pattern)
{
    std::vector<std::string> pieces = Split("*", pattern);
    if (pieces.empty())
        return true;
    // A pattern that does not begin or end with a star must match at that end of the name.
    const bool anchoredStart = pattern.front() != '*';
    const bool anchoredEnd = pattern.back() != '*';
    std::string::size_type scan = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string::size_type at = name.find(pieces[i], scan);
        if (at == std::string::npos)
            return false;
        if (i == 0 && anchoredStart && at != 0)
            return false;
        // Each piece is searched after the end of the previous one. For "lev*.xml" and
        // "level1.xml", "lev" is found at 0 and scan becomes 3; ".xml" is found at 6 and scan
        // becomes 10, the length of the name, so it matches.
        scan = at + pieces[i].size();
        if (i + 1 == pieces.size() && anchoredEnd && scan != name.size())
            return false;
    }
    return true;
}

CDirectoryListing::CDirectoryListing() = default;

CDirectoryListing::CDirectoryListing(const std::string& path) { ReadFolders(path); }

void CDirectoryListing::ReadFolders(const std::string& path)
{
    names.clear();
    Append(path, true);
    cursor = 0;
}

void CDirectoryListing::ReadFiles(const std::string& path)
{
    names.clear();
    Append(path, false);
    cursor = 0;
}

void CDirectoryListing::ReadFoldersAndFiles(const std::string& path)
{
    names.clear();
    // Two separate calls keep the folders ahead of the files, since Append sorts only the names it
    // adds.
    Append(path, true);
    Append(path, false);
    cursor = 0;
}

std::string CDirectoryListing::GetNext()
{
    if (cursor >= names.size())
        return std::string();
    return names[cursor++];
}

bool CDirectoryListing::IsEnd() const { return cursor >= names.size(); }

void CDirectoryListing::Append(const std::string& path, bool folders)
{
    const std::string pattern = NormalisePattern(path);
    std::vector<platform::SFolderEntry> entries;
    platform::ListFolder(SearchFolder(pattern), entries);
    const std::string mask = NameMask(pattern);
    std::vector<std::string> matching;
    for (const platform::SFolderEntry& entry : entries) {
        if (entry.isFolder != folders)
            continue;
        // The added dot is used for matching only; the stored name does not have it. A file gets
        // no such help, so a file named "readme" is not taken by "*.*".
        if (MatchWildcard(folders ? entry.name + "." : entry.name, mask))
            matching.push_back(entry.name);
    }
    std::sort(matching.begin(), matching.end());
    names.insert(names.end(), matching.begin(), matching.end());
}

}  // namespace vosk
