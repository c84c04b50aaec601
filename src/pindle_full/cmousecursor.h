#pragma once
// pindle::CMouseCursor: the game's own mouse cursor, drawn with sprites in screen space in
// place of the system pointer. It follows the pointer as a capture listener of the mouse hub
// (vosk::CMouse) and shows one kind at a time:
//   0 "cursor_normal_arrow"      the system pointer, no sprite
//   1 "cursor_draw_icon"         "data/gfx/cursor_draw.xml" (-1, -70), tinted "data/gfx/cursor_color.xml"
//   2 "cursor_kickball_icon"     "data/gfx/cursor_kickball.xml" (-9, -10)
//   3 "cursor_cantkickball_icon" "data/gfx/cursor_cantkickball.xml" (-10, -15)
//   4 "cursor_hidden_cursor"     nothing at all
//   5 "cursor_move_arrow"        "data/gfx/cursor_arrow.xml" (-1, -1)
//   6 "cursor_draw_rope"         "data/gfx/cursor_rope.xml" (-6, -10), tinted "data/gfx/cursor_rope_color.xml"
//   7 "cursor_anything"          for PopCursor only: whatever kind is shown
// The offsets are the hotspots added to the pointer position to place the sprites.
//
// A stack of (kind, colour) entries lets tools push their cursor and pop it by kind, in any
// order: popping the kind shown (or 7) restores the most recent entry, popping another kind
// only removes the most recent entry of that kind. With the gameplay option
// customCursorsInUse off, SetCursor does nothing (pushes and pops only move stack entries).
// The system pointer is hidden and shown through the mouse hub. A cursor file that cannot be
// loaded leaves that kind without a sprite; the kind still changes. Hide and Show (used by
// the screen fader) make the sprites invisible and visible again.
// Main thread only.

#include <list>
#include <string>
#include <utility>

#include "vosk/designpatterns/singleton.h"
#include "vosk/gfx/mouseable.h"
#include "vosk/utils/color/color.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {
class CSprite;
}

namespace pindle {

class CMouseCursor : public vosk::CMouseableImpl, public vosk::CStaticSingleton<CMouseCursor>
{
public:
    typedef vosk::CColor<unsigned char> Color;

    enum EKind
    {
        kNormalArrow = 0,
        kDrawIcon = 1,
        kKickballIcon = 2,
        kCantKickballIcon = 3,
        kHiddenCursor = 4,
        kMoveArrow = 5,
        kDrawRope = 6,
        kAnything = 7
    };

    // Leaves the mouse hub, empties the stack and releases both sprites.
    ~CMouseCursor() override;
    CMouseCursor(const CMouseCursor&) = delete;
    CMouseCursor& operator=(const CMouseCursor&) = delete;

    // The kind of a script name ("cursor_normal_arrow" ... "cursor_anything"); -1 for others.
    static int GetKindByName(const std::string& name);

    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int buttons) override;
    void OnMouseButtonUp(int buttons) override;

    void SetCursor(int kind);
    void SetMainSprite(const std::string& file, const vosk::math::CVector2<int>& hotspot);
    void SetColorSprite(const std::string& file);
    void SetColor(const Color& color);
    void PushCursor(int kind);
    void PopCursor(int kind);
    // Empties the stack and shows kind 0.
    void Reset();
    void Hide();
    void Show();

    int GetKind() const { return kind; }
    bool IsHidden() const { return hidden; }
    const Color& GetColor() const { return color; }
    // Most recent first.
    const std::list<std::pair<int, Color>>& GetStack() const { return stack; }
    vosk::CSprite* GetMainSprite() const { return mainSprite.Get(); }
    vosk::CSprite* GetColorSprite() const { return colorSprite.Get(); }
    vosk::math::CVector2<int> GetHotspot() const { return hotspot; }

private:
    friend class vosk::CStaticSingleton<CMouseCursor>;
    CMouseCursor();

    // The sprite of the file placed at the pointer in screen space; empty when it cannot be
    // loaded.
    vosk::CSmartPtr<vosk::CSprite> LoadCursorSprite(const std::string& file);
    void PlaceSprites();
    void TintColorSprite();

    int kind = 0;
    vosk::math::CVector2<int> mouse;
    vosk::CSmartPtr<vosk::CSprite> mainSprite;
    vosk::math::CVector2<int> hotspot;
    Color color;
    vosk::CSmartPtr<vosk::CSprite> colorSprite;
    bool hidden = false;
    std::list<std::pair<int, Color>> stack;
};

}  // namespace pindle
