#pragma once
// The world map's process-wide slots and the small sprite helpers of the map's views.
//
// Slots (plain pointers, main thread only): the map pop-up slot owns the pop-up handler of
// the level solutions pop-up (the map runs it and deletes it when done); the two star counter
// slots (0: the map implementation's counter, 1: the map's own) are not owned; the boat
// sprite handle is the level box sprite that the sea view takes over as its boat.
//
// LoadSprite: a sprite made from a file by the sprite factory, in a new handle.

#include <string>

#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {
class CSprite;
}

namespace pindle {

class CPopUpHandler;
class CStarCounter;

vosk::CSmartPtr<vosk::CSprite> LoadSprite(const std::string& fileName);

// Deletes the handler held before (a pop-up opened over a forgotten one must not leak).
void SetMapPopUpHandler(CPopUpHandler* handler);
CPopUpHandler* GetMapPopUpHandler();
// Deletes the held handler and empties the slot.
void DeleteMapPopUpHandler();

const int kMapStarCounterSlots = 2;
void SetMapStarCounter(int slot, CStarCounter* counter);
CStarCounter* GetMapStarCounter(int slot);

vosk::CSmartPtr<vosk::CSprite>& GetMapBoatSprite();

}  // namespace pindle
