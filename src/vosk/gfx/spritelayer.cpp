/*
 * Keeps the shown children sorted by depth and answers a change by erasing now and redrawing
 * later. Adding, removing, hiding or reporting a child walks the list from the front, putting
 * saved backgrounds back on the target, and leaves in redrawDepth how far back Redraw has to
 * start. Erasing goes front first because drawing goes back to front: the background saved last
 * must be put back first.
 */
#include "vosk/gfx/spritelayer.h"

#include <algorithm>
#include <climits>

namespace vosk {

CSpriteLayer::~CSpriteLayer()
{
    children.clear();
    hiddenChildren.clear();
    // Shown, hidden and detached children alike: no sprite keeps pointing here.
    CSprite::ForgetLayerEverywhere(this);
}

int CSpriteLayer::GetType() const { return 1; }

bool CSpriteLayer::IsEmpty() const { return children.empty(); }

void CSpriteLayer::RaiseRedrawDepth(int z) { redrawDepth = std::max(redrawDepth, z); }

void CSpriteLayer::EraseChild(CSprite* child) { child->Erase(target); }

// With children at depths 1, 3 and 5, a new one at 3 erases the 1, goes in before the old 3 and
// raises the redraw depth to at least 3. Among equal depths the newest is thus drawn last, on top.
void CSpriteLayer::InsertSorted(CSprite* child)
{
    const int z = child->GetZ();
    auto it = children.begin();
    for (; it != children.end(); ++it) {
        if ((*it)->GetZ() >= z)
            break;
        EraseChild(*it);  // in front of the new child
    }
    children.insert(it, child);
    RaiseRedrawDepth(z);
}

void CSpriteLayer::AddChild(CSprite* child)
{
    if (!child)
        return;
    Invalidate();
    child->NoteListedBy(this);
    InsertSorted(child);
}

void CSpriteLayer::RemoveChild(CSprite* child)
{
    Invalidate();
    // Ends as the neighbour just in front of the child: removing 5 from 1, 3, 5 erases all three
    // and has 3 and 1 redrawn. When nothing matches it ends as the back child, so all that was
    // erased is drawn again.
    CSprite* before = nullptr;
    auto it = children.begin();
    for (; it != children.end(); ++it) {
        EraseChild(*it);
        if (*it == child)
            break;
        before = *it;
    }
    if (before)
        RaiseRedrawDepth(before->GetZ());
    if (it != children.end())
        children.erase(it);
    if (child)
        child->ForgetListedBy(this);
}

void CSpriteLayer::SortChildren()
{
    std::stable_sort(children.begin(), children.end(),
                     [](const CSprite* a, const CSprite* b) { return a->GetZ() < b->GetZ(); });
}

void CSpriteLayer::InvalidateDepth(int z)
{
    Invalidate();
    for (CSprite* child : children) {
        if (child->GetZ() > z)
            break;
        EraseChild(child);
    }
    RaiseRedrawDepth(z);
}

void CSpriteLayer::InvalidateChild(CSprite* child)
{
    Invalidate();
    if (!child)
        return;
    if (redrawDepth > child->GetZ())
        EraseChild(child);
    bool found = false;
    for (CSprite* k : children) {
        EraseChild(k);
        if (k == child) {
            found = true;
            break;
        }
    }
    // For an unlisted child the loop has erased every shown one, so the depth moves to the back
    // child instead.
    if (found)
        RaiseRedrawDepth(child->GetZ());
    else if (!children.empty())
        redrawDepth = children.back()->GetZ();
}

void CSpriteLayer::SetTarget(CSprite* newTarget) { target = newTarget; }

CSprite* CSpriteLayer::GetTarget() const { return target; }

void CSpriteLayer::HideChild(CSprite* child)
{
    Invalidate();
    CSprite* before = children.empty() ? nullptr : children.front();
    auto it = children.begin();
    for (; it != children.end(); ++it) {
        EraseChild(*it);
        if (*it == child)
            break;
        before = *it;
    }
    if (it != children.end())
        children.erase(it);
    hiddenChildren.push_back(child);
    if (child)
        child->NoteListedBy(this);
    if (before)
        RaiseRedrawDepth(before->GetZ());
}

void CSpriteLayer::ShowChild(CSprite* child)
{
    Invalidate();
    auto it = std::find(hiddenChildren.begin(), hiddenChildren.end(), child);
    if (it == hiddenChildren.end())
        return;
    hiddenChildren.erase(it);
    InsertSorted(child);
}

bool CSpriteLayer::Redraw(CSprite* onto)
{
    if (children.empty())
        return false;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CSprite* child = *it;
        if (child->GetZ() > redrawDepth)
            continue;
        child->Redraw(onto);
        redrawDepth = child->GetZ();
    }
    // With depths 1, 3, 5 and redraw depth 3, the loop draws 3 and 1, and this leaves 0. Idle
    // calls lower it further, hence the guard against overflow.
    if (redrawDepth > INT_MIN)
        --redrawDepth;
    return true;
}

}  // namespace vosk
