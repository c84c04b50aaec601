/*
 * Keeps a timeline of editor snapshots around one current state, so that steps can be taken back
 * and repeated. Pushing A and then B leaves A in the undo list and B current; Undo returns A and
 * moves B to the redo list, and Redo reverses that.
 */
#include "pindle_full/cundoqueue.h"

#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/tasks/log.h"

namespace pindle {

CUndoQueue::~CUndoQueue()
{
    current = State();
    undoList.clear();
    redoList.clear();
}

void CUndoQueue::Push(const State& state)
{
    const int limit = CurrentGameplayOptions().editorUndoHistorySize;
    if (!enabled)
        return;
    if (!current.IsNull())
        undoList.push_back(current);
    current = state;
    vosk::CLog::GetSingleton()->Debug() << "UndoQueue size: " << static_cast<unsigned int>(undoList.size())
                                        << std::endl;
    // With a limit of 3 and three stored states, a fourth makes 4 > 3, so the front one, the
    // oldest, goes.
    if (static_cast<long long>(undoList.size()) > limit)
        undoList.pop_front();
    redoList.clear();
}

CUndoQueue::State CUndoQueue::Undo()
{
    if (!enabled || undoList.empty())
        return State();
    if (!current.IsNull()) {
        redoList.push_back(current);
        current = undoList.back();
        undoList.pop_back();
        return current;
    }
    State state = undoList.back();
    undoList.pop_back();
    redoList.push_back(state);
    return state;
}

CUndoQueue::State CUndoQueue::Redo()
{
    if (!enabled || redoList.empty())
        return State();
    undoList.push_back(current);
    current = redoList.back();
    redoList.pop_back();
    return current;
}

}  // namespace pindle
