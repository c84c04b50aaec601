#pragma once
// Log listener that appends each line to a text file as prefix + indent + text, where the
// prefix shows the level: "( ) " normal, "(d) " debug, "(!) " warning, "<!> " error.
// Each line opens, appends and closes the file, so a finished line is on disk at once.
// The first listener opened on a file name in this process truncates the file and writes a
// five-line header; later ones on the same name append without a header. A file in a folder
// where another running program logs (platform::HoldFolderOf) is never truncated: the header
// and the lines follow what is there. With the summary
// flag set, warning and error lines are also collected and listed at the end of the file
// when the listener closes. A file that cannot be opened loses that line silently.
// Not locked itself: the log calls it under its lock.

#include <string>

#include "vosk/tasks/log_listener.h"

namespace vosk {

// Version text of the engine, used in the log's banner and closing summary.
extern const char* const ENGINE_VERSION_TEXT;

class CLogListenerForFile : public ILogListener
{
public:
    // Writes nothing until opened.
    CLogListenerForFile();
    CLogListenerForFile(const std::string& fileName, const std::string& banner, bool summary);
    ~CLogListenerForFile() override;

    CLogListenerForFile(const CLogListenerForFile&) = delete;
    CLogListenerForFile& operator=(const CLogListenerForFile&) = delete;

    // Closes the current file (writing its summary when collected) and opens another.
    void Open(const std::string& fileName, const std::string& banner, bool summary);

    // Lines at or above this level are written; indent control lines always count.
    void SetMinimumLevel(int level);
    int GetMinimumLevel() const { return minimumLevel; }

    // Empty until opened.
    std::string GetFileName() const;

    void OnLogMessage(const std::string& text, int level) override;

private:
    class CLogListenerForFileImpl;
    CLogListenerForFileImpl* impl;
    int minimumLevel;
};

}  // namespace vosk
