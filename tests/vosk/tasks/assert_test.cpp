/*
 * Checks what happens after an assertion fails, from the log lines to the handler, the dialog and
 * the mail report. A failure is logged and handed to the current handler; the default one asks a
 * presenter for a dialog unless a ban or an ignored location forbids it. The fixture installs a
 * presenter that only counts, so no real dialog opens. Dialog tests build their records by hand
 * and drive the dialog by control number or through string streams. Handler, presenter, ban,
 * ignored locations and mail settings are shared by the whole process, so the fixture resets them
 * around each test.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "vosk/tasks/assert/assert.h"
#include "vosk/tasks/assert/assertdialog.h"
#include "vosk/tasks/assert/assertreport.h"
#include "vosk/tasks/fake_smtp_server.h"
#include "vosk/tasks/log_test_support.h"

using Lines = std::vector<std::string>;

namespace {

// What the test handler saw of the last record, and how often dialogs were asked for.
struct SSeen
{
    int handled = 0;
    int presented = 0;
    std::string message;
    Lines valueTexts;
    std::vector<bool> constFlags;
    Lines typeNames;
} seen;

// Handlers are set by function address and carry no state, so the results go to the global seen.
// The lists are cleared on each call and describe one record, while handled keeps counting.
void RecordingHandler(vosk::CAssertInfo& record)
{
    ++seen.handled;
    seen.message = record.message;
    seen.valueTexts.clear();
    seen.constFlags.clear();
    seen.typeNames.clear();
    for (const auto& value : record.values) {
        // Stores the value as text, such as "count=5", so a later change of the variable does not
        // alter what was seen.
        seen.valueTexts.push_back(value->name + "=" + value->reference->GetValueString());
        seen.constFlags.push_back(value->isConst);
        seen.typeNames.push_back(value->typeName);
    }
}

void CountingPresenter(vosk::CAssertInfo&) { ++seen.presented; }

Lines Texts(const logtest::CRecordingListener& listener)
{
    Lines texts;
    for (const auto& line : listener.lines)
        texts.push_back(line.first);
    return texts;
}

// A record as the facility builds it, for dialog tests.
std::unique_ptr<vosk::CAssertInfo> MakeRecord(const std::string& file, unsigned int line)
{
    std::unique_ptr<vosk::CAssertInfo> record(new vosk::CAssertInfo);
    record->file = file;
    record->line = line;
    record->expression = "ok";
    // Has to match the text AssertFailed builds, with 'ok' as the expression: the layout and mail
    // tests compare against this copy.
    record->message = "[ERROR] Assertion failed in file: " + file + " at line: " + std::to_string(line) +
                      "\n\nExpression: 'ok'\n\n";
    return record;
}

// A const variable makes T itself const, which selects the read-only reference; if constexpr keeps
// CVarRef from being instantiated with a const type. The record holds the variable's address, so
// the variable must outlive the record's use and must not move.
template <class T>
void Attach(vosk::CAssertInfo& record, T& variable, const std::string& name)
{
    std::unique_ptr<vosk::CVarRefBase> reference;
    if constexpr (std::is_const_v<T>)
        reference.reset(new vosk::CVarRefConst<std::remove_const_t<T>>(name, &variable));
    else
        reference.reset(new vosk::CVarRef<T>(name, &variable));
    // Read before the reference is moved away: inside one call the order in which arguments are
    // evaluated is not fixed.
    const bool isConst = reference->IsConst();
    // typeid drops the outer const, so a const unsigned int is named "unsigned int" and its
    // constness travels in isConst alone.
    record.values.emplace_back(new vosk::CAssertValue(vosk::GetReadableTypeName(typeid(T)), name, isConst,
                                                      std::move(reference)));
}

class Assertions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seen = SSeen();
        vosk::SetAssertBan(false);
        vosk::ClearIgnoredAssertLocations();
        // Null stands for the default handler, not for none, as ReplacingTheHandler checks.
        vosk::SetAssertHandler(nullptr);
        vosk::SetAssertDialogPresenter(&CountingPresenter);
    }
    void TearDown() override
    {
        vosk::SetAssertBan(false);
        vosk::ClearIgnoredAssertLocations();
        vosk::SetAssertHandler(nullptr);
        vosk::SetAssertDialogPresenter(nullptr);
        // Without this a later test could inherit the port of a mail server that is already gone.
        vosk::SetAssertReportSettings(vosk::SAssertReportSettings());
    }
};

}  // namespace

TEST_F(Assertions, LogTextWithoutAndWithValues)
{
    vosk::SetAssertHandler(&RecordingHandler);
    logtest::CRecordedLog recorded;
    vosk::AssertFailed("x > 0", "game/level.cpp", 42);
    // The message is logged line by line: its text with two blank lines gives four entries, and
    // the handler's result is the fifth.
    EXPECT_EQ(Texts(recorded.listener), (Lines{"[ERROR] Assertion failed in file: game/level.cpp at line: 42\n", "\n",
                                               "Expression: 'x > 0'\n", "\n", "Values: Handled\n"}));
    EXPECT_EQ(seen.handled, 1);
    EXPECT_EQ(seen.message, "[ERROR] Assertion failed in file: game/level.cpp at line: 42\n\nExpression: 'x > 0'\n\n");
    for (const auto& line : recorded.listener.lines)
        EXPECT_EQ(line.second, vosk::LOG_NORMAL);

    recorded.listener.lines.clear();
    int count = 5;
    const unsigned int limit = 3;
    // The handler must run after the last Value call, since it sees both values. The log then has
    // seven lines: four from the message, one for each value and one for the result. The first
    // value shares its line with "Values: " and the next is indented to match.
    VOSK_ASSERT(count < 0).Value(count, "count").Value(limit, "limit");
    const Lines lines = Texts(recorded.listener);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], "Values: count = 5\n");
    EXPECT_EQ(lines[5], "        limit = 3\n");
    EXPECT_EQ(lines[6], "        Handled\n");
    EXPECT_EQ(lines[2], "Expression: 'count < 0'\n");
    EXPECT_EQ(seen.valueTexts, (Lines{"count=5", "limit=3"}));
    EXPECT_EQ(seen.constFlags, (std::vector<bool>{false, true}));
    EXPECT_EQ(seen.typeNames, (Lines{"int", "unsigned int"}));

    // The count stays at 2, one for the direct AssertFailed call and one for the macro above.
    VOSK_ASSERT(count == 5);  // holds: nothing happens
    EXPECT_EQ(seen.handled, 2);
}

TEST_F(Assertions, BanAndIgnoreKeepTheDialogClosedButStillLog)
{
    logtest::CRecordedLog recorded;
    vosk::SetAssertBan(true);
    vosk::AssertFailed("a", "f.cpp", 1);
    EXPECT_EQ(seen.presented, 0);
    EXPECT_EQ(recorded.listener.lines.size(), 5u);
    // The ban has to go first, or it would keep the dialog closed by itself and the ignored
    // location would prove nothing.
    vosk::SetAssertBan(false);

    auto record = MakeRecord("f.cpp", 10);
    vosk::CAssertDialog dialog(*record);
    // Ignore stores the file and line of the dialog's record. The record's expression is 'ok' and
    // the failure below says "a", so the expression plays no part in the match.
    dialog.OnCommand(vosk::ASSERT_COMMAND_IGNORE);
    EXPECT_TRUE(dialog.IsClosed());
    vosk::AssertFailed("a", "f.cpp", 10);
    EXPECT_EQ(seen.presented, 0);
    vosk::AssertFailed("a", "f.cpp", 11);
    EXPECT_EQ(seen.presented, 1);
    vosk::AssertFailed("a", "./f.cpp", 10);  // exact text only
    EXPECT_EQ(seen.presented, 2);

    vosk::CAssertDialog other(*record);
    // Ignore All sets the general ban, which is why a failure in g.cpp, a file not ignored before,
    // leaves the count at 2.
    other.OnCommand(vosk::ASSERT_COMMAND_IGNORE_ALL);
    EXPECT_TRUE(vosk::GetAssertBan());
    vosk::AssertFailed("a", "g.cpp", 1);
    EXPECT_EQ(seen.presented, 2);
}

TEST_F(Assertions, ReplacingTheHandler)
{
    // SetAssertHandler returns the handler it replaces, so a caller can put that one back later.
    EXPECT_EQ(vosk::SetAssertHandler(&RecordingHandler), &vosk::DefaultAssertHandler);
    EXPECT_EQ(vosk::GetAssertHandler(), &RecordingHandler);
    vosk::AssertFailed("a", "f.cpp", 1);
    EXPECT_EQ(seen.handled, 1);
    // The presenter is reached through the default handler, so with another handler in place it is
    // not asked.
    EXPECT_EQ(seen.presented, 0);
    EXPECT_EQ(vosk::SetAssertHandler(nullptr), &RecordingHandler);
    EXPECT_EQ(vosk::GetAssertHandler(), &vosk::DefaultAssertHandler);
}

namespace {
int nestedValue = 1;
void NestingHandler(vosk::CAssertInfo& record)
{
    ++seen.handled;
    const std::string before = record.message;
    const std::size_t values = record.values.size();
    VOSK_ASSERT(nestedValue == 0).Value(nestedValue, "nestedValue");
    EXPECT_EQ(record.message, before);
    EXPECT_EQ(record.values.size(), values);
    // Both failures carry one value, so the size alone would not reveal an overwritten record. The
    // text does: the outer value is 7, the nested one 1.
    EXPECT_EQ(record.values[0]->reference->GetValueString(), "7");
}
}  // namespace

TEST_F(Assertions, FailureInsideTheHandlerLeavesTheRecordAlone)
{
    vosk::SetAssertHandler(&NestingHandler);
    logtest::CRecordedLog recorded;
    int outer = 7;
    VOSK_ASSERT(outer == 0).Value(outer, "outer");
    EXPECT_EQ(seen.handled, 1);  // the nested failure did not reach the handler
    const Lines lines = Texts(recorded.listener);
    ASSERT_FALSE(lines.empty());
    // The outer result is written after its handler returns, so it ends the log, and it lacks the
    // indentation it has when nothing is logged in between.
    EXPECT_EQ(lines.back(), "Handled\n");  // the nested failure's lines came in between
    EXPECT_NE(std::find(lines.begin(), lines.end(), "        Not handled: another assertion is being handled\n"),
              lines.end());
}

TEST_F(Assertions, DialogLayout)
{
    auto empty = MakeRecord("f.cpp", 1);
    vosk::CAssertDialog plain(*empty);
    EXPECT_EQ(plain.GetTitle(), "CAssert error");
    EXPECT_EQ(plain.GetWidth(), 350);
    EXPECT_EQ(plain.GetHeight(), 240);
    EXPECT_EQ(plain.GetControls()[0].text, empty->message);
    EXPECT_EQ(plain.GetDescription(), "Write a little description on what happened and then press the mail button");

    struct Button
    {
        int id, x, y;
        const char* text;
    } buttons[] = {{104, 10, 155, "Ignore"},  {105, 90, 155, "Ignore All"}, {106, 170, 155, "Send mail"},
                   {101, 10, 180, "Continue"}, {102, 90, 180, "Debug"},      {103, 170, 180, "Abort"}};
    for (const Button& b : buttons) {
        const vosk::SAssertControl* control = plain.FindControl(b.id);
        ASSERT_NE(control, nullptr) << b.text;
        EXPECT_EQ(control->kind, vosk::SAssertControl::BUTTON);
        EXPECT_EQ(control->text, b.text);
        EXPECT_EQ(control->x, b.x);
        EXPECT_EQ(control->y, b.y) << b.text;
        EXPECT_EQ(control->width, 75);
        EXPECT_EQ(control->height, 20);
    }

    // Each value adds a row of 25 to the height and pushes the buttons down by as much. Two values
    // turn 240 into 290, 155 into 205 and 180 into 230.
    auto record = MakeRecord("f.cpp", 1);
    const unsigned int limit = 3;
    float speed = 2.5f;
    Attach(*record, limit, "limit");
    Attach(*record, speed, "speed");
    vosk::CAssertDialog dialog(*record);
    EXPECT_EQ(dialog.GetHeight(), 290);
    EXPECT_EQ(dialog.FindControl(104)->y, 205);
    EXPECT_EQ(dialog.FindControl(101)->y, 230);

    // Value i has its text under id 2i and its "Change" button under 2i + 1, in a row at y = 150 +
    // 25i. So limit has id 0 at 150, and speed has ids 2 and 3 at 175.
    const vosk::SAssertControl* constValue = dialog.FindControl(0);
    ASSERT_NE(constValue, nullptr);
    EXPECT_EQ(constValue->kind, vosk::SAssertControl::STATIC_TEXT);
    EXPECT_EQ(constValue->text, "3");
    EXPECT_EQ((std::vector<int>{constValue->x, constValue->y, constValue->width}), (std::vector<int>{115, 150, 100}));
    EXPECT_EQ(dialog.FindControl(1), nullptr);  // no "Change" for a const value
    EXPECT_EQ(dialog.FindControl(2)->kind, vosk::SAssertControl::EDIT);
    EXPECT_EQ(dialog.FindControl(2)->y, 175);
    EXPECT_EQ(dialog.FindControl(3)->text, "Change");
    EXPECT_EQ(dialog.FindControl(3)->x, 220);

    Lines labels;
    // The text of a const value is static too, but sits at x = 115, so the position keeps it out
    // of the labels.
    for (const vosk::SAssertControl& control : dialog.GetControls())
        if (control.kind == vosk::SAssertControl::STATIC_TEXT && control.x == 10 && control.height == 20)
            labels.push_back(control.text);
    EXPECT_EQ(labels, (Lines{"const unsigned int limit = ", "float speed = "}));
}

TEST_F(Assertions, ChangingValues)
{
    auto record = MakeRecord("f.cpp", 1);
    int count = 5;
    const int fixed = 9;
    Attach(*record, count, "count");
    Attach(*record, fixed, "fixed");
    vosk::CAssertDialog dialog(*record);

    // The first argument is the index of the value, not a control id; command 1 is then the
    // "Change" button of value 0. The leading number is taken, and the edit text is rewritten from
    // the variable, so "12abc" becomes "12".
    EXPECT_TRUE(dialog.SetValueEditText(0, "12abc"));
    dialog.OnCommand(1);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(dialog.GetValueText(0), "12");

    // Text without a leading number leaves the variable alone and the edit goes back to the
    // current value.
    dialog.SetValueEditText(0, "abc");
    dialog.OnCommand(1);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(dialog.GetValueText(0), "12");

    EXPECT_FALSE(dialog.SetValueEditText(1, "1"));
    // Id 3 would be the button of the const value, 2 and 0 are value texts, and the rest belong to
    // no value shown here.
    for (int id : {3, 2, 0, -1, 99, 1001})
        dialog.OnCommand(id);  // no such "Change" button: nothing happens
    EXPECT_EQ(fixed, 9);
    EXPECT_FALSE(dialog.IsClosed());

    dialog.OnCommand(vosk::ASSERT_COMMAND_DEBUG);  // no debugger attached: only closes
    EXPECT_TRUE(dialog.IsClosed());
}

TEST_F(Assertions, AtMostFiftyValuesAreShown)
{
    auto record = MakeRecord("f.cpp", 1);
    // Sized once before the loop, because Attach keeps the address of each element and a
    // reallocation would leave those addresses dangling.
    std::vector<int> many(60, 1);
    for (std::size_t i = 0; i < many.size(); ++i)
        Attach(*record, many[i], "v" + std::to_string(i));
    vosk::CAssertDialog dialog(*record);
    // Fifty values take the ids 0 to 99. A 52nd would take 102 and 103, which are the Debug and
    // Abort buttons, so the cap keeps the two ranges apart.
    EXPECT_EQ(dialog.GetShownValueCount(), 50);
    EXPECT_EQ(dialog.GetHeight(), 240 + 25 * 50);
    EXPECT_EQ(dialog.FindControl(104)->text, "Ignore");
    EXPECT_EQ(dialog.FindControl(99)->text, "Change");
    EXPECT_EQ(dialog.FindControl(100), nullptr);
}

// EXPECT_EXIT runs the command in a child process, so the test run itself survives the abort.
TEST_F(Assertions, AbortEndsTheProcess)
{
    auto record = MakeRecord("f.cpp", 1);
    vosk::CAssertDialog dialog(*record);
    // SIGABRT, not just any death: a crash or a sanitizer report must not pass for an abort
    EXPECT_EXIT(dialog.OnCommand(vosk::ASSERT_COMMAND_ABORT), ::testing::KilledBySignal(SIGABRT), "");
}

TEST_F(Assertions, TerminalConversation)
{
    auto record = MakeRecord("f.cpp", 5);
    int count = 5;
    Attach(*record, count, "count");

    vosk::CAssertDialog changeThenBan(*record);
    // In turn: an unknown command, a value number that does not exist, a valid change of value 0,
    // and the command that sets the ban and closes the dialog.
    std::istringstream in("x\nv 7 1\nv 0 42\nl\n");
    std::ostringstream out;
    vosk::RunAssertDialogOnStreams(changeThenBan, in, out);
    EXPECT_EQ(count, 42);
    EXPECT_TRUE(vosk::GetAssertBan());
    EXPECT_TRUE(changeThenBan.IsClosed());
    EXPECT_NE(out.str().find("=== CAssert error ==="), std::string::npos);
    EXPECT_NE(out.str().find("[0] int count = 5"), std::string::npos);
    EXPECT_NE(out.str().find("[0] int count = 42"), std::string::npos);
    EXPECT_NE(out.str().find("No editable value with that number."), std::string::npos);

    vosk::CAssertDialog endOfInput(*record);
    // The end of the input must close the dialog, or the conversation would have no way to finish.
    std::istringstream nothing("");
    vosk::RunAssertDialogOnStreams(endOfInput, nothing, out);
    EXPECT_TRUE(endOfInput.IsClosed());

    vosk::CAssertDialog ignore(*record);
    std::istringstream ignoreInput("i\n");
    vosk::RunAssertDialogOnStreams(ignore, ignoreInput, out);
    // The ban from the first conversation is still set, so the location is asked for directly; a
    // missing dialog would not show which of the two kept it closed.
    EXPECT_TRUE(vosk::IsAssertLocationIgnored("f.cpp", 5));
}

TEST_F(Assertions, SendMailReportsOverSmtp)
{
    testsupport::CFakeSmtpServer server;
    vosk::SAssertReportSettings settings;
    // The recipient's domain is the local host and the port is the fake server's, so the mail
    // stays on this machine.
    settings.recipientAddress = "dev@127.0.0.1";
    settings.port = server.Port();
    settings.timeoutMs = 5000;
    vosk::SetAssertReportSettings(settings);

    auto record = MakeRecord("f.cpp", 7);
    int count = 5;
    const int fixed = 2;
    Attach(*record, count, "count");
    Attach(*record, fixed, "fixed");

    vosk::CMail composed;
    vosk::ComposeAssertReport(*record, "", composed);
    EXPECT_EQ(composed.GetSubject(), "BUGBUG: Cassert test program");
    // The message already ends in two line ends, and the body adds two more before the values.
    // Each value has a line with its type, and const is written out.
    EXPECT_EQ(composed.GetBody(), "\n\n" + record->message + "\n\nint count = 5\nconst int fixed = 2\n\n\n");

    vosk::CAssertDialog dialog(*record);
    // A blank line follows the mail command, so no description text is added to the report.
    std::istringstream in("m\n\n");
    std::ostringstream out;
    vosk::RunAssertDialogOnStreams(dialog, in, out);
    EXPECT_TRUE(dialog.IsClosed());
    // Dialog and server talk at the same time, so the server has to be done before its commands
    // and data are read.
    server.Finish();

    EXPECT_EQ(server.commands, (Lines{"HELO local.domain.name", "MAIL FROM:<pindle-assert@localhost>",
                                      "RCPT TO:<dev@127.0.0.1>", "DATA", "QUIT"}));
    // The composed body again, with each \n sent as \r\n as SMTP requires, and further line ends
    // after the last value.
    const std::string expectedBody =
        "\r\n\r\n[ERROR] Assertion failed in file: f.cpp at line: 7\r\n\r\nExpression: 'ok'\r\n\r\n"
        "\r\n\r\nint count = 5\r\nconst int fixed = 2\r\n\r\n\r\n\r\n\r\n\r\n";
    // Guards the subtraction below: with less data it would wrap around and substr would throw.
    // Only the tail is compared, because the mail headers come before the body.
    ASSERT_GE(server.data.size(), expectedBody.size());
    EXPECT_EQ(server.data.substr(server.data.size() - expectedBody.size()), expectedBody);
    EXPECT_NE(server.data.find("From:  <pindle-assert@localhost>\r\nTo:  <dev@127.0.0.1>\r\n"), std::string::npos);
}
