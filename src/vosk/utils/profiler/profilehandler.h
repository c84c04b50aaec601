#pragma once
// vosk::CProfileHandler: the engine's profile sink. It keeps two views of the scopes it is
// told about: a call tree (one record per scope per calling scope) and a flat list (one
// record per scope). A record (vosk::CProfileRecord) counts calls, own time and time spent
// in nested scopes in the current frame, and folds them into totals, minima and maxima when
// a begin arrives in a new frame; the frame number is the owner's to set.
//
// Records come from one process-wide table and stay valid until the program ends; every
// sink gets records of its own. Scopes must close in reverse order of opening.
// Depends on CTimer. Main thread only.

#include <cstdint>
#include <list>
#include <string>

#include "vosk/utils/profiler/profiler.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {

struct CProfileRecord
{
    CProfileRecord();

    // Called when a scope of this record opens in the given frame: folds the current frame
    // into the statistics when the frame changed, counts the call and restarts the timer.
    void Begin(int frame);

    // Key
    std::string function;
    std::string file;
    int line;

    // Totals over finished frames
    std::uint32_t totalCalls, totalTime, totalChildTime;
    // The current frame
    std::uint32_t calls, time, childTime;
    // Per frame, over finished frames
    std::uint32_t minCalls, minTime, minChildTime;
    std::uint32_t maxCalls, maxTime, maxChildTime;

    int lastFrame;
    CTimer timer;  // own time: paused while a nested scope runs
    CProfileRecord* parent;
    std::list<CProfileRecord*> children;  // call tree only
    int id;  // the record's place in the table; the tree record's id is the scope id
};

// A fresh record of the process-wide table (entry 0 is never handed out).
CProfileRecord* NewProfileRecord();

class CProfileHandler : public IProfileHandler
{
public:
    CProfileHandler();
    ~CProfileHandler() override;  // forgets its records; they stay in the table

    int BeginScope(const std::string& file, int line, const std::string& function,
                   const std::string& extra) override;
    void EndScope(int scopeId, int milliseconds) override;

    void SetFrameNumber(int frame) { frameNumber = frame; }
    int GetFrameNumber() const { return frameNumber; }
    int GetRecordCount() const { return recordCount; }

    const std::list<CProfileRecord*>& GetTreeRoots() const { return treeRoots; }
    const std::list<CProfileRecord*>& GetFlatRecords() const { return flatRecords; }
    CProfileRecord* GetTreeCurrent() const { return treeCurrent; }
    CProfileRecord* GetFlatCurrent() const { return flatCurrent; }

private:
    CProfileRecord* FindOrMake(std::list<CProfileRecord*>& list, const std::string& file, int line,
                               const std::string& function);
    // Closes the current record of one view and returns to the record that was current
    // before it opened.
    static void Close(CProfileRecord*& current, std::list<CProfileRecord*>& open, int milliseconds);

    int recordCount;
    int frameNumber;
    std::list<CProfileRecord*> flatRecords;
    CProfileRecord* flatCurrent;
    std::list<CProfileRecord*> treeRoots;
    CProfileRecord* treeCurrent;
    // The records open in each view, innermost last. A scope that opens inside itself finds
    // its own flat record, so the flat view cannot go back through parents alone.
    std::list<CProfileRecord*> treeOpen;
    std::list<CProfileRecord*> flatOpen;
};

}  // namespace vosk
