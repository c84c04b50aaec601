#pragma once
// pindle::CUpload ("popup_upload", id 3): the form in which the player names, describes and
// tags a level before sharing it, a pop-up box of the layer (cpopuphandler.h). It stands at
// (274, 170) as a 477 x 487 widget named "upload_lox" and slides in from (276, -550).
//
// Inputs: the level name and the tags (one line) and the description (several lines, Up and
// Down move in it). Opening puts the focus in the level name. Tab moves from the level name to
// the description and from the description to the tags; Tab in the tags keeps the focus there.
// Escape in an input and CANCEL ask to close, also while the box slides. Return in the level
// name or the tags, and UPLOAD, hand the level file (the request's first argument) and the
// three texts, unchecked, to CWebInterface::UploadLevel; Return in the description does
// nothing. The typed texts are not remembered. However the box goes without handing the level
// over (CANCEL, Escape, another box in its place, the end of the game), the level's copy made
// for it goes with it. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ui/ipopupwindow.h"
#include "vosk/ui/widget.h"

namespace vosk {
namespace ui {
class CButtonWidget;
class CTextInputWidget;
class CWidgetGraphics;
}  // namespace ui
}  // namespace vosk

namespace pindle {

class CUpload : public IPopUpWindow, public vosk::ui::CWidget
{
public:
    CUpload(vosk::ui::CWidget* parent, const std::string& levelFile);
    ~CUpload() override;

    void SetWidgetPosition(const Position& position) override;

    const std::string& GetLevelFile() const { return levelFile; }
    const std::vector<vosk::ui::CButtonWidget*>& GetDecorations() const { return decorations; }
    vosk::ui::CTextInputWidget* GetNameInput() const { return nameInput; }
    vosk::ui::CTextInputWidget* GetDescriptionInput() const { return descriptionInput; }
    vosk::ui::CTextInputWidget* GetTagsInput() const { return tagsInput; }
    vosk::ui::CButtonWidget* GetCancelButton() const { return cancelButton; }
    vosk::ui::CButtonWidget* GetUploadButton() const { return uploadButton; }

private:
    void FocusDescription();
    void FocusTags();
    void OnCancel();
    void OnUpload();

    std::unique_ptr<vosk::ui::CWidgetGraphics> graphics;
    std::vector<vosk::ui::CButtonWidget*> decorations;
    vosk::ui::CTextInputWidget* nameInput = nullptr;
    vosk::ui::CTextInputWidget* descriptionInput = nullptr;
    vosk::ui::CTextInputWidget* tagsInput = nullptr;
    vosk::ui::CButtonWidget* cancelButton = nullptr;
    vosk::ui::CButtonWidget* uploadButton = nullptr;
    std::string levelFile;
    // The level file went to an upload, which now owns its copy.
    bool handedOver = false;
};

// The creator of the pop-up table (id 3): the first argument is the level file.
IPopUpWindow* MakeUploadBox(const std::vector<std::string>& args);

}  // namespace pindle
