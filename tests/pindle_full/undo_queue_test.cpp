// The editor's undo history: pushes keep the newest level as current, stop at the history
// limit one state at a time, and do nothing while disabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pindle_full/cundoqueue.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "support/temp_home.h"
#include "vosk/tasks/log_test_support.h"

namespace {

using pindle::CUndoQueue;

// The returned state takes over the new node and frees it with the last reference, so callers
// never free it themselves. The name is stored as the node's content, where the helpers below read
// it back.
CUndoQueue::State Level(const std::string& name)
{
    vosk::CXmlNode* node = vosk::CXmlNode::CreateNewNode();
    node->SetName("Level");
    node->SetContent(name);
    return CUndoQueue::State(node);
}

// Prints the undo list oldest first, then a bar and the current state, so "a b | c" means that the
// next undo gives b. An empty current state prints as "-". Entries of the undo list are read
// without a null check, so do not call this while the list holds an empty state.
std::string Names(const CUndoQueue& queue)
{
    std::string text;
    for (const CUndoQueue::State& state : queue.GetUndoList())
        text += state->GetContent() + " ";
    return text + "| " + (queue.GetCurrentState().IsNull() ? "-" : queue.GetCurrentState()->GetContent());
}

// Picks the debug lines that begin with the 16-character prefix and returns just the number. The
// length minus 17 takes off the prefix and one closing character, so an 18-character line gives
// one digit.
std::vector<std::string> SizeLines(const logtest::CRecordedLog& log)
{
    std::vector<std::string> lines;
    for (const auto& line : log.listener.lines)
        if (line.second == vosk::LOG_DEBUG && line.first.rfind("UndoQueue size: ", 0) == 0)
            lines.push_back(line.first.substr(16, line.first.size() - 17));
    return lines;
}

TEST(UndoQueueTest, PushesKeepTheNewestAsCurrentUpToTheHistoryLimit)
{
    testsupport::CTempHome home;
    pindle::CGlobalOptions::Create()->gameplay->editorUndoHistorySize = 2;
    logtest::CRecordedLog log;
    {
        // The inner scope destroys the queue before the global options are destroyed below.
        CUndoQueue queue;
        EXPECT_TRUE(queue.IsEnabled());
        queue.Push(Level("a"));
        EXPECT_EQ(Names(queue), "| a") << "the first push only sets the current state";
        queue.Push(Level("b"));
        queue.Push(Level("c"));
        EXPECT_EQ(Names(queue), "a b | c");
        // c joins the list, making it a b c; 3 is logged, and then a is dropped to get back to the
        // limit of 2.
        queue.Push(Level("d"));
        EXPECT_EQ(Names(queue), "b c | d") << "the oldest goes beyond the limit";
        EXPECT_EQ(SizeLines(log), (std::vector<std::string>{"0", "1", "2", "3"})) << "counted before the cut";

        // An empty state becomes current and is not kept when the next one comes.
        queue.Push(CUndoQueue::State());
        EXPECT_EQ(Names(queue), "c d | -");
        queue.Push(Level("e"));
        EXPECT_EQ(Names(queue), "c d | e");

        // The limit is read on every push, and one state goes per push.
        pindle::CGlobalOptions::GetSingleton()->gameplay->editorUndoHistorySize = 0;
        // e joins to make c d e, and only c goes, although a limit of 0 would call for an empty
        // list.
        queue.Push(Level("f"));
        EXPECT_EQ(Names(queue), "d e | f");

        queue.SetEnabled(false);
        const size_t lines = log.listener.lines.size();
        queue.Push(Level("g"));
        EXPECT_EQ(Names(queue), "d e | f") << "disabled: nothing changes";
        EXPECT_EQ(log.listener.lines.size(), lines) << "and nothing is written";
        EXPECT_TRUE(queue.GetRedoList().empty());
    }
    pindle::CGlobalOptions::Destroy();
}

// Accepts the empty states that Undo and Redo return when they have nothing to give.
std::string Content(const CUndoQueue::State& state) { return state.IsNull() ? "-" : state->GetContent(); }

// Lists the redo states in the order they were undone, so the last name is the one Redo returns
// next: after "third second " it gives second.
std::string Redos(const CUndoQueue& queue)
{
    std::string text;
    for (const CUndoQueue::State& state : queue.GetRedoList())
        text += Content(state) + " ";
    return text;
}

// Asks the manager by raw pointer and takes the state by reference, so the question itself does
// not raise the count.
std::size_t References(const CUndoQueue::State& state)
{
    return CUndoQueue::State::manager_type::GetSingleton()->GetReferenceCount(state.Get());
}

// Push reads the history limit from the global options, so they must exist before a test uses a
// queue. The temporary home is a member, so it is there before SetUp creates them and remains
// until after TearDown.
class UndoRedoTest : public ::testing::Test
{
protected:
    void SetUp() override { pindle::CGlobalOptions::Create(); }
    void TearDown() override { pindle::CGlobalOptions::Destroy(); }
    testsupport::CTempHome home;
};

// Undo moves the current state to the end of the redo list and makes the newest undo entry
// current; Redo does the reverse. Both return the state that has become current, or an empty one
// if their list has nothing left.
TEST_F(UndoRedoTest, WorkedExampleMovesStatesBetweenTheLists)
{
    CUndoQueue queue;
    for (const char* name : {"first", "second", "third"})
        queue.Push(Level(name));
    ASSERT_EQ(Names(queue), "first second | third");

    EXPECT_EQ(Content(queue.Undo()), "second");
    EXPECT_EQ(Names(queue), "first | second");
    EXPECT_EQ(Redos(queue), "third ");
    EXPECT_EQ(Content(queue.Undo()), "first");
    EXPECT_EQ(Names(queue), "| first");
    EXPECT_EQ(Redos(queue), "third second ");
    EXPECT_TRUE(queue.Undo().IsNull()) << "nothing older";
    EXPECT_EQ(Redos(queue), "third second ") << "an empty undo keeps the redo list";

    EXPECT_EQ(Content(queue.Redo()), "second");
    EXPECT_EQ(Names(queue), "first | second");
    EXPECT_EQ(Redos(queue), "third ");

    queue.Push(Level("fourth"));
    EXPECT_EQ(Names(queue), "first second | fourth");
    EXPECT_EQ(Redos(queue), "") << "a push after an undo drops what could be redone";
    EXPECT_TRUE(queue.Redo().IsNull());
}

TEST_F(UndoRedoTest, UndoThenRedoRestoresBothLists)
{
    CUndoQueue queue;
    for (const char* name : {"a", "b", "c", "d"})
        queue.Push(Level(name));
    queue.Undo();
    queue.Undo();
    // At this point the lists read "a | b" and "d c "; the next undo gives "| a" and "d c b ", and
    // the redo must bring back exactly these strings.
    const std::string undo = Names(queue), redo = Redos(queue);
    EXPECT_EQ(Content(queue.Undo()), "a");
    EXPECT_EQ(Content(queue.Redo()), "b");
    EXPECT_EQ(Names(queue), undo);
    EXPECT_EQ(Redos(queue), redo);
}

// With no current state to move, the undone entry itself goes to the redo list and does not become
// current.
TEST_F(UndoRedoTest, UndoWithoutACurrentStateHandsTheNewestBack)
{
    CUndoQueue queue;
    queue.Push(Level("a"));
    queue.Push(CUndoQueue::State());
    ASSERT_EQ(Names(queue), "a | -");
    EXPECT_EQ(Content(queue.Undo()), "a");
    EXPECT_EQ(Names(queue), "| -") << "the current state stays empty";
    EXPECT_EQ(Redos(queue), "a ");
    // Redo puts the empty current state on the undo list as it is.
    EXPECT_EQ(Content(queue.Redo()), "a");
    // Size and null check stand in for Names here, which would read the content of the empty
    // entry.
    EXPECT_EQ(queue.GetUndoList().size(), 1u);
    EXPECT_TRUE(queue.GetUndoList().front().IsNull());
}

// While disabled, all three calls leave "a | b" and the redo entry c alone, so redo carries on
// from the same place once the queue is enabled again.
TEST_F(UndoRedoTest, DisabledQueueGivesNothingAndKeepsItsLists)
{
    CUndoQueue queue;
    for (const char* name : {"a", "b", "c"})
        queue.Push(Level(name));
    queue.Undo();
    queue.SetEnabled(false);
    EXPECT_TRUE(queue.Undo().IsNull());
    EXPECT_TRUE(queue.Redo().IsNull());
    queue.Push(Level("x"));
    EXPECT_EQ(Names(queue), "a | b");
    EXPECT_EQ(Redos(queue), "c ") << "a disabled push keeps the redo list";
    queue.SetEnabled(true);
    EXPECT_EQ(Content(queue.Redo()), "c");
}

// The last of the 52 pushes moves "50" into the list, which is logged at 51 entries before "0" is
// dropped. That leaves "1" to "50" as history and "51" as current.
TEST_F(UndoRedoTest, DefaultLimitLogsFiftyOneAndKeepsFifty)
{
    logtest::CRecordedLog log;
    CUndoQueue queue;
    for (int i = 0; i < 52; ++i)
        queue.Push(Level(std::to_string(i)));
    const std::vector<std::string> lines = SizeLines(log);
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines.front(), "0");
    EXPECT_EQ(lines.back(), "51");
    EXPECT_EQ(queue.GetUndoList().size(), 50u);
    EXPECT_EQ(queue.GetUndoList().front()->GetContent(), "1") << "the oldest went";
    EXPECT_EQ(Content(queue.GetCurrentState()), "51");
}

// With the limit at 0 from the start, each push adds at most one entry and removes it again, so
// the list never builds up.
TEST_F(UndoRedoTest, LimitZeroKeepsNoHistory)
{
    pindle::CGlobalOptions::GetSingleton()->gameplay->editorUndoHistorySize = 0;
    CUndoQueue queue;
    for (const char* name : {"a", "b", "c"}) {
        queue.Push(Level(name));
        EXPECT_TRUE(queue.GetUndoList().empty());
    }
    EXPECT_TRUE(queue.Undo().IsNull());
    EXPECT_EQ(Names(queue), "| c");
}

TEST_F(UndoRedoTest, TreesAreFreedWithTheirLastHolderAndNotBefore)
{
    typedef CUndoQueue::State::manager_type Manager;
    // The manager is shared by the whole process, so counts are compared with this starting value
    // and not with zero.
    const std::size_t before = Manager::GetSingleton()->GetObjectCount();
    CUndoQueue::State kept;
    {
        CUndoQueue queue;
        for (const char* name : {"a", "b", "c"})
            queue.Push(Level(name));
        const CUndoQueue::State& current = queue.GetCurrentState();
        EXPECT_EQ(References(current), 1u) << "one reference per place, none copied";
        kept = queue.Undo();
        EXPECT_EQ(References(kept), 2u) << "the queue's current state and the caller's";
        EXPECT_EQ(References(queue.GetRedoList().back()), 1u);
        EXPECT_EQ(Manager::GetSingleton()->GetObjectCount(), before + 3);
        // b moves to the undo list and the redo entry c is freed as d arrives, so a, b and d make
        // three again. When the queue goes, a and d go with it and only b stays, held by the
        // caller.
        queue.Push(Level("d"));
        EXPECT_EQ(Manager::GetSingleton()->GetObjectCount(), before + 3) << "the dropped redo state was freed";
    }
    ASSERT_FALSE(kept.IsNull());
    EXPECT_EQ(References(kept), 1u) << "the caller's reference outlives the queue";
    EXPECT_EQ(kept->GetContent(), "b");
    EXPECT_EQ(Manager::GetSingleton()->GetObjectCount(), before + 1);
    kept = CUndoQueue::State();
    EXPECT_EQ(Manager::GetSingleton()->GetObjectCount(), before);
}

}  // namespace
