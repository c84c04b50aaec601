#pragma once
// pindle::CUndoQueue: the level editor's history of level snapshots. A state is a shared
// reference to a whole level tree (types::CXmlNodePtr, possibly empty); the queue only keeps,
// orders and limits references and never copies a tree. The physics task pushes a snapshot
// after every change; while the queue is disabled, Push changes nothing.
//
// Push: the current state (when it refers to a tree) goes to the end of the undo list, the
// given state becomes current, the debug line "UndoQueue size: " with the undo list's length
// is written, the oldest state is dropped when the list is longer than the gameplay option
// editorUndoHistorySize (read on every Push; at most one per Push), and the redo list is
// emptied.
//
// Undo: nothing (an empty state) while disabled or with an empty undo list; otherwise the
// current state (when it refers to a tree) goes to the end of the redo list and the newest
// undo state becomes current and is returned; with no current state the newest undo state
// goes straight to the redo list and is returned. Redo: nothing while disabled or with an
// empty redo list; otherwise the current state (empty or not) goes to the end of the undo
// list, unlimited, and the newest redo state becomes current and is returned. Every returned
// state is a reference of the caller's own. Main thread only.

#include <deque>
#include <vector>

#include "pindle_full/pindletypes.h"

namespace pindle {

class CUndoQueue
{
public:
    typedef types::CXmlNodePtr State;

    CUndoQueue() = default;
    CUndoQueue(const CUndoQueue&) = delete;
    CUndoQueue& operator=(const CUndoQueue&) = delete;
    // The current state goes first, then the lists.
    ~CUndoQueue();

    void Push(const State& state);
    State Undo();
    State Redo();

    void SetEnabled(bool enable) { enabled = enable; }
    bool IsEnabled() const { return enabled; }

    const std::deque<State>& GetUndoList() const { return undoList; }
    const std::vector<State>& GetRedoList() const { return redoList; }
    const State& GetCurrentState() const { return current; }

private:
    std::deque<State> undoList;   // oldest first
    std::vector<State> redoList;  // most recently undone last
    State current;
    bool enabled = true;
};

}  // namespace pindle
