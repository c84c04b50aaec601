// The assertion dialog as a text conversation on a terminal.
#include <cstdlib>
#include <iostream>

#include "platform/process.h"
#include "vosk/tasks/assert/assert.h"
#include "vosk/tasks/assert/assertdialog.h"

namespace vosk {

namespace {

const char* const kChoices =
    "c = Continue, d = Debug, a = Abort, i = Ignore, l = Ignore All, m = Send mail, "
    "v N TEXT = Change value N to TEXT";

void ShowValue(const CAssertDialog& dialog, int index, std::ostream& out)
{
    // The value's label is the static control just before its value control.
    const std::vector<SAssertControl>& controls = dialog.GetControls();
    const SAssertControl* value = dialog.FindControl(2 * index);
    std::string label;
    for (std::size_t i = 1; i < controls.size(); ++i)
        if (&controls[i] == value)
            label = controls[i - 1].text;
    out << "  [" << index << "] " << label << dialog.GetValueText(index)
        << (dialog.IsValueEditable(index) ? "" : "  (read-only)") << "\n";
}

void ShowWindow(const CAssertDialog& dialog, std::ostream& out)
{
    out << "\n=== " << dialog.GetTitle() << " ===\n" << dialog.GetControls().front().text;
    for (int i = 0; i < dialog.GetShownValueCount(); ++i)
        ShowValue(dialog, i, out);
    out << dialog.GetDescription() << "\n";
}

// "v N TEXT": the value index and the text after it (which may be empty).
bool ParseChange(const std::string& line, int& index, std::string& text)
{
    std::string::size_type at = 1;
    while (at < line.size() && line[at] == ' ')
        ++at;
    const std::string::size_type digits = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9')
        ++at;
    if (at == digits || at - digits > 6)
        return false;
    index = std::atoi(line.substr(digits, at - digits).c_str());
    if (at < line.size() && line[at] == ' ')
        ++at;
    text = line.substr(at);
    return true;
}

}  // namespace

void RunAssertDialogOnStreams(CAssertDialog& dialog, std::istream& in, std::ostream& out)
{
    ShowWindow(dialog, out);
    std::string line;
    while (!dialog.IsClosed()) {
        out << kChoices << "\n> " << std::flush;
        if (!std::getline(in, line)) {
            dialog.OnCommand(ASSERT_COMMAND_CONTINUE);
            break;
        }
        const char choice = line.empty() ? '\0' : line[0];
        switch (choice) {
        case 'c': dialog.OnCommand(ASSERT_COMMAND_CONTINUE); break;
        case 'd':
            if (!platform::IsDebuggerAttached())
                out << "No debugger is attached; continuing.\n";
            dialog.OnCommand(ASSERT_COMMAND_DEBUG);
            break;
        case 'a': dialog.OnCommand(ASSERT_COMMAND_ABORT); break;
        case 'i': dialog.OnCommand(ASSERT_COMMAND_IGNORE); break;
        case 'l': dialog.OnCommand(ASSERT_COMMAND_IGNORE_ALL); break;
        case 'm':
            out << "Description (one line): " << std::flush;
            if (std::getline(in, line)) {
                dialog.SetDescription(line);
                dialog.OnCommand(ASSERT_COMMAND_SEND_MAIL);
            }
            break;
        case 'v': {
            int index = -1;
            std::string text;
            if (ParseChange(line, index, text) && dialog.SetValueEditText(index, text)) {
                dialog.OnCommand(2 * index + 1);
                ShowValue(dialog, index, out);
            } else {
                out << "No editable value with that number.\n";
            }
            break;
        }
        default: break;
        }
    }
}

void ShowAssertDialog(CAssertInfo& record)
{
    if (!platform::IsInteractiveTerminal())
        return;
    CAssertDialog dialog(record);
    RunAssertDialogOnStreams(dialog, std::cin, std::cerr);
}

}  // namespace vosk
