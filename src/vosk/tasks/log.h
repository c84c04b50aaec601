#pragma once
// The process-wide log. Text written with operator<<, Printf or Write is collected into
// lines; each finished line (ended by a line feed, carriage return or NUL) goes with its
// level to every registered listener. The log owns one listener of its own that writes
// "log.txt" in the working folder.
//
//   vosk::CLog::GetSingleton()->Error() << "cannot open " << name << std::endl;
//
// Threads: any thread may write. Each thread assembles its own pending line and level, and
// a finished line is handed to the listeners under one lock, so lines never mix or tear.
// Listeners are not owned (except the default file listener); the log reports nothing
// about itself.

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "vosk/designpatterns/singleton.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/tasks/log_listener.h"

namespace vosk {

class CLogListenerForFile;

class CLog : public CStaticSingleton<CLog>
{
public:
    // Creates the log on first use. Safe to call from any thread.
    static CLog* GetSingleton();

    ~CLog() override;

    // Level of the line being written by this thread; back to normal after each line.
    CLog& Error();
    CLog& Warning();
    CLog& Debug();

    // Each piece is formatted as a fresh standard stream formats it; texts, and numbers other
    // than characters, without setting one up.
    template <class T>
    CLog& operator<<(const T& value)
    {
        if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, const char*>) {
            if (value)  // a stream writes nothing for a null text (and goes bad)
                Write(std::string_view(value));
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            Write(std::string_view(value));
        } else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, signed char> &&
                             !std::is_same_v<T, unsigned char>) {
            Write(CastToString(value));
        } else {
            std::ostringstream out;
            out << value;
            Write(out.str());
        }
        return *this;
    }

    // Manipulators such as std::endl, applied to a fresh stream (std::endl without one).
    CLog& operator<<(std::ostream& (*manipulator)(std::ostream&));

    void Write(std::string_view text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Sends an indent control line straight to every listener.
    CLog& IncreaseIndent();
    CLog& DecreaseIndent();

    // Listeners are appended in order; duplicates are allowed, null is ignored.
    void AddListener(ILogListener* listener);
    // Removes the first entry equal to the listener, if any.
    void RemoveListener(ILogListener* listener);

    // The log's own file listener (owned by the log); it can be reopened on another file.
    CLogListenerForFile* GetFileListener();

private:
    friend class CStaticSingleton<CLog>;
    CLog();

    void SendLine(const std::string& text, int level);

    class CLogImpl;
    std::unique_ptr<CLogImpl> impl;
};

// Indents every line written while it lives by one more step.
class CLogIndent
{
public:
    CLogIndent();
    explicit CLogIndent(CLog* log);
    ~CLogIndent();

    CLogIndent(const CLogIndent&) = delete;
    CLogIndent& operator=(const CLogIndent&) = delete;

private:
    CLog* log;
};

}  // namespace vosk
