#include "vosk/tasks/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "vosk/tasks/log_listener_file.h"

namespace vosk {

namespace {

// The line a thread is assembling and the level it will carry. Each thread has its own,
// so stream chains written by different threads never mix.
struct CThreadLine
{
    std::string pending;
    int level = LOG_NORMAL;
};

// A plain pointer stays usable while the thread's other thread-locals are destroyed
// (static destructors may still log at exit); the owner frees the line when the thread ends.
thread_local CThreadLine* threadLine = nullptr;

struct CThreadLineOwner
{
    ~CThreadLineOwner()
    {
        delete threadLine;
        threadLine = nullptr;
    }
};
thread_local CThreadLineOwner threadLineOwner;

CThreadLine& ThreadLine()
{
    if (!threadLine) {
        threadLine = new CThreadLine;
        (void)&threadLineOwner;  // arms the owner's destructor for this thread
    }
    return *threadLine;
}

std::mutex& CreationLock()
{
    static std::mutex* lock = new std::mutex;  // outlives every static destructor
    return *lock;
}

}  // namespace

class CLog::CLogImpl
{
public:
    std::recursive_mutex lock;  // recursive: a listener may itself write to the log
    std::vector<ILogListener*> listeners;
    CLogListenerForFile* fileListener = nullptr;
};

CLog* CLog::GetSingleton()
{
    std::lock_guard<std::mutex> guard(CreationLock());
    return CStaticSingleton<CLog>::GetSingleton();
}

CLog::CLog() : impl(new CLogImpl)
{
    ThreadLine().level = LOG_NORMAL;
    impl->fileListener = new CLogListenerForFile("log.txt", ENGINE_VERSION_TEXT, false);
    impl->fileListener->SetMinimumLevel(LOG_DEBUG);
    impl->listeners.push_back(impl->fileListener);
}

CLog::~CLog()
{
    std::lock_guard<std::recursive_mutex> guard(impl->lock);
    RemoveListener(impl->fileListener);
    delete impl->fileListener;
    impl->fileListener = nullptr;
    impl->listeners.clear();
}

CLog& CLog::Error()
{
    ThreadLine().level = LOG_ERROR;
    return *this;
}

CLog& CLog::Warning()
{
    ThreadLine().level = LOG_WARNING;
    return *this;
}

CLog& CLog::Debug()
{
    ThreadLine().level = LOG_DEBUG;
    return *this;
}

CLog& CLog::operator<<(std::ostream& (*manipulator)(std::ostream&))
{
    if (manipulator == static_cast<std::ostream& (*)(std::ostream&)>(std::endl<char, std::char_traits<char>>)) {
        Write(std::string_view("\n", 1));
        return *this;
    }
    std::ostringstream out;
    manipulator(out);
    Write(out.str());
    return *this;
}

void CLog::Write(std::string_view text)
{
    for (char c : text) {
        CThreadLine& line = ThreadLine();
        if (c == '\n' || c == '\r' || c == '\0') {
            std::string finished;
            finished.swap(line.pending);
            finished += '\n';
            int level = line.level;
            line.level = LOG_NORMAL;
            SendLine(finished, level);
        } else {
            line.pending += c;
        }
    }
}

void CLog::Printf(const char* format, ...)
{
    if (!format)
        return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        Write(std::string(buffer));
    } else if (length >= 0) {
        // Longer output is written whole rather than cut, so its line end is kept.
        std::vector<char> large(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        Write(std::string(large.data()));
    }
    va_end(again);
}

CLog& CLog::IncreaseIndent()
{
    SendLine(std::string(), LOG_INDENT_IN);
    return *this;
}

CLog& CLog::DecreaseIndent()
{
    SendLine(std::string(), LOG_INDENT_OUT);
    return *this;
}

void CLog::SendLine(const std::string& text, int level)
{
    std::lock_guard<std::recursive_mutex> guard(impl->lock);
    // By index: a listener may add or remove listeners while it is called.
    for (std::size_t i = 0; i < impl->listeners.size(); ++i)
        impl->listeners[i]->OnLogMessage(text, level);
}

void CLog::AddListener(ILogListener* listener)
{
    if (!listener)
        return;
    std::lock_guard<std::recursive_mutex> guard(impl->lock);
    impl->listeners.push_back(listener);
}

void CLog::RemoveListener(ILogListener* listener)
{
    std::lock_guard<std::recursive_mutex> guard(impl->lock);
    for (auto it = impl->listeners.begin(); it != impl->listeners.end(); ++it) {
        if (*it == listener) {
            impl->listeners.erase(it);
            return;
        }
    }
}

CLogListenerForFile* CLog::GetFileListener()
{
    return impl->fileListener;
}

CLogIndent::CLogIndent() : CLogIndent(CLog::GetSingleton()) {}

CLogIndent::CLogIndent(CLog* log) : log(log)
{
    if (log)
        log->IncreaseIndent();
}

CLogIndent::~CLogIndent()
{
    if (log)
        log->DecreaseIndent();
}

}  // namespace vosk
