/*
 * Keeps the objects that the map's views share in static storage, reached through plain functions.
 * The pop-up handler is deleted through its slot, while the star counters are merely remembered,
 * so a counter's owner has to clear the slot before deleting it. The tooltip helper of
 * CCheapWidget builds on LoadSprite as well.
 */
#include "pindle_full/ui/levelmapslots.h"

#include "pindle_full/ui/ccheapwidget.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"

namespace pindle {

namespace {

CPopUpHandler* mapPopUpHandler = nullptr;
CStarCounter* mapStarCounters[kMapStarCounterSlots] = {nullptr, nullptr};

}  // namespace

vosk::CSmartPtr<vosk::CSprite> LoadSprite(const std::string& fileName)
{
    return vosk::CSmartPtr<vosk::CSprite>(vosk::CSpriteFactory::GetSingleton()->LoadSprite(fileName));
}

void SetMapPopUpHandler(CPopUpHandler* handler)
{
    CPopUpHandler* old = mapPopUpHandler;
    mapPopUpHandler = handler;
    // The slot already holds the new handler when the old one is destroyed, and setting the same
    // handler again must not delete it.
    if (old != handler)
        delete old;
}

CPopUpHandler* GetMapPopUpHandler() { return mapPopUpHandler; }

void DeleteMapPopUpHandler() { SetMapPopUpHandler(nullptr); }

void SetMapStarCounter(int slot, CStarCounter* counter)
{
    if (slot >= 0 && slot < kMapStarCounterSlots)
        mapStarCounters[slot] = counter;
}

CStarCounter* GetMapStarCounter(int slot)
{
    return slot >= 0 && slot < kMapStarCounterSlots ? mapStarCounters[slot] : nullptr;
}

// The handle starts empty on the first call; returning a reference lets callers replace it.
vosk::CSmartPtr<vosk::CSprite>& GetMapBoatSprite()
{
    static vosk::CSmartPtr<vosk::CSprite> boat;
    return boat;
}

void CCheapWidget::SetTooltip(CCheapWidget* widget, const std::string& text, const std::string& spriteFile)
{
    if (!widget)
        return;
    SpriteHandle sprite = LoadSprite(spriteFile);
    // A sprite that fails to load leaves the widget's tooltip as it was.
    if (sprite.IsNull())
        return;
    sprite->SetText(text);
    sprite->SetVisible(false);
    widget->SetTooltipMode(1);
    widget->SetTooltipSprite(sprite);
}

}  // namespace pindle
