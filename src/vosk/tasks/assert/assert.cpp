/*
 * Carries a failed check from the log to a replaceable handler. AssertFailed logs the failure and
 * gives its record to a collector, AppendValue logs and adds variables while the statement is
 * still running, and the collector's destructor passes the finished record to the handler. The
 * handler, its dialog presenter, the ban and the ignored locations share one state.
 */
#include "vosk/tasks/assert/assert.h"

#include <utility>

#include "vosk/tasks/assert/assertdialog.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/string/vosk_string.h"

namespace vosk {

namespace {

// The handler decides what a failure leads to; the presenter is only how the default handler shows
// it. Replacing the presenter therefore keeps the ban and ignore checks, while replacing the
// handler bypasses them.
struct SAssertState
{
    AssertHandler handler = &DefaultAssertHandler;
    AssertHandler presenter = &ShowAssertDialog;
    std::vector<std::pair<std::string, unsigned int>> ignored;
    bool banned = false;
    bool handling = false;  // a handler is running
};

// Built on first use, so a check that fails during static initialisation elsewhere still finds it
// ready.
SAssertState& State()
{
    static SAssertState state;
    return state;
}

}  // namespace

CAssertValue::CAssertValue(const std::string& typeName, const std::string& name, bool isConst,
                           std::unique_ptr<CVarRefBase> reference)
    : typeName(typeName), name(name), isConst(isConst), reference(std::move(reference))
{
}

CAssertCollector::CAssertCollector(std::unique_ptr<CAssertInfo> record) : record(std::move(record)) {}

CAssertCollector::~CAssertCollector()
{
    if (!record)
        return;
    SAssertState& state = State();
    if (state.handling) {
        // The outer handler still works with its own record; this one is only logged.
        CLog::GetSingleton()->Write("Not handled: another assertion is being handled\n");
        return;
    }
    // Set around the call so that a check failing inside the handler takes the branch above
    // instead of starting the handler again.
    state.handling = true;
    AssertHandler handler = state.handler ? state.handler : &DefaultAssertHandler;
    handler(*record);
    state.handling = false;
    record.reset();
    CLog::GetSingleton()->Write("Handled\n");
}

CAssertCollector AssertFailed(const std::string& expression, const std::string& file, unsigned int line)
{
    std::unique_ptr<CAssertInfo> record(new CAssertInfo);
    record->file = file;
    record->line = line;
    record->expression = expression;
    record->message = "[ERROR] Assertion failed in file: " + file + " at line: " + CastToString(line) + "\n\n" +
                      "Expression: '" + expression + "'\n\n";
    CLog* log = CLog::GetSingleton();
    log->Write(record->message);
    log->Write("Values: ");
    // The collector is built directly in the caller, since it cannot be copied, so its destructor
    // runs once per failure.
    return CAssertCollector(std::move(record));
}

namespace assert_detail {

void AppendValue(const CAssertCollector& collector, std::unique_ptr<CVarRefBase> reference,
                 const std::string& typeName, bool isConst)
{
    CAssertInfo* record = collector.GetRecord();
    if (!record || !reference)
        return;
    CLog::GetSingleton()->Write(reference->GetName() + " = " + reference->GetValueString() + "\n        ");
    // Copied first because the next statement moves the reference away, and the order in which its
    // arguments are evaluated is not fixed.
    const std::string name = reference->GetName();
    record->values.emplace_back(new CAssertValue(typeName, name, isConst, std::move(reference)));
}

}  // namespace assert_detail

AssertHandler SetAssertHandler(AssertHandler handler)
{
    AssertHandler previous = State().handler;
    State().handler = handler ? handler : &DefaultAssertHandler;
    return previous;
}

AssertHandler GetAssertHandler() { return State().handler; }

void SetAssertBan(bool banned) { State().banned = banned; }

bool GetAssertBan() { return State().banned; }

void IgnoreAssertLocation(const std::string& file, unsigned int line) { State().ignored.emplace_back(file, line); }

// Compares the path text as given, so "a.cpp" and "./a.cpp" count as different files.
bool IsAssertLocationIgnored(const std::string& file, unsigned int line)
{
    for (const auto& location : State().ignored)
        if (location.first == file && location.second == line)
            return true;
    return false;
}

void ClearIgnoredAssertLocations() { State().ignored.clear(); }

void DefaultAssertHandler(CAssertInfo& record)
{
    // Returning here suppresses only the dialog; the failure and its values were logged before the
    // handler ran.
    if (GetAssertBan() || IsAssertLocationIgnored(record.file, record.line))
        return;
    State().presenter(record);
}

AssertHandler SetAssertDialogPresenter(AssertHandler presenter)
{
    AssertHandler previous = State().presenter;
    State().presenter = presenter ? presenter : &ShowAssertDialog;
    return previous;
}

}  // namespace vosk
