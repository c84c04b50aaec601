#include "vosk/tasks/assert/assertdialog.h"

#include <algorithm>

#include "platform/process.h"
#include "vosk/tasks/assert/assert.h"

namespace vosk {

const char* const kAssertDescriptionPrompt =
    "Write a little description on what happened and then press the mail button";

CAssertDialog::CAssertDialog(CAssertInfo& record) : record(record)
{
    shownValues = static_cast<int>(std::min<std::size_t>(record.values.size(), kMaxShownValues));
    controls.push_back({SAssertControl::STATIC_TEXT, -1, 10, 10, 280, 90, record.message});
    descriptionIndex = controls.size();
    controls.push_back({SAssertControl::MULTILINE_EDIT, -1, 10, 95, 280, 50, kAssertDescriptionPrompt});

    for (int i = 0; i < shownValues; ++i) {
        const CAssertValue& value = *record.values[static_cast<std::size_t>(i)];
        const int y = 150 + 25 * i;
        const std::string label =
            std::string(value.isConst ? "const " : "") + value.typeName + " " + value.name + " = ";
        const std::string text = value.reference ? value.reference->GetValueString() : std::string();
        controls.push_back({SAssertControl::STATIC_TEXT, -1, 10, y, 100, 20, label});
        if (value.isConst) {
            controls.push_back({SAssertControl::STATIC_TEXT, 2 * i, 115, y, 100, 20, text});
        } else {
            controls.push_back({SAssertControl::EDIT, 2 * i, 115, y, 100, 20, text});
            controls.push_back({SAssertControl::BUTTON, 2 * i + 1, 220, y, 50, 20, "Change"});
        }
    }

    const int upper = 155 + 25 * shownValues;
    const int lower = 180 + 25 * shownValues;
    controls.push_back({SAssertControl::BUTTON, ASSERT_COMMAND_IGNORE, 10, upper, 75, 20, "Ignore"});
    controls.push_back({SAssertControl::BUTTON, ASSERT_COMMAND_IGNORE_ALL, 90, upper, 75, 20, "Ignore All"});
    controls.push_back({SAssertControl::BUTTON, ASSERT_COMMAND_SEND_MAIL, 170, upper, 75, 20, "Send mail"});
    controls.push_back({SAssertControl::BUTTON, ASSERT_COMMAND_CONTINUE, 10, lower, 75, 20, "Continue"});
    controls.push_back({SAssertControl::BUTTON, ASSERT_COMMAND_DEBUG, 90, lower, 75, 20, "Debug"});
    controls.push_back({SAssertControl::BUTTON, ASSERT_COMMAND_ABORT, 170, lower, 75, 20, "Abort"});
}

const SAssertControl* CAssertDialog::FindControl(int id) const
{
    for (const SAssertControl& control : controls)
        if (control.id == id && id >= 0)
            return &control;
    return nullptr;
}

SAssertControl* CAssertDialog::FindMutableControl(int id)
{
    return const_cast<SAssertControl*>(static_cast<const CAssertDialog*>(this)->FindControl(id));
}

const std::string& CAssertDialog::GetDescription() const { return controls[descriptionIndex].text; }

void CAssertDialog::SetDescription(const std::string& text) { controls[descriptionIndex].text = text; }

bool CAssertDialog::IsValueEditable(int index) const
{
    if (index < 0 || index >= shownValues)
        return false;
    const SAssertControl* control = FindControl(2 * index);
    return control && control->kind == SAssertControl::EDIT;
}

bool CAssertDialog::SetValueEditText(int index, const std::string& text)
{
    if (!IsValueEditable(index))
        return false;
    FindMutableControl(2 * index)->text = text;
    return true;
}

std::string CAssertDialog::GetValueText(int index) const
{
    const SAssertControl* control = index >= 0 && index < shownValues ? FindControl(2 * index) : nullptr;
    return control ? control->text : std::string();
}

void CAssertDialog::OnCommand(int id)
{
    switch (id) {
    case ASSERT_COMMAND_CONTINUE:
        closed = true;
        return;
    case ASSERT_COMMAND_DEBUG:
        platform::BreakIntoDebugger();
        closed = true;
        return;
    case ASSERT_COMMAND_ABORT:
        platform::EndProcessNow();
    case ASSERT_COMMAND_IGNORE:
        IgnoreAssertLocation(record.file, record.line);
        closed = true;
        return;
    case ASSERT_COMMAND_IGNORE_ALL:
        SetAssertBan(true);
        closed = true;
        return;
    case ASSERT_COMMAND_SEND_MAIL:
        record.SendReport(GetDescription());
        closed = true;
        return;
    default:
        break;
    }

    // A "Change" button: value id / 2, set from its edit and shown as it reads back.
    const int index = id / 2;
    if (id < 0 || id % 2 != 1 || !IsValueEditable(index))
        return;
    SAssertControl* edit = FindMutableControl(2 * index);
    CVarRefBase* reference = record.values[static_cast<std::size_t>(index)]->reference.get();
    if (!reference)
        return;
    reference->SetFromString(edit->text.substr(0, kMaxEditLength));
    edit->text = reference->GetValueString();
}

}  // namespace vosk
