#pragma once
// The game's per-user folders: "Pindle/" inside the user's application-data folder or
// documents folder, with a read fallback to the program's own folder (the working folder),
// and the system temporary folder. Write paths create the missing folders of their folder
// part; nothing else is created. Nothing is reported.
// Depends on the platform's user-folder layer and the file helpers.

#include <string>

namespace vosk {

// Folder ids understood by GetSpecialFolderPath.
enum ESpecialFolder
{
    SPECIAL_FOLDER_MY_DOCUMENTS = 5,
    SPECIAL_FOLDER_APPDATA = 26,
};

// The folder with "/" separators and no trailing "/"; empty for an unknown id or when the
// platform cannot give the folder.
std::string GetSpecialFolderPath(int folderId);

// application-data folder + "/Pindle/" + relative when that exists, else relative unchanged.
std::string GetUserDataReadPath(const std::string& relative);
std::string GetMyDocumentsReadPath(const std::string& relative);

// application-data folder + "/Pindle/" + relative, after creating its missing folders.
// Without a known user folder the relative path is used as it stands.
std::string GetUserDataWritePath(const std::string& relative);
std::string GetMyDocumentsWritePath(const std::string& relative);

// The temporary folder (ending in "/") followed directly by relative. Creates nothing.
std::string GetTempFilePath(const std::string& relative);

}  // namespace vosk
