/*
 * Exercises the tables behind the console language: variables bound to program memory, references
 * handed over to the console, the command table, and the parameter lists commands receive. The
 * console tests change a table through the C++ interface and then run a line to see what the name
 * now means; a name no longer in a table comes back as plain text. The parameter tests build lists
 * and variables directly, without a console.
 */
#include <gtest/gtest.h>

#include <string>

#include "console_test_support.h"
#include "vosk/tasks/console.h"

using consoletest::CJournalConsole;

TEST(ConsoleVariables, ProgramVariablesBoundWithAddVar)
{
    bool flag = false;
    int count = 3;
    unsigned int size = 1;
    float ratio = 0.5f;
    vosk::CConsole console;
    console.AddVar("flag", &flag);
    console.AddVar("Count", &count);
    console.AddVar("size", &size);
    console.AddVar("ratio", &ratio);

    EXPECT_EQ(console.Execute("flag = 1"), "1");
    EXPECT_TRUE(flag);
    EXPECT_EQ(console.Execute("COUNT = 12"), "12");
    EXPECT_EQ(count, 12);
    // The answer is read back from the variable, not taken from the right-hand side, hence 12 and
    // not abc.
    EXPECT_EQ(console.Execute("count = abc"), "12");  // a failed read keeps the value
    EXPECT_EQ(console.Execute("size = 40000"), "40000");
    EXPECT_EQ(size, 40000u);
    EXPECT_EQ(console.Execute("ratio = 0.25"), "0.25");
    EXPECT_FLOAT_EQ(ratio, 0.25f);
    count = 99;
    EXPECT_EQ(console.Execute("count"), "99");  // reads the program variable itself
    EXPECT_EQ(console.Execute("flag = 0; count = 5"), "0\n5\n");
    EXPECT_FALSE(flag);

    // Unbinding drops the name, in whatever case it is written, and leaves the program variable at
    // its last value, 5.
    console.UnbindVariable("COUNT");
    EXPECT_EQ(console.Execute("count"), "count");
    EXPECT_EQ(count, 5);
}

TEST(ConsoleVariables, OwnedReferencesAndReadOnlyOnes)
{
    vosk::CConsole console;
    const int fixed = 4;
    console.BindVariable("fixed", new vosk::CVarRefConst<int>("fixed", &fixed));
    // The assignment is no error: it answers with the unchanged value.
    EXPECT_EQ(console.Execute("fixed = 9"), "4");

    // Rebinding the same reference neither deletes it nor owns it twice.
    vosk::CVarRefBase* text = new vosk::CVarRefEmpty<std::string>("t", false);
    console.BindVariable("t", text);
    console.BindVariable("T", text);
    console.SetVariable("t", "kept");
    // A reference has one name at a time: binding it again moves it with its value, so "t" is gone
    // afterwards.
    console.BindVariable("renamed", text);
    EXPECT_EQ(console.FindVariable("t"), nullptr);
    EXPECT_EQ(console.GetVariableValue("renamed"), "kept");

    // The pointer text dangles from here on and must not be used below.
    console.BindVariable("renamed", new vosk::CVarRefEmpty<std::string>("r", false));  // the old one is deleted
    EXPECT_EQ(console.GetVariableValue("renamed"), "");
    console.BindVariable("null", nullptr);
    EXPECT_EQ(console.FindVariable("null"), nullptr);
    EXPECT_EQ(console.GetVariableValue("nobody"), "");
}

TEST(ConsoleCommands, TableIsNotOwnedAndKeysFollowTheCaseFlag)
{
    CJournalConsole j;
    // Holds a reference to j.journal, so j has to be declared first and outlive it.
    consoletest::CJournalCommand other("other", "O", j.journal);
    j.console.AddCommand("F", &other);  // replaces f; f itself lives on
    EXPECT_EQ(j.Run("f"), "O");
    // While case is ignored, names are stored in upper case, so F is the key for f.
    EXPECT_EQ(j.console.GetCommands().count("F"), 1u);
    j.console.RemoveCommand("f");
    EXPECT_EQ(j.console.FindCommand("F"), nullptr);
    EXPECT_EQ(j.Run("f"), "f");
    j.console.AddCommand("g", nullptr);  // removes
    EXPECT_EQ(j.Run("g"), "g");

    // Switching the flag does not rewrite stored keys: commands added before stay reachable under
    // their upper-case names alone.
    j.console.SetCaseSensitive(true);
    EXPECT_TRUE(j.console.IsCaseSensitive());
    j.console.AddCommand("Mixed", &other);
    EXPECT_EQ(j.Run("Mixed"), "O");
    EXPECT_EQ(j.Run("MIXED"), "MIXED");
    EXPECT_EQ(j.Run("a"), "a");  // stored earlier under "A"
    EXPECT_EQ(j.Run("A"), "A");
    // One entry each from "f" while it was replaced, from "Mixed" and from "A"; the other lines
    // found no command.
    EXPECT_EQ(j.journal, "other;other;a;");
}

TEST(ConsoleParams, ReadsAreBoundsSafe)
{
    vosk::CConsoleParams params;
    params.AddNumber(2);
    params.AddString("12abc");
    params.AddEmpty();
    params.AddString("word");

    struct
    {
        // The last row is the largest size_t, where adding one would wrap to 0.
        std::size_t index;
        // 0 is typeless, 1 a string, 2 a number.
        int type;
        double number;
        const char* text;
    } rows[] = {
        {0, 2, 2, "2"},
        {1, 1, 12, "12abc"},
        {2, 0, 0, ""},
        {3, 1, 0, "word"},  // not a number: 0
        {4, 0, 0, ""},      // past the end
        {99, 0, 0, ""},
        {static_cast<std::size_t>(-1), 0, 0, ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(params.GetType(r.index), r.type) << r.index;
        EXPECT_EQ(params.GetNumber(r.index), r.number) << r.index;
        EXPECT_EQ(params.GetString(r.index), r.text) << r.index;
        // Past the end GetType answers 0, yet IsType is false even for 0; that tells a missing
        // parameter from the empty one at index 2.
        for (int type = 0; type <= 2; ++type)
            EXPECT_EQ(params.IsType(r.index, type), r.index < 4 && type == r.type) << r.index;
    }
    EXPECT_EQ(params.GetVariable(4), nullptr);

    vosk::CConsoleParams copy;
    for (std::size_t i = 0; i < params.GetCount(); ++i)
        copy.AddVariable(params.GetVariable(i));
    // A null variable still takes a place and reads as typeless: five entries, less the removed
    // first, leave four.
    copy.AddVariable(nullptr);
    copy.RemoveFirst();
    EXPECT_EQ(copy.GetCount(), 4u);
    EXPECT_EQ(consoletest::Describe(&copy), "S:12abc|E:|S:word|E:");
    vosk::CConsoleParams empty;
    empty.RemoveFirst();  // nothing to remove
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST(ConsoleParams, VariableConversions)
{
    vosk::CVariableNumber n(1000000);
    // Same form as %g gives: 1000000 needs seven digits, more than the six it keeps.
    EXPECT_EQ(n.GetString(), "1e+06");
    n.SetString("2.5x");
    EXPECT_EQ(n.GetNumber(), 2.5);
    n.SetString("junk");  // keeps 2.5
    EXPECT_EQ(n.GetString(), "2.5");

    vosk::CVariableString s("007");
    EXPECT_EQ(s.GetNumber(), 7);
    // Writing a number replaces the text but not the type.
    s.SetNumber(0.125);
    EXPECT_EQ(s.GetString(), "0.125");
    EXPECT_TRUE(s.IsType(vosk::CVariable::TYPE_STRING));

    // The typeless base ignores both writes.
    vosk::CVariable none;
    none.SetString("x");
    none.SetNumber(3);
    EXPECT_EQ(none.GetString(), "");
    EXPECT_EQ(none.GetNumber(), 0);
}
