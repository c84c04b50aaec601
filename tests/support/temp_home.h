#pragma once
// Test fixture helper: a fresh temporary folder that stands in for the user's home, with
// HOME, XDG_DATA_HOME, XDG_DOCUMENTS_DIR and TMPDIR pointing into it and the working folder
// moved into it. Everything is restored and removed when the object goes away.

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

class CTempHome
{
public:
    CTempHome()
    {
        char pattern[] = "/tmp/pindle_home_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        root = made ? made : "";
        char cwd[4096];
        oldWorkingFolder = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
        Save("HOME");
        Save("XDG_DATA_HOME");
        Save("XDG_DOCUMENTS_DIR");
        Save("TMPDIR");
        for (const char* sub : {"/home", "/data", "/docs", "/tmp", "/work"})
            ::mkdir((root + sub).c_str(), 0700);
        ::setenv("HOME", (root + "/home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (root + "/docs").c_str(), 1);
        ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
        if (::chdir((root + "/work").c_str()) != 0)
            root.clear();
    }

    ~CTempHome()
    {
        if (::chdir(oldWorkingFolder.c_str()) != 0) {
        }
        for (const auto& saved : environment) {
            if (saved.wasSet)
                ::setenv(saved.name.c_str(), saved.value.c_str(), 1);
            else
                ::unsetenv(saved.name.c_str());
        }
        if (!root.empty())
            ::nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    // The temporary folder itself; empty when it could not be made.
    const std::string& Root() const { return root; }

    static void WriteFile(const std::string& path, const std::string& content)
    {
        std::ofstream file(path, std::ios::out | std::ios::binary | std::ios::trunc);
        file << content;
    }

    static void MakeFolder(const std::string& path) { ::mkdir(path.c_str(), 0700); }

private:
    struct SSaved
    {
        std::string name;
        bool wasSet;
        std::string value;
    };

    static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

    void Save(const char* name)
    {
        const char* value = std::getenv(name);
        environment.push_back({name, value != nullptr, value ? value : ""});
    }

    std::string root;
    std::string oldWorkingFolder;
    std::vector<SSaved> environment;
};

}  // namespace testsupport
