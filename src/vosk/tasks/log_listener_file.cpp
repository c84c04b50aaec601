/*
 * Appends log lines to a file, each with a prefix for its level and the current indent.
 * OnLogMessage filters by level and hands the line to the implementation object, which lives as
 * long as one opened file: its constructor may start the file afresh with a header, and its
 * destructor adds the optional summary of warnings and errors. Open swaps that object for a new
 * one. The name truncated last is shared between listeners under its own lock, while indent and
 * summary entries belong to one listener and have no lock here.
 */
#include "vosk/tasks/log_listener_file.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace vosk {

const char* const ENGINE_VERSION_TEXT = "Vosk version 0.3.0";

namespace {

// Plain constants: the log is already written by static initializers of other units.
const char* const WARNING_TAG = "[WARNING]";
const char* const ERROR_TAG = "[ERROR]";
const char* const HEADER_RULE = "--------------------------------------------------------------";

#if defined(__clang__)
// Clang is tested first because it defines __GNUC__ as well.
const char* const COMPILER_TEXT = "clang " __clang_version__;
#elif defined(__GNUC__)
const char* const COMPILER_TEXT = "gcc " __VERSION__;
#else
const char* const COMPILER_TEXT = "Unknown compiler";
#endif

std::tm LocalNow()
{
    // localtime_r fills our own struct; the static result of localtime could be overwritten by
    // another thread.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// "Thu,Apr 09,02:06 PM": always English, whatever the process locale.
std::string HeaderDate(const std::tm& t)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Hours 0 and 12 both show as 12, and 13 shows as 1; AM or PM comes from the 24-hour value.
    int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char buffer[80];
    // The double modulo keeps the table index in range even for a negative field: -1 becomes 6 for
    // days.
    std::snprintf(buffer, sizeof buffer, "%s,%s %02d,%02d:%02d %s", days[(t.tm_wday % 7 + 7) % 7],
                  months[(t.tm_mon % 12 + 12) % 12], t.tm_mday, hour12, t.tm_min, t.tm_hour < 12 ? "AM" : "PM");
    return buffer;
}

std::string ClockTime(const std::tm& t)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

// Name of the file a listener truncated last, shared by every listener of the process.
std::string& LastTruncatedName()
{
    static std::string* name = new std::string;  // kept for listeners opened during exit
    return *name;
}

std::mutex& TruncationLock()
{
    static std::mutex* lock = new std::mutex;  // kept for listeners opened during exit
    return *lock;
}

}  // namespace

// State of one opened file. The name is fixed for the object's life; another file means another
// object.
class CLogListenerForFile::CLogListenerForFileImpl
{
public:
    CLogListenerForFileImpl(const std::string& fileName, const std::string& banner, bool summary);
    ~CLogListenerForFileImpl();

    void WriteLine(const std::string& text, int level);

    const std::string fileName;

private:
    std::string LookUpPrefix(int level);
    void AddSummaryEntry(const std::string& text, int level);
    void WriteHeader();
    void WriteSummary();

    std::string banner;
    bool summary;
    int indent = 0;
    std::string indentUnit = "  ";
    std::vector<std::string> summaryEntries;
    std::map<int, std::string> prefixes;
};

CLogListenerForFile::CLogListenerForFileImpl::CLogListenerForFileImpl(const std::string& fileName,
                                                                      const std::string& banner, bool summary)
    : fileName(fileName), banner(banner), summary(summary)
{
    // Filled before the header is written, because WriteHeader goes through WriteLine and needs
    // the prefixes.
    prefixes[LOG_NORMAL] = "( ) ";
    prefixes[LOG_ERROR] = "<!> ";
    prefixes[LOG_WARNING] = "(!) ";
    prefixes[LOG_DEBUG] = "(d) ";
    prefixes[LOG_INDENT_IN] = "(+) ";
    prefixes[LOG_INDENT_OUT] = "(-) ";

    bool truncate;
    {
        // Compare and store happen under one lock, so two listeners opening the same name cannot
        // both decide to truncate. Only the latest name is remembered: opening a, then a again,
        // appends without a header, but a, b, a starts a afresh the second time.
        std::lock_guard<std::mutex> guard(TruncationLock());
        truncate = fileName != LastTruncatedName();
        if (truncate)
            LastTruncatedName() = fileName;
    }
    if (truncate) {
        // A new log replaces the old one as every save does (lines are appended after it);
        // the log of another program still running in the same folder stays, and this one's
        // lines follow it under their own header.
        if (platform::HoldFolderOf(fileName)) {
            std::string error;
            platform::ReplaceFileContents(fileName, std::string(), error);
        }
        WriteHeader();
    }
}

CLogListenerForFile::CLogListenerForFileImpl::~CLogListenerForFileImpl()
{
    // Runs when the listener is destroyed and also when Open replaces this object, so each opened
    // file gets its own summary.
    if (summary)
        WriteSummary();
}

void CLogListenerForFile::CLogListenerForFileImpl::WriteHeader()
{
    // Header lines are written directly at normal level: they carry the normal prefix, skip the
    // listener's minimum level and stay out of the summary.
    WriteLine(std::string(HEADER_RULE) + "\n", LOG_NORMAL);
    WriteLine("New log created on " + HeaderDate(LocalNow()) + "\n", LOG_NORMAL);
    WriteLine("Using " + banner + "\n", LOG_NORMAL);
    WriteLine(std::string("Build in ") + COMPILER_TEXT + " at " + __DATE__ + " " + __TIME__ + "\n", LOG_NORMAL);
    WriteLine(std::string(HEADER_RULE) + "\n", LOG_NORMAL);
}

std::string CLogListenerForFile::CLogListenerForFileImpl::LookUpPrefix(int level)
{
    // The lookup also moves the indent, so it must be called exactly once for each line.
    if (level == LOG_INDENT_IN)
        ++indent;
    else if (level == LOG_INDENT_OUT)
        --indent;
    auto found = prefixes.find(level);
    return found == prefixes.end() ? std::string() : found->second;
}

void CLogListenerForFile::CLogListenerForFileImpl::WriteLine(const std::string& text, int level)
{
    if (summary && level > LOG_NORMAL)
        AddSummaryEntry(text, level);
    // An indent control line has no text: it changes the indent for later lines and writes nothing
    // itself.
    if (text.empty()) {
        LookUpPrefix(level);
        return;
    }
    // With indent 2 a warning becomes "(!) ", four spaces, then the text.
    std::string line = LookUpPrefix(level);
    if (indent > 0) {
        for (int i = 0; i < indent; ++i)
            line += indentUnit;
    } else {
        // Surplus outdents are forgotten at the next text line: an indent of -2 is written flush
        // left and reset to 0, so the following indent step counts from 0 again.
        indent = 0;
    }
    line += text;
    // Opened, written and closed a line at a time: a finished line is on disk at once.
    platform::AppendToFile(fileName, line);
}

void CLogListenerForFile::CLogListenerForFileImpl::AddSummaryEntry(const std::string& text, int level)
{
    const char* tag = nullptr;
    if (level == LOG_WARNING)
        tag = WARNING_TAG;
    else if (level == LOG_ERROR)
        tag = ERROR_TAG;
    // The text keeps its own line feed and WriteSummary adds another, which leaves a blank line
    // between entries.
    if (tag)
        summaryEntries.push_back(ClockTime(LocalNow()) + " " + tag + " " + text);
}

void CLogListenerForFile::CLogListenerForFileImpl::WriteSummary()
{
    const std::string sideRule(24, '-');
    std::string out = "\n" + sideRule + ENGINE_VERSION_TEXT + sideRule + "\n\n";
    int errors = 0;
    int warnings = 0;
    for (const std::string& entry : summaryEntries) {
        out += entry + "\n";
        // Counting looks for the tags AddSummaryEntry put in, so both places must use the same
        // constants.
        if (entry.find(ERROR_TAG) != std::string::npos)
            ++errors;
        if (entry.find(WARNING_TAG) != std::string::npos)
            ++warnings;
    }
    out += "\n" + std::string(ENGINE_VERSION_TEXT) + " - " + std::to_string(errors) + " error(s), " +
           std::to_string(warnings) + " warning(s)\n";
    // Appended as one block past WriteLine, so it gets no prefix or indent.
    platform::AppendToFile(fileName, out);
}

// Until Open is called there is no implementation object: lines are dropped and the file name is
// empty.
CLogListenerForFile::CLogListenerForFile() : impl(nullptr), minimumLevel(LOG_NORMAL) {}

CLogListenerForFile::CLogListenerForFile(const std::string& fileName, const std::string& banner, bool summary)
    : impl(nullptr), minimumLevel(LOG_NORMAL)
{
    Open(fileName, banner, summary);
}

CLogListenerForFile::~CLogListenerForFile()
{
    delete impl;
}

void CLogListenerForFile::Open(const std::string& fileName, const std::string& banner, bool summary)
{
    // Deleted first so that the old file's summary is written before the new one is opened, which
    // keeps the order when both are the same file. The pointer is cleared in between so that a
    // throwing constructor does not leave it dangling. The minimum level carries over.
    delete impl;
    impl = nullptr;
    impl = new CLogListenerForFileImpl(fileName, banner, summary);
}

void CLogListenerForFile::SetMinimumLevel(int level)
{
    minimumLevel = level;
}

std::string CLogListenerForFile::GetFileName() const
{
    return impl ? impl->fileName : std::string();
}

void CLogListenerForFile::OnLogMessage(const std::string& text, int level)
{
    // Negative levels are the indent controls and pass whatever the minimum, or the indent would
    // drift. With a minimum of LOG_WARNING (2), levels -2, -1, 2 and 3 pass while 0 and 1 are
    // dropped.
    if (impl && (level < 0 || level >= minimumLevel))
        impl->WriteLine(text, level);
}

}  // namespace vosk
