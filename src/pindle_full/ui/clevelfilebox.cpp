/*
 * Shows the files of one folder and turns a typed or picked name into a checked path that the
 * owner collects later. The constructor lists the folder once and wires rows, field and buttons to
 * the three handlers. A row click only fills the field; OnAccept runs the name through CheckName,
 * the default extension and the disk tests, and each refusal ends in SetStatus with the box still
 * open. The first answer, a path or "" from a cancel, sets answered, and from then on the handlers
 * return at once.
 */
#include "pindle_full/ui/clevelfilebox.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>
#include <system_error>

#include "pindle_full/ui/popupbox.h"
#include "vosk/gfx/sprite.h"

namespace pindle {

namespace {

const char* const kBackground = "data/gfx/ui/levelfile_background.xml";
// The box opens on the editor menu and reaches above that menu's tab: its top lies kRise
// pixels above the upload box's, and its parts stay where the upload box has its own.
const int kRise = 52;
const char* const kTextLine = "data/gfx/ui/upload_input_desc.xml";
const char* const kTitle = "data/gfx/ui/upload_description.xml";
const char* const kInput = "data/gfx/ui/upload_input.xml";
const char* const kButton = "data/gfx/ui/upload_small_button.xml";

// The cast matters: tolower is undefined for negative values, which a plain char can hold for
// bytes above 127.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Case does not count, so "A.PNG" passes; a bare ".png" has size 4 and fails.
bool IsPng(const std::string& name)
{
    const std::string lower = Lower(name);
    return lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".png") == 0;
}

// The last dot must have text on both sides: "cave.v2" has an extension, ".cave" and "cave." have
// none.
bool HasExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

// Does nothing for a null widget, so callers may pass parts that could not be made.
void SetText(vosk::ui::CWidget* widget, const std::string& text)
{
    if (widget && widget->GetGraphics())
        widget->GetGraphics()->SetSpriteText(widget->GetSprite(), text);
}

}  // namespace

// The top goes up by kRise and the height grows by it, to y 118 and 539 pixels, while each child
// adds kRise to its own y. The title thus stands at 118 + 24 + 52 = 194, the same as 170 + 24.
CLevelFileBox::CLevelFileBox(vosk::ui::CWidget* parent, int mode, const std::string& folder)
    : vosk::ui::CWidget(parent, vosk::CRect<int>(274, 170 - kRise, 477, 487 + kRise), false, "levelfile_box", kBackground),
      graphics(MakePopUpGraphics()),
      mode(mode),
      folder(folder)
{
    SetPopUpGraphics(this, graphics.get());
    BringToFront();

    title = AddDecoration(this, {83, 24 + kRise, 337, 40}, kTitle, mode == kSave ? "Save your level" : "Open a level");
    files = ListFolder(folder, mode);
    // Only the first kRows names get a row; the rest stay in files and can still be opened by
    // typing them.
    for (int i = 0; i < kRows; ++i) {
        const std::size_t index = std::size_t(i);
        if (index >= files.size())
            break;
        // The row's value is its index in files, so a row that could not be made does not shift
        // the ones after it.
        const int value = i;
        auto* row = new (std::nothrow)
            vosk::ui::CModifiedButtonWidget(this, vosk::CRect<int>(83, kRise + 78 + 30 * i, 337, 21), true, "file_row", kTextLine, &value);
        if (!row)
            continue;
        SetText(row, files[index]);
        row->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLevelFileBox::OnRowClicked));
        rows.push_back(row);
    }
    if (files.empty())
        AddDecoration(this, {83, kRise + 78, 337, 21}, kTextLine, "(no levels yet)");
    statusLine = AddDecoration(this, {83, kRise + 340, 337, 21}, kTextLine, "File name");
    nameInput = AddTextInput(this, {83, kRise + 366, 321, 26}, kInput, true, false);
    cancelButton = AddTextButton(this, {234, kRise + 444, 109, 43}, "register", kButton, "CANCEL");
    acceptText = mode == kSave ? "SAVE" : "OPEN";
    acceptButton = AddTextButton(this, {354, kRise + 444, 109, 43}, "register", kButton, acceptText);

    if (nameInput) {
        SetFocus(nameInput);
        nameInput->onReturn.Connect(new (std::nothrow) vosk::CSlot(this, &CLevelFileBox::OnAccept));
        nameInput->onEscape.Connect(new (std::nothrow) vosk::CSlot(this, &CLevelFileBox::OnCancel));
    }
    if (cancelButton)
        cancelButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLevelFileBox::OnCancel));
    if (acceptButton)
        acceptButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLevelFileBox::OnAccept));
}

// The children go in the body, while the graphics member still exists; members are destroyed only
// after it.
CLevelFileBox::~CLevelFileBox() { DeletePopUpChildren(this); }

std::string CLevelFileBox::GetAcceptText() const { return acceptText; }

// status keeps the bare text, so it is "" while the line shows its "File name" label.
void CLevelFileBox::SetStatus(const std::string& text)
{
    status = text;
    SetText(statusLine, text.empty() ? std::string("File name") : text);
}

void CLevelFileBox::SetAcceptText(const std::string& text)
{
    acceptText = text;
    SetText(acceptButton, text);
}

std::string CLevelFileBox::CheckName(const std::string& name)
{
    if (name.empty())
        return "Type a name first";
    if (name.size() > kMaxNameLength)
        return "That name is too long";
    if (name[0] == '.')
        return "A name may not begin with a dot";
    for (char c : name) {
        // Unsigned, so bytes above 127 are not taken for control characters and pass. Length is
        // likewise counted in bytes.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\')
            return "A name may not hold / or \\";
        if (u < 32 || u == 127)
            return "That name holds a character a file cannot have";
    }
    return std::string();
}

// "cave" becomes "cave.png" and "cave.v2" stays as it is.
std::string CLevelFileBox::WithDefaultExtension(const std::string& name)
{
    return HasExtension(name) ? name : name + ".png";
}

std::vector<std::string> CLevelFileBox::ListFolder(const std::string& folder, int mode)
{
    std::vector<std::string> pngs, others;
    std::error_code failed;
    // A folder that is missing or cannot be read gives an empty list, not an exception.
    std::filesystem::directory_iterator it(folder, failed);
    if (failed)
        return pngs;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(failed)) {
        if (failed)
            break;
        std::error_code kind;
        if (!it->is_regular_file(kind))
            continue;
        // Names the box would refuse are not offered, such as those beginning with a dot.
        const std::string name = it->path().filename().string();
        if (!CheckName(name).empty())
            continue;
        (IsPng(name) ? pngs : others).push_back(name);
    }
    // Plain byte order: "Zoo.png" comes before "ant.png".
    std::sort(pngs.begin(), pngs.end());
    std::sort(others.begin(), others.end());
    if (mode == kOpen)
        pngs.insert(pngs.end(), others.begin(), others.end());
    return pngs;
}

void CLevelFileBox::OnRowClicked(int row)
{
    if (answered || row < 0 || std::size_t(row) >= files.size() || !nameInput)
        return;
    nameInput->SetText(files[std::size_t(row)]);
    // Focus returns to the field, so Return accepts the picked name straight away.
    SetFocus(nameInput);
}

void CLevelFileBox::OnAccept()
{
    if (answered)
        return;
    const std::string typed = nameInput ? nameInput->GetText() : std::string();
    const std::string refused = CheckName(typed);
    if (!refused.empty()) {
        SetStatus(refused);
        return;
    }
    // The open box takes the name as typed: "cave" does not find "cave.png".
    const std::string name = mode == kSave ? WithDefaultExtension(typed) : typed;
    // Checked again because the extension can break the length limit: 118 typed characters pass,
    // but 122 with ".png" do not.
    if (!CheckName(name).empty()) {
        SetStatus(CheckName(name));
        return;
    }
    const std::string path = folder + name;
    std::error_code failed;
    const bool exists = std::filesystem::is_regular_file(path, failed);
    if (mode == kOpen && !exists) {
        SetStatus("There is no file of that name");
        return;
    }
    if (mode == kSave) {
        std::error_code other;
        if (!exists && std::filesystem::exists(path, other)) {
            SetStatus("That name is taken by a folder");
            return;
        }
        // The question is tied to the full name, so "cave" and then "cave.png" count as the same
        // file, while another existing name is asked about anew.
        if (exists && confirmedName != name) {
            confirmedName = name;
            SetStatus("That level exists: replace it?");
            SetAcceptText("REPLACE");
            return;
        }
    }
    answered = true;
    answer = path;
}

void CLevelFileBox::OnCancel()
{
    if (answered)
        return;
    answered = true;
    answer.clear();
}

}  // namespace pindle
