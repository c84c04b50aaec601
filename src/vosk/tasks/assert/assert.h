#pragma once
// The developer's assertion facility. A failed check reports its source file, line and
// expression and may attach named variables; the failure and the values go to the log, then
// a replaceable handler decides what happens. The default handler shows the assertion dialog
// unless asserts are banned or this location is ignored.
//
//   VOSK_ASSERT(count > 0).Value(count, "count").Value(limit, "limit");
//
// A non-const variable is attached editable (the dialog can change it); a const one read-only.
// Temporaries cannot be attached: the handler runs after the statement's other temporaries
// are gone. A failure reported while the handler runs is logged but not handled, so the
// record being shown is never disturbed. Main thread only. Depends on the log and named values.

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "vosk/utils/variables/varref.h"

namespace vosk {

// One attached variable.
class CAssertValue
{
public:
    CAssertValue(const std::string& typeName, const std::string& name, bool isConst,
                 std::unique_ptr<CVarRefBase> reference);

    std::string typeName;
    std::string name;
    bool isConst;
    std::unique_ptr<CVarRefBase> reference;  // bound to the variable itself
};

// One failed assertion.
class CAssertInfo
{
public:
    std::string message;  // as written to the log
    std::string file;
    std::string expression;
    unsigned int line = 0;
    std::vector<std::unique_ptr<CAssertValue>> values;

    // Mails the error report with the description (see assertreport.h); the result is not used.
    void SendReport(const std::string& description);
};

using AssertHandler = void (*)(CAssertInfo& record);

// The statement's collector: attached values go to its record, and when it is destroyed at
// the end of the statement the handler runs and the record is deleted.
class CAssertCollector
{
public:
    explicit CAssertCollector(std::unique_ptr<CAssertInfo> record);
    CAssertCollector(const CAssertCollector&) = delete;
    CAssertCollector& operator=(const CAssertCollector&) = delete;
    ~CAssertCollector();

    template <class T>
    const CAssertCollector& Value(T& variable, const std::string& name) const;
    template <class T>
    const CAssertCollector& Value(const T&& variable, const std::string& name) const = delete;

    CAssertInfo* GetRecord() const { return record.get(); }

private:
    std::unique_ptr<CAssertInfo> record;
};

// Starts a failure: logs it and returns the collector for the reporting statement.
CAssertCollector AssertFailed(const std::string& expression, const std::string& file, unsigned int line);

namespace assert_detail {
void AppendValue(const CAssertCollector& collector, std::unique_ptr<CVarRefBase> reference,
                 const std::string& typeName, bool isConst);
}  // namespace assert_detail

// Attaches a variable: editable when it is not const, read-only when it is.
template <class T>
const CAssertCollector& AddAssertValue(const CAssertCollector& collector, T& variable, const std::string& name)
{
    using Value = std::remove_const_t<T>;
    std::unique_ptr<CVarRefBase> reference;
    if constexpr (!HasTextForm<Value>::value)
        reference.reset(new CVarRefDummy<Value>(name, &variable));
    else if constexpr (std::is_const_v<T> || std::is_array_v<T>)
        reference.reset(new CVarRefConst<Value>(name, &variable));
    else
        reference.reset(new CVarRef<Value>(name, &variable));
    const bool isConst = reference->IsConst();
    assert_detail::AppendValue(collector, std::move(reference), GetReadableTypeName(typeid(Value)), isConst);
    return collector;
}

template <class T>
const CAssertCollector& AddAssertValue(const CAssertCollector& collector, const T&& variable,
                                       const std::string& name) = delete;

template <class T>
const CAssertCollector& CAssertCollector::Value(T& variable, const std::string& name) const
{
    return AddAssertValue(*this, variable, name);
}

// The handler (initially DefaultAssertHandler); returns the previous one. Null restores the default.
AssertHandler SetAssertHandler(AssertHandler handler);
AssertHandler GetAssertHandler();

// Shows the dialog unless asserts are banned or the record's location is ignored.
void DefaultAssertHandler(CAssertInfo& record);

// How the default handler shows the dialog (initially ShowAssertDialog, which uses the
// terminal); a graphical front end may replace it. Returns the previous one; null restores it.
AssertHandler SetAssertDialogPresenter(AssertHandler presenter);

// The ban flag: while set, no dialog opens (failures are still logged).
void SetAssertBan(bool banned);
bool GetAssertBan();

// Locations (file text and line, compared exactly) whose failures open no dialog.
void IgnoreAssertLocation(const std::string& file, unsigned int line);
bool IsAssertLocationIgnored(const std::string& file, unsigned int line);
void ClearIgnoredAssertLocations();

}  // namespace vosk

#define VOSK_ASSERT(condition) \
    if (condition) {           \
    } else                     \
        ::vosk::AssertFailed(#condition, __FILE__, static_cast<unsigned int>(__LINE__))
