/*
 * Keeps the top-level sprites and draws them onto the screen surface, through a strategy that can
 * be exchanged. CScreenLayer is the root that callers hold: it forwards each call to the strategy
 * it owns and notes in the sprites that it lists them. The immediate strategy redraws its whole
 * list, while the dirty-rectangle strategy redraws down from a redraw depth and tells the screen
 * which areas changed. Lists run from the lowest z, in front, to the highest, at the back, and are
 * drawn in reverse.
 */
#include "vosk/gfx/screenlayer.h"

#include <algorithm>
#include <climits>

#include "vosk/gfx/gfxglobals.h"
#include "vosk/tasks/log.h"

namespace vosk {

namespace {

// Removes the first match and keeps the order of the rest; a sprite that is not listed is ignored.
void TakeOut(std::vector<CSprite*>& list, CSprite* sprite)
{
    auto it = std::find(list.begin(), list.end(), sprite);
    if (it != list.end())
        list.erase(it);
}

}  // namespace

// Immediate mode

CScreenLayerImmediateMode::CScreenLayerImmediateMode() : screen(GetScreenSurface()), target(new CSprite(screen)) {}

CScreenLayerImmediateMode::~CScreenLayerImmediateMode() { delete target; }

void CScreenLayerImmediateMode::AddChild(CSprite* child)
{
    dirty = true;
    if (!child)
        return;
    const int z = child->GetZ();
    // Inserts before the first sprite of equal or higher z, which keeps the list sorted. Adding z
    // 3 to 1, 3, 3, 5 puts it at index 1; as drawing runs backwards, the newcomer lies over its
    // equals.
    auto it = std::find_if(children.begin(), children.end(), [z](const CSprite* k) { return k->GetZ() >= z; });
    children.insert(it, child);
}

void CScreenLayerImmediateMode::RemoveChild(CSprite* child)
{
    dirty = true;
    TakeOut(children, child);
}

void CScreenLayerImmediateMode::SortChildren()
{
    dirty = true;
    // Stable, so sprites of equal z keep their order and do not change places on the screen.
    std::stable_sort(children.begin(), children.end(),
                     [](const CSprite* a, const CSprite* b) { return a->GetZ() < b->GetZ(); });
}

void CScreenLayerImmediateMode::InvalidateDepth(int) { dirty = true; }

void CScreenLayerImmediateMode::InvalidateChild(CSprite*) { dirty = true; }

bool CScreenLayerImmediateMode::Redraw(CSprite* onto) { return RedrawAll(onto); }

bool CScreenLayerImmediateMode::RedrawAll(CSprite* onto)
{
    if (children.empty())
        return false;
    // From the highest z to the lowest, so nearer sprites paint over farther ones.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->Draw(onto);
    if (screen)
        screen->AddDirtyRect(screen->GetRect());
    return true;
}

void CScreenLayerImmediateMode::ShowChild(CSprite* child)
{
    dirty = true;
    auto it = std::find(hiddenChildren.begin(), hiddenChildren.end(), child);
    // A sprite that was not hidden is left alone, which prevents a second entry in the list.
    if (it == hiddenChildren.end())
        return;
    hiddenChildren.erase(it);
    // Inserted anew by its present z, so a change of z while hidden is respected.
    AddChild(child);
}

void CScreenLayerImmediateMode::HideChild(CSprite* child)
{
    dirty = true;
    TakeOut(children, child);
    hiddenChildren.push_back(child);
}

void CScreenLayerImmediateMode::Update()
{
    // Fetched again at each update, because the surface or its rectangle can change; the target
    // sprite then follows it.
    screen = GetScreenSurface();
    const CRect<int> area = screen ? screen->GetRect() : CRect<int>();
    if (target->GetRect() != area) {
        target->SetImage(screen);
        target->SetRect(area);
        dirty = true;
    }
    if (dirty)
        RedrawAll(target);
}

// Dirty rectangles

CScreenLayerDirtyRects::CScreenLayerDirtyRects() : screen(GetScreenSurface()), screenSprite(new CSprite(screen))
{
    // The sprite made above becomes the base layer's target. This class owns it, and the
    // destructor detaches it before deleting it so that the base is not left with a dangling
    // pointer.
    CSpriteLayer::SetTarget(screenSprite);
}

CScreenLayerDirtyRects::~CScreenLayerDirtyRects()
{
    CSpriteLayer::SetTarget(nullptr);
    delete screenSprite;
}

void CScreenLayerDirtyRects::ReportDirtyRects(const CSprite* child)
{
    if (!screen)
        return;
    const int count = child->GetDirtyRectCount();
    for (int i = 0; i < count; ++i)
        screen->AddDirtyRect(child->GetDirtyRect(i));
}

void CScreenLayerDirtyRects::RemoveChild(CSprite* child)
{
    // The sprite will no longer be there to report its own area, so the whole screen is marked.
    if (screen)
        screen->AddDirtyRect(screen->GetRect());
    CSpriteLayer::RemoveChild(child);
}

void CScreenLayerDirtyRects::HideChild(CSprite* child)
{
    if (screen)
        screen->AddDirtyRect(screen->GetRect());
    CSpriteLayer::HideChild(child);
}

// Draws the sprites at or in front of the redraw depth. With depth 4 and z 1, 3, 5, the 5 is
// skipped, 3 and 1 are drawn, and the depth ends at 0, so the next call finds nothing to do until
// the depth is raised again.
bool CScreenLayerDirtyRects::Redraw(CSprite* onto)
{
    const std::vector<CSprite*>& children = GetChildren();
    // The list is sorted, so if the front sprite lies behind the depth, all do.
    if (children.empty() || children.front()->GetZ() > GetRedrawDepth())
        return false;
    int depth = GetRedrawDepth();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CSprite* child = *it;
        if (child->GetZ() > depth)
            continue;
        ReportDirtyRects(child);
        child->Redraw(onto);
        depth = child->GetZ();
    }
    // One below the last z drawn marks everything as done; the test keeps the subtraction from
    // overflowing at INT_MIN.
    SetRedrawDepth(depth > INT_MIN ? depth - 1 : depth);
    return true;
}

bool CScreenLayerDirtyRects::RedrawAll(CSprite* onto)
{
    *CLog::GetSingleton() << "drawing all" << std::endl;
    const std::vector<CSprite*>& children = GetChildren();
    // Must precede the call to back(), which needs a non-empty list.
    if (children.empty())
        return false;
    // Erases every child and raises the redraw depth to the backmost one.
    InvalidateChild(children.back());
    int depth = GetRedrawDepth();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CSprite* child = *it;
        ReportDirtyRects(child);
        child->Redraw(onto);
        depth = child->GetZ();
    }
    SetRedrawDepth(depth > INT_MIN ? depth - 1 : depth);
    return true;
}

void CScreenLayerDirtyRects::Update()
{
    screen = GetScreenSurface();
    const CRect<int> area = screen ? screen->GetRect() : CRect<int>();
    // The usual case: same area and no full redraw asked for, so only the part due is drawn.
    if (screenSprite->GetRect() == area && !drawAll) {
        Redraw(screenSprite);
        return;
    }
    // The request counts once, and is cleared before the full redraw.
    drawAll = false;
    screenSprite->SetImage(screen);
    screenSprite->SetRect(area);
    RedrawAll(screenSprite);
}

// The root

CScreenLayer::CScreenLayer() : strategy(new CScreenLayerNull) {}

CScreenLayer::~CScreenLayer()
{
    // The sprites forget the root in the layer destructor.
    delete strategy;
    strategy = nullptr;
}

void CScreenLayer::SetScreenLayer(IScreenLayer* newStrategy)
{
    // Setting the current strategy again must not reach the delete below, which would destroy the
    // one in use.
    if (newStrategy == strategy)
        return;
    // Null is replaced by the empty strategy, so the forwarding methods never need a null test.
    if (!newStrategy)
        newStrategy = new CScreenLayerNull;
    // The root owns its strategy. Sprites listed in the old one are not carried over here.
    delete strategy;
    strategy = newStrategy;
}

bool CScreenLayer::IsEmpty() const { return strategy->IsEmpty(); }

bool CScreenLayer::Redraw(CSprite* onto) { return strategy->Redraw(onto); }

void CScreenLayer::Update() { strategy->Update(); }

void CScreenLayer::Invalidate() { strategy->Invalidate(); }

void CScreenLayer::AddChild(CSprite* child)
{
    // The sprite records the root, not the strategy, so the note stays valid when strategies are
    // exchanged.
    if (child)
        child->NoteListedBy(this);
    strategy->AddChild(child);
}

void CScreenLayer::RemoveChild(CSprite* child)
{
    strategy->RemoveChild(child);
    if (child)
        child->ForgetListedBy(this);
}

void CScreenLayer::SortChildren() { strategy->SortChildren(); }

void CScreenLayer::InvalidateDepth(int z) { strategy->InvalidateDepth(z); }

void CScreenLayer::InvalidateChild(CSprite* child) { strategy->InvalidateChild(child); }

void CScreenLayer::SetTarget(CSprite* onto) { strategy->SetTarget(onto); }

CSprite* CScreenLayer::GetTarget() const { return strategy->GetTarget(); }

void CScreenLayer::HideChild(CSprite* child)
{
    // A hidden sprite is still held by the strategy, so it is noted here too; ShowChild then has
    // nothing to add.
    if (child)
        child->NoteListedBy(this);
    strategy->HideChild(child);
}

void CScreenLayer::ShowChild(CSprite* child) { strategy->ShowChild(child); }

bool CScreenLayer::RedrawAll(CSprite* onto) { return strategy->RedrawAll(onto); }

void CScreenLayer::SetRedrawAll() { strategy->SetRedrawAll(); }

}  // namespace vosk
