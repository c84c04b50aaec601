// The in-process clipboard, which serves whenever SDL does not draw on X11.
#include <gtest/gtest.h>

#include <string>

#include "platform/clipboard.h"
#include "vosk/tasks/log_test_support.h"

using platform::IClipboard;

TEST(Clipboard, WithoutX11TheClipboardIsTheProgramsOwn)
{
    IClipboard* clipboard = platform::GetClipboard();  // SDL's video is not up: no X11
    ASSERT_EQ(clipboard, platform::GetLocalClipboard());
    ASSERT_TRUE(clipboard->SetText("ab, cd"));
    bool cut = true;
    EXPECT_EQ(clipboard->GetText(&cut), "ab, cd");
    EXPECT_FALSE(cut);
    ASSERT_TRUE(clipboard->SetText(""));
    EXPECT_EQ(clipboard->GetText(), "");
}

TEST(Clipboard, HoldsAtMost64KiB)
{
    IClipboard* clipboard = platform::GetLocalClipboard();
    const std::string full(IClipboard::kMaxTextBytes, 'q');
    ASSERT_TRUE(clipboard->SetText(full));
    bool cut = true;
    EXPECT_EQ(clipboard->GetText(&cut), full);
    EXPECT_FALSE(cut);

    logtest::CRecordedLog log;
    EXPECT_FALSE(clipboard->SetText(full + "q"));
    ASSERT_EQ(log.listener.lines.size(), 1u);
    EXPECT_EQ(log.listener.lines[0].second, vosk::LOG_WARNING);
    EXPECT_EQ(clipboard->GetText(), full);  // the text held before stays
    clipboard->SetText("");
}
