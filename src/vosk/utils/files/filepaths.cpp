/*
 * Cuts paths at their last slash or last dot and returns new strings. The functions do not check
 * that a path exists, and a backslash counts as an ordinary character until ToForwardSlashes has
 * replaced it.
 */
#include "vosk/utils/files/filepaths.h"

#include "vosk/utils/string/vosk_string.h"

namespace vosk {

std::string GetFolderPath(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    // "/a" also gives empty text, so a caller cannot tell a file in the root from a path without a
    // slash.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string GetFileName(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

std::string GetFileNameWithoutExtension(const std::string& path)
{
    std::string name = GetFileName(path);
    std::string::size_type dot = name.rfind('.');
    // Only the last extension goes: "a/b.tar.gz" gives "b.tar".
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetFileExtension(const std::string& path)
{
    std::string::size_type dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : StringToLower(path.substr(dot + 1));
}

std::string ToForwardSlashes(const std::string& path)
{
    std::string result = path;
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

}  // namespace vosk
