// Pasting as typing, into a listener that records what it is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "vosk/gfx/eventlisteners.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/ui/pastetext.h"

namespace {

// Each call is written down as a letter and its value: U for a character set, D for a key pressed,
// R for a key released. The text in typed is read at key down, so it is right only if the
// character was set before that.
class CTypist : public vosk::IKeyboardListener
{
public:
    void SetUnicode(char c) override
    {
        calls.push_back("U" + std::string(1, c));
        // The base class needs the character too, since OnKeyDown() reads it back through
        // GetUnicode().
        IKeyboardListener::SetUnicode(c);
    }
    void OnKeyDown(int key) override
    {
        calls.push_back("D" + std::to_string(key));
        typed += GetUnicode();
    }
    void OnKeyUp(int key) override { calls.push_back("R" + std::to_string(key)); }

    std::vector<std::string> calls;
    std::string typed;
};

int Warnings(const logtest::CRecordedLog& log)
{
    int n = 0;
    for (const auto& line : log.listener.lines)
        n += line.second == vosk::LOG_WARNING;
    return n;
}

}  // namespace

TEST(PasteText, TypesThePrintableCharactersWithTheKeysOfTheirLowerCase)
{
    CTypist typist;
    // The literal below is split before its "d" because a hex escape takes in every hex digit that
    // follows it.
    logtest::CRecordedLog log;
    // Accented letters (UTF-8 and Latin-1 bytes), a tab, line breaks and DEL are dropped.
    EXPECT_EQ(vosk::ui::TypeText(typist, "ab, c\xC3\xA9" "d\t\r\n\xE9\x7F"), 6);
    EXPECT_EQ(typist.typed, "ab, cd");
    // Each typed character makes three calls in this order, so six give 18; a dropped one leaves
    // no call at all.
    EXPECT_EQ(typist.calls, (std::vector<std::string>{"Ua", "D97", "R97", "Ub", "D98", "R98", "U,", "D44", "R44",
                                                        "U ", "D32", "R32", "Uc", "D99", "R99", "Ud", "D100", "R100"}));
    typist.calls.clear();
    vosk::ui::TypeText(typist, "Q~");  // upper case: the key of "q"; "~" has no key name
    EXPECT_EQ(typist.calls, (std::vector<std::string>{"UQ", "D113", "R113", "U~", "D0", "R0"}));
    EXPECT_EQ(Warnings(log), 0);
}

TEST(PasteText, AtMost4096CharactersAreTypedWithOneWarning)
{
    // The limit counts the characters typed, not those given: the first row holds 4098, but its
    // two line breaks are dropped, so nothing is lost and no warning comes. The last row is far
    // below the limit and warns because wasCut is true.
    const struct
    {
        const char* name;
        std::string text;
        bool wasCut;
        int typed;
        int warnings;
    } cases[] = {
        {"exactly the limit, among control characters", std::string(4096, 'x') + "\n\n", false, 4096, 0},
        {"one more", std::string(4097, 'x'), false, 4096, 1},
        {"far more", std::string(70000, 'x'), false, 4096, 1},
        {"a part the clipboard cut", "ab", true, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTypist typist;
        logtest::CRecordedLog log;
        EXPECT_EQ(vosk::ui::TypeText(typist, c.text, c.wasCut), c.typed);
        EXPECT_EQ(int(typist.typed.size()), c.typed);
        EXPECT_EQ(Warnings(log), c.warnings);
    }
}

TEST(PasteText, PastesTheClipboardsText)
{
    std::string error;
    ASSERT_TRUE(platform::GetLocalClipboard()->SetText("ab, cd\t\n", error));
    CTypist typist;
    EXPECT_EQ(vosk::ui::PasteClipboardText(typist), 6);
    EXPECT_EQ(typist.typed, "ab, cd");
    platform::GetLocalClipboard()->SetText("", error);
    EXPECT_EQ(vosk::ui::PasteClipboardText(typist), 0);
}
