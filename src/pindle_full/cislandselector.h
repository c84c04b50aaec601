#pragma once
// pindle::CIslandSelector: the sea view of the world map. Every island of
// "data/map/island_data.xml" is a button (a cheap widget) over the drawn sea; an island the
// player's stars do not open yet carries a star lock with the number of stars it needs, an
// open one its name and its count of stars won out of stars possible. The routes from the
// current island are drawn stroke by stroke, and a boat sails along them to the island the
// player picks.
//
// Map pictures are drawn small and stretched: pictures, locks, names, the sea drawing and the
// routes are stretched by kMapStretch (1 / 0.2925), positions read from the island records
// (LockPosition, TextPosition) are multiplied by it, and the small texts are scaled by
// kMapTextScale. An island picture's sprite file places the picture in the map's world.
//
// An open island's count: the stars won on its levels out of the stars its levels hold, both
// from the level entries of the map that the owner hands over (SetLevelEntries: each entry's
// StarAmount is the number of stars its level holds; a star is won when the level list's star
// manager has it), so an island whose every star is won reads "n / n".
//
// The owner (the level map) makes the selector hidden, hands it the two resource managers and
// the map's level entries, calls LoadIslandData, fills the landing points, and then runs
// Update every frame. Show and
// Hide fade the view in and out; the player's choice, made by a click or by the end of a boat
// trip, appears as GetChosenIsland (-1 while none), which the owner reads and resets. A
// newly won island plays its unlock animation (the open lock grows, rises and fades after a
// short hold) while the mouse is off; IsUnlockRunning tells the owner to switch it on again.
//
// Animations and boat steering advance in 16 ms steps on the selector's own timer (on the
// global application timer). A click on an island that needs more stars opens the message
// pop-up through one console line whose arguments are quoted; nothing else changes. Missing
// island, route or drawing files leave the lists empty: no buttons, no routes, no boat path.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pindle_full/csimpleupdatable.h"
#include "pindle_full/cstrokecanvas.h"
#include "pindle_full/maprecords.h"
#include "pindle_full/ui/ccheapwidget.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/signalslot/signal.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

class CCheapMouseController;
class CPindleDrawingData;
class CPindleDrawingDataCollection;
class CPindleDrawingResourceManager;
class CXmlResourceManager;

// The stretch of the map's small pictures, its inverse, and the scale of small texts.
const float kMapStretch = 3.4188035f;
const float kMapShrink = 0.2925f;
const float kMapTextScale = 2.5641026f;

// The boat a level box hands over to the sea view (empty when none); the level map releases
// it when it ends.
CSpriteHandle& MapBoatSprite();

// Loads the sprite, resizes it to scale times its image size, puts its top-left corner at
// the position and sets its depth; empty when the file gives no sprite.
CSpriteHandle LoadScaledSprite(const std::string& file, float scale, const vosk::math::CVector2<float>& position, int z);

// The message of a click on an island that needs `need` stars while the player has `stars`.
std::string NeedMoreStarsMessage(int stars, int need);
// The console line that opens that message: "Game::OpenPopUp(" and the four quoted
// arguments "popup_messagebox", the message, "" and "Needs more stars".
std::string NeedMoreStarsLine(int stars, int need);

class CIslandSelector : public vosk::CSignalReceiver
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    // One of the two route drawings: the routes to the other islands, and the lead-out.
    struct CRouteDrawing
    {
        vosk::CSmartPtr<CPindleDrawingDataCollection> drawing;
        CSpriteHandle sprite;
        std::uint32_t startTime = 0;
        // The small copy the sprite is painted from; it lives as long as the sprite.
        std::unique_ptr<CPindleDrawingDataCollection> painted;
    };

    CIslandSelector();
    ~CIslandSelector() override;
    CIslandSelector(const CIslandSelector&) = delete;
    CIslandSelector& operator=(const CIslandSelector&) = delete;

    // Not owned; they outlive the selector.
    void SetResourceManagers(CXmlResourceManager* xml, CPindleDrawingResourceManager* drawings);
    // Points the map camera at a map point (the level map hands in its camera manager's
    // camera); used when a newly opened island is shown. Empty: no camera.
    void SetCameraAim(const std::function<void(const Vec2f&)>& aim) { cameraAim = aim; }
    // The most desktop children with which the island buttons still take clicks (1 unless
    // the owner's screen keeps a child of its own open).
    void SetInputLevel(unsigned int level);

    // Reads the island records (root "IslandData") and builds the islands.
    void LoadIslandData(const std::string& file, bool showNewIsland);
    void Serialize(vosk::CXmlFileSys& fs);
    void BuildIslands(bool showNewIsland);
    void BuildSeaDrawing();
    void DrawRoutesFrom(int island, bool withExitRoute);
    void PlaceBoat(const Vec2f& point);
    void PlayUnlockAnimation(const CSpriteHandle& lock, const Vec2f& point);
    void FadeSprite(const CSpriteHandle& sprite, bool fadeOut, unsigned int ms);
    void Hide();
    void Show(unsigned int ms);
    void Update();
    void OnIslandButton(int index);
    void ConnectIslandButtons();
    // A doodle of the player on the sea: the drawing (owned from now on) joins the sea
    // drawing, the sprite the sea sprites; the sea drawing document is marked changed in any
    // case (an erase passes neither).
    void AddDoodle(const CSpriteHandle& sprite, CPindleDrawingData* drawing);
    bool HasNewlyOpenedIsland() const;

    // For the map's pen: whether a press at the world point may start a stroke on the sea
    // (the point goes to the island buttons first: never over a button, and only with the
    // gameplay option "mapCanWeDrawOnZoomOut"); and the buttons' mouse off while a stroke
    // is drawn or erased (the hovered button loses its hover), on again afterwards.
    bool MayDrawAt(const Vec2f& world);
    void SetMouseEnabled(bool enabled);

    // Route planning (the boat path from the current island to the island).
    std::vector<Vec2f> GetBoatPath(int fromIsland, int toIsland) const;
    void PlanBoatRoute(int island);

    // What the owner reads and sets.
    bool IsHidden() const { return hidden; }
    int GetChosenIsland() const { return chosenIsland; }
    void ResetChosenIsland() { chosenIsland = -1; }
    bool IsUnlockRunning() const { return unlockRunning; }
    void ClearUnlockRunning() { unlockRunning = false; }
    void SetPendingIsland(int island) { pendingIsland = island; }
    int GetPendingIsland() const { return pendingIsland; }
    void SetLandingPoint(int island, const Vec2f& point) { landingPoints[island] = point; }
    // The map's level entries, for the islands' counts of stars (read by BuildIslands).
    void SetLevelEntries(const std::vector<CLevelEntry>& entries) { levelEntries = entries; }
    // The stars won on the island's levels and the stars they hold.
    std::pair<int, int> CountIslandStars(int island) const;
    void ClearLandingPoints() { landingPoints.clear(); }

    const std::vector<CIslandEntry>& GetIslands() const { return islands; }
    const std::vector<CSpriteHandle>& GetSeaSprites() const { return seaSprites; }
    const std::vector<CSpriteHandle>& GetIslandSprites() const { return islandSprites; }
    const std::vector<CSpriteHandle>& GetNewIslandTexts() const { return newIslandTexts; }
    CPindleDrawingDataCollection* GetSeaDrawingData() const { return seaDrawing; }
    const CSpriteHandle& GetBoat() const { return boat; }
    const Vec2f& GetBoatPosition() const { return boatPosition; }
    const Vec2f& GetPathCursor() const { return pathCursor; }
    const std::vector<Vec2f>& GetBoatPathPoints() const { return boatPath; }
    std::size_t GetPathIndex() const { return pathIndex; }
    int GetDestinationIsland() const { return destinationIsland; }
    int GetRoutesIsland() const { return routesIsland; }
    const CRouteDrawing& GetRouteDrawing(int slot) const { return routes[slot == 0 ? 0 : 1]; }
    const CSeaRoutesHandler& GetSeaRoutes() const { return seaRoutes; }
    CCheapWidgetManager& GetIslandButtons() { return islandButtons; }
    CCheapMouseController* GetMouseController() const { return mouseController.get(); }
    CSimpleUpdatableList& GetAnimations() { return animations; }
    int GetHoldTime() const { return holdTime; }
    std::uint32_t GetTime() const { return timer.GetTime(); }

private:
    // The mouse controller goes at the end of the frame: it may be mid-update when a click
    // hides the view.
    void DropMouseController();
    void MakeMouseController();
    void DropBoat();
    void ChooseIsland(int island);
    void StepBoat();
    void DrawPendingRoutes();
    static int StarCount();
    static int LastShownStarCount();

    bool hidden;
    std::vector<CIslandEntry> islands;
    std::vector<CSpriteHandle> seaSprites;
    std::vector<CSpriteHandle> islandSprites;
    std::vector<CSpriteHandle> newIslandTexts;
    int chosenIsland;
    int pendingIsland;
    CPindleDrawingDataCollection* seaDrawing;  // not owned: the document's, or ownSeaDrawing
    std::unique_ptr<CPindleDrawingDataCollection> ownSeaDrawing;
    bool unlockRunning;
    CSpriteHandle boat;
    Vec2f pathCursor;
    Vec2f boatVelocity;
    Vec2f boatPosition;
    std::vector<Vec2f> boatPath;
    std::size_t pathIndex;
    int destinationIsland;
    int routesIsland;
    bool newIslandHold;
    std::map<int, Vec2f> landingPoints;
    std::vector<CLevelEntry> levelEntries;
    std::unique_ptr<Vec2f> finalPoint;
    CRouteDrawing routes[2];
    CSeaRoutesHandler seaRoutes;
    vosk::CTimer timer;
    std::uint32_t lastTick;
    CCheapWidgetManager islandButtons;
    std::unique_ptr<CCheapMouseController> mouseController;
    std::unique_ptr<CCheapMouseController> retiredController;
    std::function<void(const Vec2f&)> cameraAim;
    CSimpleUpdatableList animations;
    int holdTime;
    unsigned int inputLevel;
    CXmlResourceManager* xmlResources;
    CPindleDrawingResourceManager* drawingResources;
};

}  // namespace pindle
