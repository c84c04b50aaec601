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

CUndoQueue::State Level(const std::string& name)
{
    vosk::CXmlNode* node = vosk::CXmlNode::CreateNewNode();
    node->SetName("Level");
    node->SetContent(name);
    return CUndoQueue::State(node);
}

std::string Names(const CUndoQueue& queue)
{
    std::string text;
    for (const CUndoQueue::State& state : queue.GetUndoList())
        text += state->GetContent() + " ";
    return text + "| " + (queue.GetCurrentState().IsNull() ? "-" : queue.GetCurrentState()->GetContent());
}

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
        CUndoQueue queue;
        EXPECT_TRUE(queue.IsEnabled());
        queue.Push(Level("a"));
        EXPECT_EQ(Names(queue), "| a") << "the first push only sets the current state";
        queue.Push(Level("b"));
        queue.Push(Level("c"));
        EXPECT_EQ(Names(queue), "a b | c");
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

}  // namespace
