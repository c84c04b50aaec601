/*
 * Builds full paths for the game's files inside the user's folders. The public read and write
 * functions differ only in the folder id they pass to two shared helpers. Reading picks the user's
 * copy if it exists, and writing always aims at the user folder when one is known and prepares the
 * folders above the file.
 */
#include "vosk/utils/files/userfolders.h"

#include "platform/user_folders.h"
#include "vosk/utils/files/filepaths.h"
#include "vosk/utils/files/fileutils.h"

namespace vosk {

namespace {

const char* const kGameFolder = "/Pindle/";

std::string ReadPath(int folderId, const std::string& relative)
{
    std::string folder = GetSpecialFolderPath(folderId);
    if (folder.empty())
        return relative;
    std::string path = folder + kGameFolder + relative;
    // If the user folder has no such file, the relative path is returned without a test, so the
    // caller must still handle a file that does not exist.
    return PathExists(path) ? path : relative;
}

std::string WritePath(int folderId, const std::string& relative)
{
    std::string folder = GetSpecialFolderPath(folderId);
    std::string path = folder.empty() ? relative : folder + kGameFolder + relative;
    // Only the part before the last slash is created, so the last name is left for the caller. A
    // relative path without a slash has no such part and creates nothing.
    CreateFolders(GetFolderPath(path));
    return path;
}

}  // namespace

std::string GetSpecialFolderPath(int folderId)
{
    std::string path;
    if (folderId == SPECIAL_FOLDER_APPDATA)
        path = platform::GetUserFolder(platform::EUserFolder::ApplicationData);
    else if (folderId == SPECIAL_FOLDER_MY_DOCUMENTS)
        path = platform::GetUserFolder(platform::EUserFolder::Documents);
    path = ToForwardSlashes(path);
    // kGameFolder begins with a slash, so trailing ones are removed to avoid doubling it. The size
    // test keeps the root "/" from becoming empty, which would mean that no folder is known.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string GetUserDataReadPath(const std::string& relative) { return ReadPath(SPECIAL_FOLDER_APPDATA, relative); }

std::string GetMyDocumentsReadPath(const std::string& relative)
{
    return ReadPath(SPECIAL_FOLDER_MY_DOCUMENTS, relative);
}

std::string GetUserDataWritePath(const std::string& relative) { return WritePath(SPECIAL_FOLDER_APPDATA, relative); }

std::string GetMyDocumentsWritePath(const std::string& relative)
{
    return WritePath(SPECIAL_FOLDER_MY_DOCUMENTS, relative);
}

std::string GetTempFilePath(const std::string& relative) { return platform::GetTempFolder() + relative; }

}  // namespace vosk
