/*
 * Builds the form for sharing a level and connects its inputs and buttons to the slots that act on
 * them. The slots read the texts from the inputs only when the upload is asked for, so the box
 * keeps no copy of them. The level file name decides what happens to the level's copy: cancelling
 * drops it, uploading passes it to CWebInterface, and the destructor consults handedOver to see
 * whether the copy is still the box's to drop.
 */
#include "pindle_full/ui/cupload.h"

#include <new>

#include "pindle_full/cwebinterface.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/popupbox.h"
#include "vosk/ui/desktopwidget.h"

namespace pindle {

namespace {

// Nothing reads this object again; its constructor, run at static initialization, is what ties id
// 3 to MakeUploadBox.
CPopUpRegistration registerUploadBox(3, &MakeUploadBox);

}  // namespace

CUpload::CUpload(vosk::ui::CWidget* parent, const std::string& levelFile)
    : IPopUpWindow(Position(274, 170), Position(276, -550)),
      vosk::ui::CWidget(parent, vosk::CRect<int>(274, 170, 477, 487), false, "upload_lox",
                        "data/gfx/ui/upload_background.xml"),
      graphics(MakePopUpGraphics())
{
    SetPopUpGraphics(this, graphics.get());
    // The widget was created at its shown rectangle while the base already stands at its hidden
    // position, so this moves it to (276, -550) before the first slide step. Without it the box
    // would appear in place and then jump away.
    SetWidgetPosition(GetPosition());

    AddTitleAndTextRows(
        this, {0, 0, 313, 59}, "data/gfx/ui/upload_title.png",
        {{{83, 62, 337, 69}, "data/gfx/ui/upload_description.xml", "Time to share your creations with the world"},
         {{83, 133, 337, 21}, "data/gfx/ui/upload_input_desc.xml", "Level name"},
         {{83, 198, 337, 21}, "data/gfx/ui/upload_input_desc.xml", "Description"},
         {{83, 345, 337, 21}, "data/gfx/ui/upload_input_desc.xml", "Tags"},
         {{83, 394, 337, 21}, "data/gfx/ui/upload_input_desc.xml", "Separate tags with commas: sandbox"}},
        decorations);
    nameInput = AddTextInput(this, {83, 153, 321, 26}, "data/gfx/ui/upload_input.xml", true, false);
    descriptionInput = AddTextInput(this, {83, 218, 320, 108}, "data/gfx/ui/upload_big_input.xml", false, false);
    tagsInput = AddTextInput(this, {83, 366, 321, 26}, "data/gfx/ui/upload_input.xml", true, false);
    cancelButton = AddTextButton(this, {234, 444, 109, 43}, "register", "data/gfx/ui/upload_small_button.xml", "CANCEL");
    uploadButton = AddTextButton(this, {354, 444, 109, 43}, "register", "data/gfx/ui/upload_small_button.xml", "UPLOAD");

    if (nameInput)
        SetFocus(nameInput);
    // The Add helpers give null when an allocation fails, so each widget is tested before its
    // signals are touched.
    if (nameInput) {
        nameInput->onTab.Connect(new (std::nothrow) vosk::CSlot(this, &CUpload::FocusDescription));
        nameInput->onEscape.Connect(new (std::nothrow) vosk::CSlot(this, &CUpload::OnCancel));
        nameInput->onReturn.Connect(new (std::nothrow) vosk::CSlot(this, &CUpload::OnUpload));
    }
    if (descriptionInput) {
        descriptionInput->onTab.Connect(new (std::nothrow) vosk::CSlot(this, &CUpload::FocusTags));
        descriptionInput->onEscape.Connect(new (std::nothrow) vosk::CSlot(this, &CUpload::OnCancel));
    }
    if (tagsInput) {
        tagsInput->onTab.Connect(new (std::nothrow) vosk::CSlot(this, &CUpload::FocusTags));
        tagsInput->onEscape.Connect(new (std::nothrow) vosk::CSlot(this, &CUpload::OnCancel));
        tagsInput->onReturn.Connect(new (std::nothrow) vosk::CSlot(this, &CUpload::OnUpload));
    }
    if (cancelButton)
        cancelButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CUpload::OnCancel));
    if (uploadButton)
        uploadButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CUpload::OnUpload));
    this->levelFile = levelFile;
}

CUpload::~CUpload()
{
    // The members are destroyed only after this body, so the children go while graphics still
    // exists.
    DeletePopUpChildren(this);
    // After OnCancel handedOver is still false, so the same name is passed to DropUploadCopy a
    // second time here.
    if (!handedOver) {
        if (CWebInterface* web = CWebInterface::GetSingleton())
            web->DropUploadCopy(levelFile);
    }
}

void CUpload::SetWidgetPosition(const Position& position) { MovePopUpWidget(this, position); }

void CUpload::FocusDescription()
{
    if (descriptionInput)
        SetFocus(descriptionInput);
}

void CUpload::FocusTags()
{
    if (tagsInput)
        SetFocus(tagsInput);
}

void CUpload::OnCancel()
{
    // No upload: the level's copy made for it goes.
    if (CWebInterface* web = CWebInterface::GetSingleton())
        web->DropUploadCopy(levelFile);
    RequestClose();
}

void CUpload::OnUpload()
{
    // The file name and texts are copied into locals first, so the arguments stay valid even if
    // the box is destroyed during UploadLevel. For the same reason nothing of the box is touched
    // after that call.
    const std::string file = levelFile;
    const std::string name = nameInput ? nameInput->GetText() : std::string();
    const std::string description = descriptionInput ? descriptionInput->GetText() : std::string();
    const std::string tags = tagsInput ? tagsInput->GetText() : std::string();
    if (CWebInterface* web = CWebInterface::GetSingleton()) {
        // Logged in, the upload takes the copy over (before the connecting box replaces this one).
        handedOver = web->IsLoggedIn();
        web->UploadLevel(file, name, description, tags);
    }
}

// Without arguments the level file is empty; a failed allocation gives null.
IPopUpWindow* MakeUploadBox(const std::vector<std::string>& args)
{
    return new (std::nothrow)
        CUpload(vosk::ui::CDesktopWidget::GetSingleton(), args.empty() ? std::string() : args[0]);
}

}  // namespace pindle
