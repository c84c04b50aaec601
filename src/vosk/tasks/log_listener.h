#pragma once
// Receiver of finished log lines. A listener gets every line the log finishes, with its
// level; it is called with the log's lock held, so it must not wait for another thread
// that writes to the log.

#include <string>

namespace vosk {

// Message levels carried by every log line.
enum ELogLevel
{
    LOG_INDENT_IN = -2,   // control line: one indent step more (empty text)
    LOG_INDENT_OUT = -1,  // control line: one indent step less (empty text)
    LOG_DEBUG = 0,
    LOG_NORMAL = 1,
    LOG_WARNING = 2,
    LOG_ERROR = 3
};

class ILogListener
{
public:
    virtual ~ILogListener() = default;

    // One finished line: the text ends with a line feed, or is empty for the control
    // levels LOG_INDENT_IN and LOG_INDENT_OUT.
    virtual void OnLogMessage(const std::string& text, int level) = 0;
};

}  // namespace vosk
