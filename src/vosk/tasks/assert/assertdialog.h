#pragma once
// The assertion dialog: its window layout (title, size, controls with their texts and command
// ids) and its commands, independent of how it is shown. Continue closes it; Debug stops in an
// attached debugger (nothing without one) and closes; Abort ends the process; Ignore adds the
// record's location to the ignore list; Ignore All sets the ban flag; Send mail sends the
// error report with the description; Change sets a value from its edit's text and shows the
// value as the variable reads back.
// The window shows at most 50 values (ids 2i and 2i + 1 would reach the buttons' ids beyond);
// the log holds them all. Shown on a terminal when there is one (see ShowAssertDialog).

#include <iosfwd>
#include <string>
#include <vector>

namespace vosk {

class CAssertInfo;

enum EAssertCommand
{
    ASSERT_COMMAND_CONTINUE = 101,
    ASSERT_COMMAND_DEBUG = 102,
    ASSERT_COMMAND_ABORT = 103,
    ASSERT_COMMAND_IGNORE = 104,
    ASSERT_COMMAND_IGNORE_ALL = 105,
    ASSERT_COMMAND_SEND_MAIL = 106,
};

struct SAssertControl
{
    enum EKind
    {
        STATIC_TEXT,     // the message, a value label, a read-only value
        MULTILINE_EDIT,  // the description
        EDIT,            // an editable value
        BUTTON,
    };
    EKind kind;
    int id;  // command id; -1 for controls without one
    int x, y, width, height;
    std::string text;
};

class CAssertDialog
{
public:
    static const int kMaxShownValues = 50;
    static const int kMaxEditLength = 255;

    explicit CAssertDialog(CAssertInfo& record);

    const std::string& GetTitle() const { return title; }
    int GetWidth() const { return 350; }
    int GetHeight() const { return 240 + 25 * shownValues; }
    int GetShownValueCount() const { return shownValues; }
    const std::vector<SAssertControl>& GetControls() const { return controls; }
    const SAssertControl* FindControl(int id) const;

    const std::string& GetDescription() const;
    void SetDescription(const std::string& text);

    // Types into value i's edit (read-only values have none): false when there is no such edit.
    bool SetValueEditText(int index, const std::string& text);
    // The text value i's edit or static shows.
    std::string GetValueText(int index) const;
    bool IsValueEditable(int index) const;

    // A button click.
    void OnCommand(int id);
    bool IsClosed() const { return closed; }

private:
    SAssertControl* FindMutableControl(int id);

    CAssertInfo& record;
    std::string title = "CAssert error";
    std::vector<SAssertControl> controls;
    std::size_t descriptionIndex = 0;
    int shownValues = 0;
    bool closed = false;
};

// The prompt the description starts with.
extern const char* const kAssertDescriptionPrompt;

// Runs the dialog as a text conversation: writes the window's texts and reads commands, one
// per line, until the dialog closes. The end of the input counts as Continue.
void RunAssertDialogOnStreams(CAssertDialog& dialog, std::istream& in, std::ostream& out);

// Shows the dialog for the record on the terminal (standard input and error) when the process
// has one; without a terminal nothing is shown and the program continues.
void ShowAssertDialog(CAssertInfo& record);

}  // namespace vosk
