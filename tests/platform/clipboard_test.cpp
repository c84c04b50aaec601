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
    std::string error = "stale";
    ASSERT_TRUE(clipboard->SetText("ab, cd", error));
    EXPECT_EQ(error, "");
    bool cut = true;
    error = "stale";
    EXPECT_EQ(clipboard->GetText(error, &cut), "ab, cd");
    EXPECT_FALSE(cut);
    EXPECT_EQ(error, "");
    ASSERT_TRUE(clipboard->SetText("", error));
    EXPECT_EQ(clipboard->GetText(error), "");
}

// A text over the limit is refused with its reason told to the caller; the clipboard itself
// logs nothing.
TEST(Clipboard, HoldsAtMost64KiB)
{
    IClipboard* clipboard = platform::GetLocalClipboard();
    const std::string full(IClipboard::kMaxTextBytes, 'q');
    std::string error;
    ASSERT_TRUE(clipboard->SetText(full, error));
    bool cut = true;
    EXPECT_EQ(clipboard->GetText(error, &cut), full);
    EXPECT_FALSE(cut);

    logtest::CRecordedLog log;
    EXPECT_FALSE(clipboard->SetText(full + "q", error));
    EXPECT_EQ(error, "a text of 65537 bytes is too long to hold");
    EXPECT_TRUE(log.listener.lines.empty());
    EXPECT_EQ(clipboard->GetText(error), full);  // the text held before stays
    clipboard->SetText("", error);
}
