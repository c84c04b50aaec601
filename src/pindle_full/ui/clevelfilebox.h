#pragma once
// pindle::CLevelFileBox: the in-game file box in which the player picks a level file of a
// folder to open, or names one to save. A 477 x 487 widget named "levelfile_box" on the
// desktop at (274, 170), in front of everything, drawn like the upload box: a title, up to
// kRows file names (level PNGs first, each group by name; the open box lists the other files
// after the PNGs, the save box only the PNGs), a name field with the keyboard focus, and the
// buttons CANCEL and OPEN or SAVE. A click on a file name puts it in the field.
//
// Return in the field and the OPEN / SAVE button answer with the folder followed by the name;
// Escape in the field and CANCEL answer "". A name that is empty, longer than
// kMaxNameLength, holds "/" or "\" or a control character, or begins with "." is refused
// in the box (a line says why) and nothing is answered. The save box adds ".png" to a name
// without extension and asks once more for a file that exists (its button then reads
// REPLACE; accepting the same name again answers); the open box wants an existing file. The box only keeps
// its answer (IsAnswered, GetAnswer): its owner takes it and deletes the box outside the
// box's own handlers. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "vosk/ui/widget.h"

namespace vosk {
namespace ui {
class CButtonWidget;
class CModifiedButtonWidget;
class CTextInputWidget;
class CWidgetGraphics;
}  // namespace ui
}  // namespace vosk

namespace pindle {

class CLevelFileBox : public vosk::ui::CWidget
{
public:
    enum EMode
    {
        kOpen = 0,
        kSave = 1
    };
    static const int kRows = 8;
    static const std::size_t kMaxNameLength = 120;

    // folder ends in "/".
    CLevelFileBox(vosk::ui::CWidget* parent, int mode, const std::string& folder);
    ~CLevelFileBox() override;

    // Return or OPEN / SAVE.
    void OnAccept();
    void OnCancel();
    void OnRowClicked(int row);

    bool IsAnswered() const { return answered; }
    const std::string& GetAnswer() const { return answer; }
    int GetMode() const { return mode; }
    const std::vector<std::string>& GetFiles() const { return files; }
    vosk::ui::CTextInputWidget* GetNameInput() const { return nameInput; }
    vosk::ui::CButtonWidget* GetAcceptButton() const { return acceptButton; }
    vosk::ui::CButtonWidget* GetCancelButton() const { return cancelButton; }
    // The text of the status line ("" when nothing was refused).
    const std::string& GetStatus() const { return status; }
    // The text on the accept button: OPEN, SAVE or REPLACE.
    std::string GetAcceptText() const;

    // "" when the name may be used, else the reason shown.
    static std::string CheckName(const std::string& name);
    // The name with ".png" added when it has no extension.
    static std::string WithDefaultExtension(const std::string& name);
    // The files of the folder as the box lists them.
    static std::vector<std::string> ListFolder(const std::string& folder, int mode);

private:
    void SetStatus(const std::string& text);
    void SetAcceptText(const std::string& text);

    std::unique_ptr<vosk::ui::CWidgetGraphics> graphics;
    int mode;
    std::string folder;
    std::vector<std::string> files;
    std::vector<vosk::ui::CModifiedButtonWidget*> rows;
    vosk::ui::CButtonWidget* title = nullptr;
    vosk::ui::CButtonWidget* statusLine = nullptr;
    vosk::ui::CTextInputWidget* nameInput = nullptr;
    vosk::ui::CButtonWidget* cancelButton = nullptr;
    vosk::ui::CButtonWidget* acceptButton = nullptr;
    std::string status;
    std::string acceptText;
    std::string confirmedName;  // the existing file the save box asked about
    bool answered = false;
    std::string answer;
};

}  // namespace pindle
