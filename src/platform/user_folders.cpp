/*
 * Each folder is looked up in the environment first, then falls back to the password database, a
 * path under the home folder or a fixed path. Every result is cut to one form on the way out, so
 * callers can append to it without checking for slashes.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// An absolute path from the environment, or empty.
std::string AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return std::string();
    return value;
}

std::string WithoutTrailingSlashes(std::string path)
{
    // Stops at one character so that the root stays "/"; "/home/a//" becomes "/home/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::string GetHomeFolder()
{
    std::string home = AbsoluteFromEnvironment("HOME");
    if (!home.empty())
        return WithoutTrailingSlashes(home);

    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system names no limit.
    std::vector<char> scratch(size > 0 ? static_cast<std::size_t>(size) : 16384u);
    passwd entry{};
    passwd* found = nullptr;
    // The lookup can succeed with found still null, when the user has no entry.
    if (getpwuid_r(getuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return WithoutTrailingSlashes(found->pw_dir);
    return std::string();
}

std::string GetUserFolder(EUserFolder folder)
{
    const char* variable = folder == EUserFolder::ApplicationData ? "XDG_DATA_HOME" : "XDG_DOCUMENTS_DIR";
    const char* underHome = folder == EUserFolder::ApplicationData ? "/.local/share" : "/Documents";

    std::string path = AbsoluteFromEnvironment(variable);
    if (path.empty()) {
        std::string home = GetHomeFolder();
        if (home.empty())
            return std::string();
        // A home of "/" is dropped before joining, which gives "/Documents" and not "//Documents".
        path = (home == "/" ? std::string() : home) + underHome;
    }
    return WithoutTrailingSlashes(path);
}

std::string GetTempFolder()
{
    std::string path = WithoutTrailingSlashes(AbsoluteFromEnvironment("TMPDIR"));
    if (path.empty())
        path = "/tmp";
    if (path.back() != '/')
        path += '/';
    return path;
}

}  // namespace platform
