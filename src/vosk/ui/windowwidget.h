#pragma once
// vosk::ui::CWindowWidget: a movable, resizable window. Its decoration is made of buttons
// laid out over the window's rectangle: a title bar ("data/gui/titlebar.png") that drags
// the window and maximizes it on a double click, a maximize button ("data/gui/maximize.png")
// and a close button ("data/gui/close.png"); below them lies the client area, a plain
// widget that holds the window's content.
//
// Any press inside the window brings it in front of its siblings. The 3-pixel edges resize
// it (with 20-pixel bands at the corners that take in the neighbouring edge), showing a
// matching resize cursor through the event's mouse while the pointer is over them; a width
// below minWidth or a height below minHeight is never made by an edge drag, and the
// opposite edge stays where it is. A maximized window fills its parent and follows its
// size; maximizing again gives back the rectangle it had. The close button only sets a
// flag that the owner polls. Main thread only.

#include "vosk/ui/widget.h"

namespace vosk {
namespace ui {

class CButtonWidget;

class CWindowWidget : public CWidget
{
public:
    // Edge bits of GetResizeEdges.
    enum
    {
        kEdgeLeft = 1,
        kEdgeRight = 2,
        kEdgeTop = 4,
        kEdgeBottom = 8
    };

    CWindowWidget(CWidget* parent, const CRect<int>& rect, bool relative, const std::string& name,
                  const std::string& spriteFile);
    // For the widget factory: no parent, no sprite.
    CWindowWidget();
    ~CWindowWidget() override;

    // A press first brings the window to the front; then the routing of every widget.
    void HandleEvent(const IEvent& event) override;
    // Resize cursors on the edges, and edge drags.
    void OnMouseEvent(const CMouseEvent& event) override;
    virtual CWidget* GetClientArea();

    bool IsClosed() const { return closed; }
    void OnClose();
    void ToggleMaximize();
    bool IsMaximized() const { return maximized; }
    bool IsResizable() const { return resizable; }
    bool IsResizing() const { return resizing; }

    // The edges under the point (bits 1 left, 2 right, 4 top, 8 bottom); 0 inside or outside.
    int GetResizeEdges(const Point& point) const;
    // The mouse task's cursor for the edges under the point: 6 horizontal, 7 vertical,
    // 8 and 9 diagonal, 0 none.
    int GetResizeCursor(const Point& point) const;
    // Drags the given edges to the pointer, where (ax, ay) is the pointer plus the grab
    // offset (the window's corner as it was grabbed); see the class comment for the limits.
    void ResizeTo(int edges, int ax, int ay);

    CButtonWidget* GetTitleBar() const { return titleBar; }
    CButtonWidget* GetMaximizeButton() const { return maximizeButton; }
    CButtonWidget* GetCloseButton() const { return closeButton; }
    CRect<int> GetRestoreRect() const { return restoreRect; }
    int GetMinWidth() const { return minWidth; }
    int GetMinHeight() const { return minHeight; }

private:
    void Build();
    void ResetCursor(const CMouseEvent& event);

    CButtonWidget* maximizeButton = nullptr;
    CButtonWidget* closeButton = nullptr;
    CButtonWidget* titleBar = nullptr;
    CWidget* clientArea = nullptr;
    bool closed = false;
    bool resizable = true;
    bool maximized = false;
    CRect<int> restoreRect{};
    int resizeEdges = 0;
    int resizeButtons = 1;
    bool resizing = false;
    Point grabOffset{0, 0};
    bool cursorChanged = false;
    int minWidth = 100;
    int minHeight = 50;
};

}  // namespace ui
}  // namespace vosk
