/*
 * Sorts a target into a web address or a local path, then hands the accepted form to xdg-open. A
 * web address goes on unchanged, while anything else must pass path resolution and the file
 * checks. An empty argument is the shared sign of refusal.
 */
#include "pindle_full/shellopen.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "platform/process.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/filepaths.h"
#include "vosk/utils/string/vosk_string.h"

namespace pindle {

namespace {

bool IsWebAddress(const std::string& target)
{
    const std::string lower = vosk::StringToLower(target.substr(0, 8));
    const bool web = vosk::StartsWith("http://", lower) || vosk::StartsWith("https://", lower);
    if (!web)
        return false;
    for (const char c : target) {
        // Where char is signed, UTF-8 bytes such as 0xC3 would be negative and fall below 0x20
        // without this cast.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

// The full path of an existing file or folder that opens as a document; "" otherwise.
std::string OpenableLocalPath(const std::string& target)
{
    char resolved[PATH_MAX];
    // Links are followed first, so the checks below see the real file and its name.
    if (target.empty() || !::realpath(target.c_str(), resolved))
        return std::string();
    struct stat info;
    if (::stat(resolved, &info) != 0)
        return std::string();
    // Folders leave before the execute test, since their execute bits mean search permission.
    if (S_ISDIR(info.st_mode))
        return resolved;
    const bool runs = (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 ||
                      vosk::GetFileExtension(resolved) == "desktop";
    return S_ISREG(info.st_mode) && !runs ? std::string(resolved) : std::string();
}

}  // namespace

bool OpenWithShell(const std::string& target)
{
    std::string argument = IsWebAddress(target) ? target : OpenableLocalPath(target);
    if (argument.empty()) {
        vosk::CLog::GetSingleton()->Warning() << "OpenWithShell: refused a target that is neither a web address nor "
                                                 "a local file to open"
                                              << std::endl;
        return false;
    }
    if (!platform::LaunchProgram("xdg-open", {argument})) {
        vosk::CLog::GetSingleton()->Error() << "OpenWithShell: couldn't start xdg-open" << std::endl;
        return false;
    }
    return true;
}

}  // namespace pindle
