/*
 * Turns nested begin and end calls into per-frame call counts and times. BeginScope finds or makes
 * one record under the current tree record and one in the flat list, starts both and pauses the
 * enclosing ones; EndScope books the duration on both and returns to what was open before. Frame
 * figures are folded late: they reach the totals only when the same record begins again under
 * another frame number.
 */
#include "vosk/utils/profiler/profilehandler.h"

#include <algorithm>
#include <deque>

namespace vosk {

namespace {

// A deque: growing it never moves the records handed out.
struct CRecordTable
{
    std::deque<CProfileRecord> records;
    int handedOut = 0;
};

CRecordTable& Table()
{
    static CRecordTable table;
    return table;
}

}  // namespace

CProfileRecord::CProfileRecord()
    : line(0),
      totalCalls(0), totalTime(0), totalChildTime(0),
      calls(0), time(0), childTime(0),
      minCalls(0xFFFFFFFFu), minTime(0xFFFFFFFFu), minChildTime(0xFFFFFFFFu),
      maxCalls(0), maxTime(0), maxChildTime(0),
      lastFrame(0),
      parent(nullptr),
      id(0)
{
}

void CProfileRecord::Begin(int frame)
{
    // With calls at 3 from frame 7, a begin in frame 8 adds 3 to totalCalls, and calls is 1 after
    // the increment below.
    if (frame != lastFrame) {
        lastFrame = frame;
        minCalls = std::min(minCalls, calls);
        minTime = std::min(minTime, time);
        minChildTime = std::min(minChildTime, childTime);
        maxCalls = std::max(maxCalls, calls);
        maxTime = std::max(maxTime, time);
        maxChildTime = std::max(maxChildTime, childTime);
        totalCalls += calls;
        totalTime += time;
        totalChildTime += childTime;
        calls = time = childTime = 0;
    }
    ++calls;
    timer.Restart();
}

CProfileRecord* NewProfileRecord()
{
    CRecordTable& table = Table();
    ++table.handedOut;
    const std::size_t index = static_cast<std::size_t>(table.handedOut);
    // The first record has index 1, so the table grows to 201 entries and grows next at index 201.
    if (index >= table.records.size())
        table.records.resize(index + 200);
    CProfileRecord* record = &table.records[index];
    record->id = table.handedOut;
    return record;
}

CProfileHandler::CProfileHandler()
    : recordCount(0), frameNumber(0), flatCurrent(nullptr), treeCurrent(nullptr)
{
}

CProfileHandler::~CProfileHandler()
{
    flatRecords.clear();
    treeRoots.clear();
}

// The list passed in decides the view: a scope reached from two callers gets a tree record under
// each, but a single flat record.
CProfileRecord* CProfileHandler::FindOrMake(std::list<CProfileRecord*>& list, const std::string& file,
                                            int line, const std::string& function)
{
    for (CProfileRecord* record : list)
        if (record->line == line && record->function == function && record->file == file)
            return record;
    CProfileRecord* record = NewProfileRecord();
    ++recordCount;
    record->function = function;
    record->file = file;
    record->line = line;
    list.push_back(record);
    return record;
}

int CProfileHandler::BeginScope(const std::string& file, int line, const std::string& function,
                                const std::string&)
{
    CProfileRecord* tree = FindOrMake(treeCurrent ? treeCurrent->children : treeRoots, file, line, function);
    tree->parent = treeCurrent;
    tree->Begin(frameNumber);
    if (treeCurrent)
        treeCurrent->timer.Pause();
    treeCurrent = tree;
    treeOpen.push_back(tree);

    CProfileRecord* flat = FindOrMake(flatRecords, file, line, function);
    flat->parent = flatCurrent;
    flat->Begin(frameNumber);
    if (flatCurrent)
        flatCurrent->timer.Pause();
    flatCurrent = flat;
    flatOpen.push_back(flat);

    return tree->id;
}

// The id is not used: the innermost open scope is closed, hence the reverse order of closing.
void CProfileHandler::EndScope(int, int milliseconds)
{
    Close(treeCurrent, treeOpen, milliseconds);
    Close(flatCurrent, flatOpen, milliseconds);
}

void CProfileHandler::Close(CProfileRecord*& current, std::list<CProfileRecord*>& open, int milliseconds)
{
    // A scope that began before this handler was installed can end here with nothing open.
    if (!current)
        return;
    // A negative duration would wrap to a huge unsigned value.
    const std::uint32_t elapsed = milliseconds > 0 ? static_cast<std::uint32_t>(milliseconds) : 0u;
    const std::uint32_t own = current->timer.GetTime();
    // The whole duration counts, nested scopes included: with 10 elapsed and 7 on the timer, time
    // grows by 10 and childTime by 3.
    current->time += elapsed;
    // the own time may read a tick later than the scope's: never a negative child time
    current->childTime += elapsed > own ? elapsed - own : 0u;
    if (!open.empty())
        open.pop_back();
    current = open.empty() ? nullptr : open.back();
    if (current)
        current->timer.Resume();
}

}  // namespace vosk
