/*
 * Draws the game's pointer as one or two screen-space sprites and decides which kind is shown.
 * Mouse hub callbacks move both sprites and play their press and release animations. Tools go
 * through PushCursor and PopCursor, which save and restore a kind with its colour and leave the
 * sprite swap to SetCursor. The colour is kept apart from the sprites, so it outlives them and is
 * applied again whenever a colour sprite is loaded.
 */
#include "pindle_full/cmousecursor.h"

#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/gfx/pixel.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/input/mouse.h"
#include "vosk/utils/anycontainer/anycontainer.h"

namespace pindle {

namespace {

typedef vosk::math::CVector2<int> Vec2i;

// The colour property of a surface.
const int kPropertyColor = 129;

// The index is the kind number, so the order must match EKind; GetKindByName walks the table up to
// and including kAnything.
const char* const kKindNames[] = {"cursor_normal_arrow",  "cursor_draw_icon",     "cursor_kickball_icon",
                                  "cursor_cantkickball_icon", "cursor_hidden_cursor", "cursor_move_arrow",
                                  "cursor_draw_rope",     "cursor_anything"};

bool CustomCursorsInUse()
{
    // Missing options or a missing gameplay section count as switched on.
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    return !options || !options->gameplay || options->gameplay->customCursorsInUse;
}

// A sprite that shows an image: the factory gives an empty sprite for a file it cannot read.
bool ShowsAnImage(const vosk::CSprite* sprite)
{
    return sprite && sprite->GetCurrentImage() && !sprite->GetCurrentImage()->IsNull();
}

}  // namespace

CMouseCursor::CMouseCursor() : color(255, 255, 255, 255)
{
    vosk::CMouse::GetSingleton()->AddMouseListener(this);
}

CMouseCursor::~CMouseCursor()
{
    // GetExisting can give null, so the destructor copes with a hub that is already gone.
    if (vosk::CMouse* hub = vosk::CMouse::GetExisting())
        hub->RemoveMouseListener(this);
    stack.clear();
    mainSprite.Release();
    colorSprite.Release();
}

int CMouseCursor::GetKindByName(const std::string& name)
{
    for (int i = 0; i <= kAnything; ++i)
        if (name == kKindNames[i])
            return i;
    return -1;
}

void CMouseCursor::OnMouseMove(int x, int y)
{
    if (x == mouse.x && y == mouse.y)
        return;
    mouse = Vec2i(x, y);
    PlaceSprites();
}

void CMouseCursor::OnMouseButtonDown(int)
{
    if (!mainSprite.IsNull())
        mainSprite->PlayAnimation("mouse_down");
    if (!colorSprite.IsNull())
        colorSprite->PlayAnimation("mouse_down");
}

void CMouseCursor::OnMouseButtonUp(int)
{
    if (!mainSprite.IsNull())
        mainSprite->PlayAnimation("mouse_up");
    if (!colorSprite.IsNull())
        colorSprite->PlayAnimation("mouse_up");
}

void CMouseCursor::PlaceSprites()
{
    // With the draw icon's hotspot (-1, -70) and the pointer at (100, 200), both sprites go to
    // (99, 130).
    const int x = mouse.x + hotspot.x;
    const int y = mouse.y + hotspot.y;
    if (!mainSprite.IsNull())
        mainSprite->SetPosition(x, y);
    if (!colorSprite.IsNull())
        colorSprite->SetPosition(x, y);
}

void CMouseCursor::SetCursor(int newKind)
{
    // Asking for the kind already shown stops here, so its sprites are neither reloaded nor
    // restarted.
    if (!CustomCursorsInUse() || newKind == kind)
        return;
    // For the hidden kind this is the only call that takes the system pointer away, since that
    // case loads no sprite.
    if (kind == kNormalArrow)
        vosk::CMouse::GetSingleton()->HideCursor();
    colorSprite.Release();
    switch (newKind) {
    case kNormalArrow:
        vosk::CMouse::GetSingleton()->ShowCursor();
        mainSprite.Release();
        break;
    case kHiddenCursor:
        mainSprite.Release();
        break;
    case kDrawIcon:
        // The main sprite comes first: SetMainSprite sets the hotspot that the colour sprite is
        // placed by, and it releases any colour sprite set before it.
        SetMainSprite("data/gfx/cursor_draw.xml", Vec2i(-1, -70));
        SetColorSprite("data/gfx/cursor_color.xml");
        break;
    case kKickballIcon:
        SetMainSprite("data/gfx/cursor_kickball.xml", Vec2i(-9, -10));
        break;
    case kCantKickballIcon:
        SetMainSprite("data/gfx/cursor_cantkickball.xml", Vec2i(-10, -15));
        break;
    case kMoveArrow:
        SetMainSprite("data/gfx/cursor_arrow.xml", Vec2i(-1, -1));
        break;
    case kDrawRope:
        SetMainSprite("data/gfx/cursor_rope.xml", Vec2i(-6, -10));
        SetColorSprite("data/gfx/cursor_rope_color.xml");
        break;
    default:
        break;
    }
    kind = newKind;
}

vosk::CSmartPtr<vosk::CSprite> CMouseCursor::LoadCursorSprite(const std::string& file)
{
    vosk::CSmartPtr<vosk::CSprite> sprite(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
    // An empty handle stands for a file without an image, which is why the other methods test
    // IsNull before touching a sprite.
    if (!ShowsAnImage(sprite.Get()))
        return vosk::CSmartPtr<vosk::CSprite>();
    sprite->SetUseCamera(false);
    sprite->SetPosition(mouse.x + hotspot.x, mouse.y + hotspot.y);
    // A kind switched to between Hide and Show starts invisible too; Show then reveals it.
    if (hidden)
        sprite->SetVisible(false);
    return sprite;
}

void CMouseCursor::SetMainSprite(const std::string& file, const Vec2i& newHotspot)
{
    vosk::CMouse::GetSingleton()->HideCursor();
    // Must be set before the load, because LoadCursorSprite already places the sprite with it.
    hotspot = newHotspot;
    mainSprite = LoadCursorSprite(file);
    colorSprite.Release();
}

void CMouseCursor::SetColorSprite(const std::string& file)
{
    // Tinted directly: SetColor would also write the colour into the stack while kind 4 is
    // still current during a switch.
    colorSprite = LoadCursorSprite(file);
    TintColorSprite();
}

void CMouseCursor::TintColorSprite()
{
    if (colorSprite.IsNull())
        return;
    const vosk::CAnyContainer value(color);
    // The current and the base image can be two objects; each gets the colour, and a shared one
    // gets it once.
    vosk::IPixel* current = colorSprite->GetCurrentImage();
    vosk::IPixel* base = colorSprite->GetBaseImage();
    if (current)
        current->SetProperty(kPropertyColor, value);
    if (base && base != current)
        base->SetProperty(kPropertyColor, value);
    colorSprite->Invalidate();
}

void CMouseCursor::SetColor(const Color& newColor)
{
    // While the cursor is hidden, the entry below it takes the new colour as well. Draw in red,
    // push hidden, set blue: the entry (1, red) becomes (1, blue), so the pop brings the pencil
    // back in blue.
    if (kind == kHiddenCursor && !stack.empty())
        stack.front().second = newColor;
    color = newColor;
    TintColorSprite();
}

void CMouseCursor::PushCursor(int newKind)
{
    stack.push_front(std::make_pair(kind, color));
    SetCursor(newKind);
}

void CMouseCursor::PopCursor(int popKind)
{
    // A pop without a matching push ends at the system arrow.
    if (stack.empty()) {
        Reset();
        return;
    }
    if (popKind == kind || popKind == kAnything) {
        // Copied before pop_front destroys it. The kind is restored before the colour: with kind 4
        // still current, SetColor would write this colour into the next entry down.
        const std::pair<int, Color> entry = stack.front();
        stack.pop_front();
        SetCursor(entry.first);
        SetColor(entry.second);
        return;
    }
    // Removes an entry buried under the shown kind. With kind 2 shown over the entries 1 and 0,
    // popping 1 leaves 2 on screen, and popping 2 later goes straight to the arrow.
    for (auto it = stack.begin(); it != stack.end(); ++it) {
        if (it->first == popKind) {
            stack.erase(it);
            return;
        }
    }
}

void CMouseCursor::Reset()
{
    // Only the stack and the kind are reset; the colour stays for the next tinted cursor.
    stack.clear();
    SetCursor(kNormalArrow);
}

void CMouseCursor::Hide()
{
    if (hidden)
        return;
    if (!mainSprite.IsNull())
        mainSprite->SetVisible(false);
    if (!colorSprite.IsNull())
        colorSprite->SetVisible(false);
    // Kind, stack and colour go on changing while hidden; LoadCursorSprite reads this flag for
    // sprites made meanwhile.
    hidden = true;
}

void CMouseCursor::Show()
{
    if (!hidden)
        return;
    if (!mainSprite.IsNull())
        mainSprite->SetVisible(true);
    if (!colorSprite.IsNull())
        colorSprite->SetVisible(true);
    hidden = false;
}

}  // namespace pindle
