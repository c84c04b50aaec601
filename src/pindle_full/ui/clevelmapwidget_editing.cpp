// The island view's map-editing mode: editing buttons over the boxes, dragged with the right
// button, connections made by a left drag from one button to another, and the thumbnails of
// the finished levels above their boxes.
#include <algorithm>
#include <new>

#include "pindle_full/cballroller.h"
#include "pindle_full/cmousemovecamera.h"
#include "pindle_full/levelthumbnails.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/ui/clevelmapwidget.h"
#include "pindle_full/ui/levelmapslots.h"
#include "vosk/gfx/sprite.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/event.h"

namespace pindle {

namespace {

const char* const kEditingPictureFile = "data/gfx/ui/map_unreachables.png";
const int kRightButton = 4;
const int kLeftButton = 1;

}  // namespace

// The button is centred on the box's point: position (100, 200) gives the rectangle (71, 171, 58,
// 58). Its selection value is the level index, which the other editing methods use to find the
// entry again. Types 1 and 3 keep their own picture, all others get the shared editing picture.
void CLevelMapWidget::AddEditingButton(const std::string& picture, const Vec2i& position, int index, int type)
{
    const std::string file = type == 1 || type == 3 ? picture : std::string(kEditingPictureFile);
    const vosk::CRect<int> rect(position.x - kBoxSize / 2, position.y - kBoxSize / 2, kBoxSize, kBoxSize);
    auto* button = new (std::nothrow) vosk::ui::CModifiedButtonWidget(this, rect, false, "load_button", file, &index);
    if (!button)
        return;
    button->SetDraggable(true);
    // Only the right button drags, which leaves the left one free for clicks and for drawing
    // connections in HandleEvent.
    button->SetDragButtons(kRightButton);
    button->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLevelMapWidget::OnLevelBoxClicked));
    button->dragged.Connect(new (std::nothrow) vosk::CSlot(this, &CLevelMapWidget::OnEditingButtonDragged));
    button->dragEnded.Connect(new (std::nothrow) vosk::CSlot(this, &CLevelMapWidget::OnEditingButtonMoved));
    editingButtons.push_back(button);
}

void CLevelMapWidget::DeleteEditingButtons()
{
    // The member list is emptied before the first delete, so nothing that runs during the deletes
    // can reach a dead button through it.
    std::vector<vosk::ui::CModifiedButtonWidget*> buttons;
    buttons.swap(editingButtons);
    for (vosk::ui::CModifiedButtonWidget* button : buttons)
        delete button;
    draggedEditingButton = -1;
}

int CLevelMapWidget::EditingButtonAt(const Vec2i& point) const
{
    // The front-most button wins, as for the routing of the event itself.
    for (auto it = editingButtons.rbegin(); it != editingButtons.rend(); ++it) {
        const vosk::CRect<int> r = (*it)->GetRect();
        // The right and bottom edges are exclusive: a button at x 71 with width 58 covers 71 to
        // 128.
        if ((*it)->IsDraggable() && point.x >= r.x && point.y >= r.y && point.x < r.x + r.w && point.y < r.y + r.h)
            return (*it)->GetSelectionValue();
    }
    return -1;
}

// A left press stores the level index under the pointer, and the release looks up the button
// there. Pressing on level 3 and releasing on level 5 calls AddConnection(5, 3), which stores (3,
// 5), so the pair keeps the direction of the drag. A release over nothing or over the same level
// only ends the drag.
void CLevelMapWidget::HandleEvent(const vosk::ui::IEvent& event)
{
    vosk::ui::CWidget::HandleEvent(event);
    if (!CurrentDebugOptions().mapEditing)
        return;
    const auto* mouse = dynamic_cast<const vosk::ui::CMouseEvent*>(&event);
    if (!mouse || !(mouse->GetButtons() & kLeftButton))
        return;
    if (event.type == vosk::ui::IEvent::event_mouse_button_down) {
        draggedEditingButton = EditingButtonAt(mouse->GetPosition());
    } else if (event.type == vosk::ui::IEvent::event_mouse_button_up && draggedEditingButton != -1) {
        const int under = EditingButtonAt(mouse->GetPosition());
        if (under != -1 && under != draggedEditingButton)
            AddConnection(under, draggedEditingButton);
        draggedEditingButton = -1;
    }
}

void CLevelMapWidget::AddConnection(int a, int b)
{
    for (const std::pair<int, int>& link : connections)
        if ((link.first == a && link.second == b) || (link.first == b && link.second == a))
            return;
    connections.emplace_back(b, a);
    BuildConnectionDrawing();
}

// The order of the pairs is not kept, so indices held by a caller may be stale afterwards. The
// drawn lines stay as they are until BuildConnectionDrawing runs.
void CLevelMapWidget::RemoveConnection(std::size_t i)
{
    if (i >= connections.size())
        return;
    connections[i] = connections.back();
    connections.pop_back();
}

void CLevelMapWidget::OnEditingButtonDragged(int dx, int dy, int index)
{
    for (vosk::ui::CModifiedButtonWidget* button : editingButtons)
        if (button->GetSelectionValue() == index)
            button->MoveByXY(dx, dy);
}

// The level entries are written first because the boxes, the thumbnails and the lines are all
// placed from GfxPosition. Taking the centre with halved sizes undoes AddEditingButton's offset
// exactly (71 + 29 = 100), so repeated drags cause no drift.
void CLevelMapWidget::OnEditingButtonMoved()
{
    for (const vosk::ui::CModifiedButtonWidget* button : editingButtons) {
        const int index = button->GetSelectionValue();
        if (!button->IsDraggable() || !IsValidIndex(index))
            continue;
        const vosk::CRect<int> r = button->GetRect();
        levels[std::size_t(index)].GfxPosition = Vec2i(r.x + r.w / 2, r.y + r.h / 2);
    }
    for (CCheapWidget* box : boxManager.GetWidgets()) {
        if (!IsValidIndex(box->GetId()) || box->GetSprite().IsNull())
            continue;
        const Vec2i p = levels[std::size_t(box->GetId())].GfxPosition;
        box->GetSprite()->MoveCenterTo(Vec2f(float(p.x), float(p.y)));
    }
    if (CurrentDebugOptions().mapEditing)
        BuildEditingThumbnails();
    // While editing, the lines are rebuilt here only if the redraw option is on.
    const COptionsDebug& debug = CurrentDebugOptions();
    if (!debug.mapEditing || debug.mapEditingRedrawConnections)
        BuildConnectionDrawing();
}

// The thumbnails live in the backgrounds list, so its old contents are released first and repeated
// drags don't pile them up.
void CLevelMapWidget::BuildEditingThumbnails()
{
    backgrounds.clear();
    for (const CLevelEntry& entry : levels) {
        if (!entry.open || !IsShown(entry))
            continue;
        const SpriteHandle thumb = LoadSprite(GetSmallThumbnailPath(entry.LevelFilename));
        if (thumb.IsNull())
            continue;
        thumb->SetAlpha(200);
        thumb->Resize(192, 144);
        // The picture's centre lies 67.5 above the box's centre: an entry at (400, 300) puts the
        // corner at (304, 160), the fraction being cut off.
        thumb->MoveTo(int(float(entry.GfxPosition.x) - 96.0f), int(float(entry.GfxPosition.y) - 72.0f - 67.5f));
        thumb->SetZ(53);
        backgrounds.push_back(thumb);
    }
}

}  // namespace pindle
