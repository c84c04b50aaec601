#pragma once
// vosk::CMouse: the engine's one hub for pointer input (a static singleton). It listens to
// the event bridge and hands each event to the mouseables (vosk::IMouseable) in two lists:
//   - hit-tested (AddMouseable): gets an event only while the pointer lies in its
//     GetMouseRect; the first blocking member that is hit ends the pass;
//   - capture (AddMouseListener): gets every event, before the hit-tested list.
// Neither list checks for doubles or owns its members.
//
// A move ends with the hovered blocker updated (the previous one gets OnMouseOut); a press
// on a blocking object makes it the pressed object, which gets the matching release even
// when the pointer has left it, and exactly one: the pressed object is cleared after every
// release. Before the first move the position is (0, 0) and presses and releases skip the
// hit-tested pass. Button values other than the five single bits are ignored.
//
// Handlers may add, remove or delete mouseables (themselves or others) at any time: a pass
// walks the list as it was when the pass began and never calls an entry removed since.
// An object removed with RemoveMouseable (or deleted) during its own press or release
// handler ends that capture pass; in the hit-tested pass it ends the whole press dispatch,
// or the move or release pass (the release still reaches the pressed object).
// Main thread only.

#include <vector>

#include "vosk/designpatterns/singleton.h"
#include "vosk/gfx/eventlisteners.h"

namespace vosk {

class IMouseable;

class CMouse : public CStaticSingleton<CMouse>, public IMouseListener
{
public:
    ~CMouse() override;  // leaves the event bridge
    CMouse(const CMouse&) = delete;
    CMouse& operator=(const CMouse&) = delete;

    // Appends to the hit-tested list (null is ignored).
    void AddMouseable(IMouseable* object);
    // Appends to the capture list (null is ignored).
    void AddMouseListener(IMouseable* object);
    // Removes the first capture-list entry of the object; nothing when absent.
    void RemoveMouseListener(IMouseable* object);
    // Removes the first hit-tested entry and the first capture entry of the object and
    // clears the hovered, pressed and current pointers that name it. Returns 0.
    int RemoveMouseable(IMouseable* object);
    // Removes every entry of the object from both lists and clears the pointers that name
    // it; a dying mouseable calls this.
    void ForgetMouseable(IMouseable* object);

    // Forwarded to the event bridge's hardware cursor.
    void HideCursor();
    void ShowCursor();

    // Position of the last move, (0, 0) before the first.
    int GetX() const { return x; }
    int GetY() const { return y; }
    IMouseable* GetHovered() const { return hovered; }
    IMouseable* GetPressed() const { return pressed; }

    // IMouseListener, called by the event bridge.
    void OnMouseMove(int x, int y) override;
    void OnMouseRelativeMove(int dx, int dy) override;
    void OnMouseButtonDown(int buttons) override;
    void OnMouseButtonUp(int buttons) override;

private:
    friend class CStaticSingleton<CMouse>;
    CMouse();

    class CWalk;
    class CCall;

    // Takes entry i out of the list: erased at once, or left as a hole while a pass walks.
    void DropEntry(std::vector<IMouseable*>& list, std::size_t i);
    void EndWalk();
    // The capture pass of a press or a release: every capture in order gets the button
    // call; the pass ends when the object called was removed meanwhile.
    void PassButtonToCaptures(void (IMouseable::*handler)(int), int buttons);

    std::vector<IMouseable*> mouseables;
    std::vector<IMouseable*> captures;
    IMouseable* pressed;
    IMouseable* hovered;
    // The innermost capture-pass call in progress (its object is "current"), or null.
    CCall* calls;
    int x, y;
    bool hasPosition;
    // Nesting of passes; while above 0 removed entries stay as null holes.
    int walking;
    bool hasHoles;
};

}  // namespace vosk
