/*
 * Runs the level map screen in two layers. The outer map lives across visits and owns the resource
 * managers, the hints and a hover star counter, and on each load it makes a fresh inner
 * implementation. That one reads the map data, builds an island view and a sea view over one
 * camera manager, and is driven by Update and by mouse events. A rolling ball that arrives starts
 * either the change to the sea or the leaving of the map, which ends in one level callback. Star
 * counters are also held in shared slots, so a slot must be emptied before its counter is deleted.
 */
#include "pindle_full/cpindlelevelmap.h"

#include <new>
#include <utility>

#include "pindle_full/cballroller.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cislandselector.h"
#include "pindle_full/cmaphints.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cmousemovecamera.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cstarcounter.h"
#include "pindle_full/cstarmanager.h"
#include "pindle_full/cxmlresourcemanager.h"
#include "pindle_full/ipindlelevelcallback.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/clevelmapwidget.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/levelmapslots.h"
#include "vosk/gfx/sprite.h"
#include "vosk/input/mouse.h"
#include "vosk/ui/eventbase.h"
#include "vosk/utils/xml/xml_file.h"
#include "vosk/utils/xml/xml_serialize.h"

namespace pindle {

namespace {

// Slot 0 holds the counter of the current implementation, which stays visible, and slot 1 the
// outer map's own counter, which reacts to hovering. Build refreshes both through the slots.
const int kImplementationCounterSlot = 0;
const int kMapCounterSlot = 1;
// Time from the start of closing until the level callback may be called. The test is strictly
// greater: closing begun at 5000 does not leave at 6400 but does at 6401.
const unsigned int kLeaveAfterMs = 1400;
// Given alike to the camera move, the island's fade-out and the sea's appearance, so that the
// three run over the same time.
const unsigned int kSeaCameraMs = 1500;
const float kSeaEraseScale = 0.2925f;
const char* const kBackgroundFile = "data/gfx/ui/pindle_map_background.xml";
const char* const kIslandDataFile = "data/map/island_data.xml";
// These two targets stand where a level file name is otherwise expected. They lead to the sea view
// and must never reach the level callback.
const char* const kOpenSeaMap = "?open_seamap?";
const char* const kOpenSeaMapExit = "?open_seamap_exit?";

// The map data file's level graph (root "MapData", any root name read).
struct CMapDataFile
{
    void Serialize(vosk::CXmlFileSys& fs) { SerializeLevelGraph(fs, entries, connections, true); }
    std::vector<CLevelEntry> entries;
    std::vector<CLevelConnection> connections;
};

// The reference points into the level list singleton, so changes made through it are changes to
// the player's progress.
CStarManager& Stars() { return CPindleLevelList::GetSingleton()->GetStarManager(); }

bool IsSeaTarget(const std::string& target) { return target == kOpenSeaMap || target == kOpenSeaMapExit; }

}  // namespace

// The map ----------------------------------------------------------------------------------

CPindleLevelMap::CPindleLevelMap()
    : implementation(nullptr), starCounter(nullptr), levelCallback(nullptr), inputLevel(1)
{
    // From here collected stars arrive at OnCollected. A later map may take the listener over,
    // which is why the destructor clears it only when it is still this object.
    SetCollectableListener(this);
    if (CurrentGameplayOptions().showStarCounter)
        starCounter = new (std::nothrow) CStarCounter();
    // Set even when the counter is null, so that a pointer left by an earlier map does not stay in
    // the slot. Readers of the slots must expect null.
    SetMapStarCounter(kMapCounterSlot, starCounter);
    xmlResources.reset(new (std::nothrow) CXmlResourceManager());
    drawingResources.reset(new (std::nothrow) CPindleDrawingResourceManager());
    if (CurrentDebugOptions().mapEditing)
        vosk::ui::SetScreenSpace(false);
    mapHints = vosk::CSmartPtr<CMapHints>(new (std::nothrow) CMapHints());
    if (!mapHints.IsNull())
        mapHints->Load(kMapHintsFile);
}

CPindleLevelMap::~CPindleLevelMap()
{
    // The slots are emptied only while they hold this map's objects: another map may own
    // them by now.
    if (GetMapStarCounter(kMapCounterSlot) == starCounter)
        SetMapStarCounter(kMapCounterSlot, nullptr);
    // The counter belongs to the implementation, so the slot has to be emptied before the delete
    // below or it would keep a dangling pointer.
    if (implementation && GetMapStarCounter(kImplementationCounterSlot) == implementation->GetStarCounter())
        SetMapStarCounter(kImplementationCounterSlot, nullptr);
    GetMapBoatSprite() = vosk::CSmartPtr<vosk::CSprite>();
    // Must come before SaveDocuments and while xmlResources still exists: the implementation's
    // destructor stores the map colours there, and saving first would miss them.
    delete implementation;
    implementation = nullptr;
    SaveDocuments();
    if (GetCollectableListener() == this)
        SetCollectableListener(nullptr);
    delete starCounter;
    starCounter = nullptr;
}

void CPindleLevelMap::SaveDocuments()
{
    if (drawingResources)
        drawingResources->SaveModified();
    if (xmlResources)
        xmlResources->SaveModified();
}

void CPindleLevelMap::Load(bool afterFinishedLevel)
{
    // The new implementation is made before the old one is touched, so a failed allocation leaves
    // the running map as it was.
    CPindleLevelMapImpl* made = new (std::nothrow) CPindleLevelMapImpl(levelCallback, xmlResources.get(), drawingResources.get());
    if (!made)
        return;
    if (implementation && GetMapStarCounter(kImplementationCounterSlot) == implementation->GetStarCounter())
        SetMapStarCounter(kImplementationCounterSlot, nullptr);
    delete implementation;
    implementation = made;
    // Level, hints and input level have to be handed over before the implementation's Load,
    // because Build, called from there, uses all three.
    implementation->SetCurrentLevel(currentLevel);
    implementation->SetMapHints(mapHints);
    implementation->SetInputLevel(inputLevel);
    // The name serves one load. If none is set before the next, the implementation falls back to
    // kDefaultLevel.
    currentLevel.clear();
    implementation->Load(kMapDataFile, afterFinishedLevel);
    DumpCameraBounds(implementation->GetLevels());
}

void CPindleLevelMap::Update()
{
    // This call can end in the level callback, which may unload the map and so delete the
    // implementation. The owner must not destroy the map object itself from that callback, since
    // its members are still read below.
    if (implementation)
        implementation->Update();
    // Handled after the implementation, so a pop-up that is done still holds back the island view
    // in this frame and is removed for the next.
    if (CPopUpHandler* popUp = GetMapPopUpHandler()) {
        if (popUp->IsDone())
            DeleteMapPopUpHandler();
        else
            popUp->Update();
    }
    if (starCounter)
        starCounter->Update();
}

void CPindleLevelMap::Unload()
{
    if (implementation && GetMapStarCounter(kImplementationCounterSlot) == implementation->GetStarCounter())
        SetMapStarCounter(kImplementationCounterSlot, nullptr);
    delete implementation;
    implementation = nullptr;
    if (!mapHints.IsNull())
        mapHints->Clear();
    // The doodles and colours of this visit reach the disk now, not only when the map ends.
    SaveDocuments();
}

void CPindleLevelMap::SetInputEnabled(bool enabled)
{
    if (implementation)
        implementation->SetInputEnabled(enabled);
}

void CPindleLevelMap::SetInputLevel(unsigned int level)
{
    // Kept as well as passed on, so a level set while nothing is loaded still takes effect at the
    // next Load.
    inputLevel = level;
    if (implementation)
        implementation->SetInputLevel(level);
}

void CPindleLevelMap::OnMouseMove(int x, int y)
{
    if (!starCounter)
        return;
    // The counter's hover area is the top left corner up to and including x 199 and y 79: (199,
    // 79) shows it, (200, 10) and (10, 80) hide it.
    if (x > 199 || y > 79)
        starCounter->HideOnHover();
    else
        starCounter->ShowOnHover();
}

void CPindleLevelMap::ShowStarCounter()
{
    if (starCounter)
        starCounter->Show();
}

bool CPindleLevelMap::IsStarCounterBusy()
{
    return starCounter && (starCounter->IsAnimating() || starCounter->IsBusy());
}

void CPindleLevelMap::OnCollected(int id, float x, float y)
{
    // A star counts whether or not there is a counter to fly it into.
    CPindleLevelList* list = CPindleLevelList::GetSingleton();
    CStarManager& stars = list->GetStarManager();
    // With no played level, or with the playback level, there is no level to credit. The star is
    // then treated as already known: nothing is stored or saved, and only the old-star flight is
    // shown.
    const bool replay = playedLevel.empty() || playedLevel == kPlaybackLevel;
    const bool known = replay || stars.HasStar(playedLevel, id);
    // A new star is saved at once, before any animation. Collecting id 2 twice in a level stores,
    // saves and adds it the first time; the second time HasStar is true and only an old star flies
    // in.
    if (!known) {
        stars.SetStar(playedLevel, id);
        list->SavePlayerList();
    }
    if (!starCounter)
        return;
    if (known) {
        starCounter->FlyInOldStar(x, y);
    } else {
        starCounter->FlyInNewStar(x, y);
        starCounter->AddStar();
    }
    ShowStarCounter();
}

// The implementation -----------------------------------------------------------------------

CPindleLevelMap::CPindleLevelMapImpl::CPindleLevelMapImpl(IPindleLevelCallback* callback, CXmlResourceManager* xml,
                                                          CPindleDrawingResourceManager* drawings)
    : islandView(nullptr), seaView(nullptr), starCounter(nullptr), levelCallback(callback), mouseScreen(0, 0),
      mouseWorld(0, 0), drawing(false), erasing(false), xmlResources(xml), drawingResources(drawings), inputLevel(1)
{
    // Mouse events can arrive from here on, before Load has made any view, so the mouse handlers
    // must cope with null views. The destructor takes the listener off again.
    vosk::CMouse::GetSingleton()->AddMouseListener(this);
    tool.GetCanvas().SetCanvasDepth(CMapDrawingTool::kCanvasDepth);
    tool.GetCanvas().SetResultDepth(CMapDrawingTool::kStrokeDepth);
    ReadMapColors(xmlResources, colors);
    // Each push needs the matching pop in the destructor, also when two implementations overlap
    // for a moment during the outer Load.
    CMouseCursor::GetSingleton()->PushCursor(CMouseCursor::kDrawIcon);
    SetDrawingColor(colors.GetCurrentColor());
}

CPindleLevelMap::CPindleLevelMapImpl::~CPindleLevelMapImpl()
{
    CMouseCursor::GetSingleton()->PopCursor(CMouseCursor::kDrawIcon);
    vosk::CMouse::GetSingleton()->RemoveMouseListener(this);
    // Uses the outer map's resource manager, which therefore has to outlive this object.
    StoreMapColors(xmlResources, colors);
    // The edited map goes to a copy beside the data file, so map.xml would give map.xml_out and
    // the file that was loaded stays unchanged.
    if (CurrentDebugOptions().mapEditing)
        WriteMapDataCopy(mapDataFile + "_out", "MapData");
    // The outer map has already emptied the slot that pointed to this counter; whoever deletes an
    // implementation has to do that first.
    delete starCounter;
    starCounter = nullptr;
    // The sea view goes before the island view because its camera aim, set in Build, holds a plain
    // pointer to the island view's camera manager.
    delete seaView;
    seaView = nullptr;
    delete islandView;
    islandView = nullptr;
}

void CPindleLevelMap::CPindleLevelMapImpl::SetDrawingColor(const vosk::CColor<unsigned char>& color)
{
    // The canvas puts the colour into texel order itself.
    tool.SetColor(color);
    CMouseCursor::GetSingleton()->SetColor(color);
}

void CPindleLevelMap::CPindleLevelMapImpl::Load(const std::string& dataFile, bool afterFinishedLevel)
{
    if (currentLevel.empty())
        currentLevel = kDefaultLevel;
    mapDataFile = dataFile;
    CStarCounter* counter = new (std::nothrow) CStarCounter();
    // On a repeated load the old counter leaves its slot before it is deleted. A slot that holds
    // some other counter is simply overwritten below.
    if (GetMapStarCounter(kImplementationCounterSlot) == starCounter)
        SetMapStarCounter(kImplementationCounterSlot, nullptr);
    delete starCounter;
    starCounter = counter;
    SetMapStarCounter(kImplementationCounterSlot, starCounter);
    if (starCounter)
        starCounter->ShowPermanently();
    CMapDataFile data;
    vosk::LoadXmlFile(data, mapDataFile, "MapData");
    levels = std::move(data.entries);
    connections = std::move(data.connections);
    // Done before Build, so that the level list's counts per island already follow this map when
    // the views are made. Levels that are not in the list are passed over.
    RegisterLevelIslands();
    Build(levels, connections, afterFinishedLevel);
}

void CPindleLevelMap::CPindleLevelMapImpl::RegisterLevelIslands()
{
    CPindleLevelList* list = CPindleLevelList::GetSingleton();
    for (const CLevelEntry& entry : levels)
        list->SetLevelIslandId(entry.LevelFilename, entry.island_id);
}

// The index counts the island view's entries, not the levels member. Without a view or with an
// index out of range the result is (0, 0), which a caller cannot tell from a real position there.
CPindleLevelMap::CPindleLevelMapImpl::Vec2f CPindleLevelMap::CPindleLevelMapImpl::GetLevelPosition(int index) const
{
    if (!islandView)
        return Vec2f(0, 0);
    const std::vector<CLevelEntry>& entries = islandView->GetLevels();
    if (index < 0 || index >= int(entries.size()))
        return Vec2f(0, 0);
    return Vec2f(float(entries[index].GfxPosition.x), float(entries[index].GfxPosition.y));
}

// Makes both views anew for the current level, then decides what the player sees first: the
// island, or the sea when a finished level has opened a new island. Star totals and the input
// level are brought up to date last, when the objects they go to exist.
void CPindleLevelMap::CPindleLevelMapImpl::Build(const std::vector<CLevelEntry>& levelList,
                                                 const std::vector<CLevelConnection>& connectionList, bool afterFinishedLevel)
{
    const bool editing = CurrentDebugOptions().mapEditing;
    // The first entry with the current file name counts. If it is entry 3 on island 2, found is 3
    // and island 2. An unlisted level gives -1 and island 0: the views are still built, but there
    // is no ball and no camera set-up.
    int found = -1;
    for (std::size_t i = 0; i < levelList.size(); ++i) {
        if (levelList[i].LevelFilename == currentLevel) {
            found = int(i);
            break;
        }
    }
    const int island = found >= 0 ? levelList[found].island_id : 0;

    background = LoadSprite(kBackgroundFile);

    delete islandView;
    islandView = MakeLevelMapWidget();
    if (!islandView)
        return;
    islandView->SetResourceManagers(xmlResources, drawingResources);
    islandView->SetLevelCallback(levelCallback);
    // While editing, -1 replaces the island number, so the view is not tied to the current level's
    // island.
    islandView->SetIsland(editing ? -1 : island);
    islandView->ShowIslandDrawing(editing ? -1 : island);
    islandView->BuildLevelBoxes(levelList, connectionList);
    islandView->SetConnections(connectionList, currentLevel);

    delete seaView;
    seaView = new (std::nothrow) CIslandSelector();
    if (seaView) {
        seaView->SetResourceManagers(xmlResources, drawingResources);
        seaView->SetLevelEntries(levelList);
        seaView->LoadIslandData(kIslandDataFile, afterFinishedLevel);
        for (const CLevelEntry& entry : levelList) {
            if (entry.type == 1)
                seaView->SetLandingPoint(entry.island_id, Vec2f(float(entry.GfxPosition.x), float(entry.GfxPosition.y)));
        }
    }

    // Without a sea view this is false, and the map opens on the island as usual.
    const bool newIsland = seaView && seaView->HasNewlyOpenedIsland();
    if (found >= 0) {
        ball = vosk::CSmartPtr<CBallRoller>(new (std::nothrow) CBallRoller());
        if (!ball.IsNull()) {
            ball->SetMapData(levelList, connectionList, found);
            ball->SetLevel(found);
        }
        if (seaView)
            seaView->DrawRoutesFrom(island, false);
        // Left out when a new island has opened, because the sea map then takes the island view's
        // place at once.
        if (!newIsland && afterFinishedLevel)
            islandView->DoStarAnimation(Vec2f(float(levelList[found].GfxPosition.x), float(levelList[found].GfxPosition.y)));
        islandView->SetBall(ball);
        islandView->SetupCamera();
    }

    const vosk::CSmartPtr<CCameraManager>& cameras = islandView->GetCameraManager();
    if (editing && !cameras.IsNull())
        cameras->SetIsland(0, kSeaCameraMs);
    if (seaView) {
        if (cameras.IsNull()) {
            seaView->SetCameraAim(std::function<void(const Vec2f&)>());
        } else {
            CCameraManager* manager = cameras.Get();
            // The lambda keeps a plain pointer, not a counted reference, so it may only be called
            // while the island view's camera manager is alive.
            seaView->SetCameraAim([manager](const Vec2f& point) { manager->GetCamera().SetPosition(point); });
        }
    }

    if (newIsland && afterFinishedLevel) {
        ShowSeaMapForUnlockedIsland(island);
        Stars().SetLastShownStarCount(Stars().GetStarCount(true));
        islandView->SetLinesDelay(3500);
    }
    if (!mapHints.IsNull())
        mapHints->ShowHintFor(currentLevel, Stars().GetStarCount(true));
    // Bonus stars are settled before the counters are refreshed, so that they show the new total,
    // and the result tells each counter in a slot whether to burst.
    const bool burst = Stars().UpdateBonusStars();
    for (int slot = 0; slot < kMapStarCounterSlots; ++slot) {
        if (CStarCounter* counter = GetMapStarCounter(slot))
            counter->UpdateStarCount(burst);
    }
    // The views are new and know nothing of a level set earlier, so the kept one is applied again.
    SetInputLevel(inputLevel);
}

// Makes the same change to the sea as a click on the boat does in Update, but with a duration of
// 1, so the map practically opens on the sea.
void CPindleLevelMap::CPindleLevelMapImpl::ShowSeaMapForUnlockedIsland(int island)
{
    if (!islandView)
        return;
    islandView->StartClosing(false);
    if (islandView->GetCameraManager().IsNull())
        return;
    islandView->GetCameraManager()->SetIsland(0, 1);
    // Without a mouse controller the leave test in Update stays false, so the closing started
    // above does not end in a level callback.
    islandView->DeleteMouseController();
    islandView->FadeOut(1);
    if (seaView) {
        seaView->Show(1);
        seaView->SetPendingIsland(island);
    }
}

void CPindleLevelMap::CPindleLevelMapImpl::SetInputLevel(unsigned int level)
{
    inputLevel = level;
    if (islandView && islandView->GetMouseController())
        islandView->GetMouseController()->SetInputLevel(level);
    if (seaView)
        seaView->SetInputLevel(level);
}

void CPindleLevelMap::CPindleLevelMapImpl::Update()
{
    if (!mapHints.IsNull())
        mapHints->Update();
    if (starCounter)
        starCounter->Update();
    if (seaView) {
        seaView->Update();
        // -1 means that no island has been chosen. The choice is read and then reset, so that it
        // is handled once.
        if (seaView->GetChosenIsland() != -1) {
            bool placeBall = true;
            // The choice came from a running unlock, not from a click: the sea's mouse input is
            // turned on again, and the ball is not placed on the island entered.
            if (seaView->IsUnlockRunning()) {
                seaView->SetMouseEnabled(true);
                seaView->ClearUnlockRunning();
                placeBall = false;
            }
            const int chosen = seaView->GetChosenIsland();
            seaView->ResetChosenIsland();
            if (islandView) {
                islandView->EnterIsland(chosen, placeBall);
                islandView->FadeIn();
                // Going to sea deleted the mouse controller, so the controller present after
                // EnterIsland needs the kept input level.
                SetInputLevel(inputLevel);
            }
            seaView->Hide();
            if (!mapHints.IsNull())
                mapHints->OnEvent(kMapEventSelectIsland);
        }
    }
    if (!islandView)
        return;
    islandView->SetPopUpOver(GetMapPopUpHandler() != nullptr);
    // An open pop-up stops the island view, but the ball below keeps moving.
    if (!GetMapPopUpHandler())
        islandView->Update();
    if (!ball.IsNull()) {
        ball->Update();
        // The IsClosing test makes an arrival start the leaving once, even if it stays pending
        // over several frames. While editing, an arrival leads nowhere.
        if (ball->HasPendingArrival() && !islandView->IsClosing() && !CurrentDebugOptions().mapEditing) {
            const std::string target = islandView->GetTarget();
            if (IsSeaTarget(target)) {
                islandView->StartClosing(false);
                if (!islandView->GetCameraManager().IsNull()) {
                    islandView->GetCameraManager()->SetIsland(0, kSeaCameraMs);
                    islandView->DeleteMouseController();
                    islandView->FadeOut(kSeaCameraMs);
                    if (seaView) {
                        seaView->Show(kSeaCameraMs);
                        seaView->DrawRoutesFrom(islandView->GetIslandFilter(), target == kOpenSeaMapExit);
                        // The boat takes the ball's position before the ball is hidden, so the
                        // journey goes on from the same spot.
                        seaView->PlaceBoat(ball->GetPosition());
                        ball->Hide();
                    }
                }
                if (!mapHints.IsNull())
                    mapHints->OnEvent(kMapEventClickOnBoat);
            } else {
                // A level target only starts the closing here; the callback follows further down
                // once kLeaveAfterMs has passed.
                islandView->StartClosing(true);
            }
        }
    }
    if (islandView->IsClosing() && islandView->GetTime() - islandView->GetClosingStart() > kLeaveAfterMs &&
        levelCallback && islandView->GetMouseController()) {
        const std::string target = islandView->GetTarget();
        if (IsSeaTarget(target)) {
            // Reached for example when there was no camera manager, so the arrival above kept the
            // controller. Deleting it makes the outer test false from the next frame on.
            islandView->DeleteMouseController();
        } else {
            // The callback may delete this object, so it is copied to a local, and target is a
            // copy too. Clearing both stored pointers first also means that a level is reported at
            // most once.
            IPindleLevelCallback* callback = levelCallback;
            levelCallback = nullptr;
            islandView->SetLevelCallback(nullptr);
            if (islandView->IsPlaySolution())
                callback->OnSolutionSelected(target, islandView->GetSolutionLevelFile());
            else
                callback->OnLevelSelected(target);
            // The owner may have unloaded the map: nothing of it is touched any more.
        }
    }
}

CLevelMapWidget* CPindleLevelMap::CPindleLevelMapImpl::IslandTarget() const
{
    return islandView && !islandView->IsFadedOut() ? islandView : nullptr;
}

// The sea counts only when the island does not, so a doodle has at most one target even while one
// view fades into the other.
CIslandSelector* CPindleLevelMap::CPindleLevelMapImpl::SeaTarget() const
{
    return !IslandTarget() && seaView && !seaView->IsHidden() ? seaView : nullptr;
}

void CPindleLevelMap::CPindleLevelMapImpl::SetTargetInput(bool enabled)
{
    if (CLevelMapWidget* view = IslandTarget()) {
        if (view->GetMouseController())
            view->GetMouseController()->SetEnabled(enabled);
        if (!view->GetCameraManager().IsNull())
            view->GetCameraManager()->SetEnabled(enabled);
    } else if (CIslandSelector* sea = SeaTarget()) {
        sea->SetMouseEnabled(enabled);
        // The sea view has no camera manager of its own here; the island view's is switched even
        // when the sea is the target.
        if (islandView && !islandView->GetCameraManager().IsNull())
            islandView->GetCameraManager()->SetEnabled(enabled);
    }
}

void CPindleLevelMap::CPindleLevelMapImpl::OnMouseMove(int x, int y)
{
    mouseScreen = Vec2i(x, y);
    // Kept because button events carry no position: a press or an erase start uses the point of
    // the last move.
    mouseWorld = CCamera::GetSingleton()->ScreenToWorld(mouseScreen);
    if (drawing)
        tool.ContinueStroke(mouseScreen, mouseWorld);
    if (erasing && tool.IsEnabled() && tool.IsErasing())
        tool.ContinueErase(mouseWorld);
}

void CPindleLevelMap::CPindleLevelMapImpl::OnMouseButtonDown(int button)
{
    if (button == 1 || button == 4) {
        // One stroke or erase at a time: pressing the other button in the middle of one is
        // ignored.
        if (drawing || erasing || !tool.IsEnabled())
            return;
        bool allowed = false;
        if (islandView && !islandView->IsFadedOut()) {
            // Refreshes the hovered box for the current point, so a press on a level box is left
            // to that box and does not start a drawing.
            islandView->GetBoxManager().OnMouseMove(mouseWorld);
            allowed = !islandView->GetBoxManager().GetHovered() && !GetMapPopUpHandler();
        }
        if (seaView && !seaView->IsHidden() && seaView->MayDrawAt(mouseWorld))
            allowed = true;
        if (!allowed)
            return;
        CLevelMapWidget* island = IslandTarget();
        CIslandSelector* sea = SeaTarget();
        if (!island && !sea)
            return;
        // View and camera input rest until the button is released, so the drag serves the drawing
        // alone. OnMouseButtonUp must turn them on again.
        SetTargetInput(false);
        if (button == 1) {
            drawing = true;
            tool.BeginStroke(mouseScreen, mouseWorld);
        } else {
            erasing = true;
            if (island)
                tool.SetEraseTarget(island->GetDecorations(), island->GetIslandDrawingData(), 1.0f);
            else
                tool.SetEraseTarget(sea->GetSeaSprites(), sea->GetSeaDrawingData(), kSeaEraseScale);
            // Needs the target set just above, since that decides which sprites and drawing data
            // are erased from and at which scale.
            tool.BeginErase(mouseWorld);
        }
        return;
    }
    // Only buttons other than 1 and 4 get here. The colour is applied only if StepMapColor reports
    // that this button changed it.
    CColorCollection::Color color;
    if (StepMapColor(colors, button, color))
        SetDrawingColor(color);
}

void CPindleLevelMap::CPindleLevelMapImpl::OnMouseButtonUp(int button)
{
    // The flag makes sure that a release ends only a stroke that really began; a press that was
    // refused leaves nothing to finish.
    if (button == 1 && drawing) {
        drawing = false;
        CSpriteHandle sprite;
        std::unique_ptr<CPindleDrawingData> doodle = tool.TakeDoodle(sprite);
        // A stroke can yield no sprite or no data, and then nothing is added. Otherwise release
        // gives the data to the view; if neither view is a target, the unique_ptr frees it.
        if (!sprite.IsNull() && doodle) {
            if (CLevelMapWidget* island = IslandTarget())
                island->AddDoodle(sprite, doodle.release());
            else if (CIslandSelector* sea = SeaTarget())
                sea->AddDoodle(sprite, doodle.release());
        }
        // Runs even when no doodle came out, or the view would stay without input.
        SetTargetInput(true);
    } else if (button == 4 && erasing) {
        erasing = false;
        tool.EndErase();
        // Erasing makes no new doodle, so the view gets an empty handle and no data; AddDoodle has
        // to accept both.
        if (CLevelMapWidget* island = IslandTarget())
            island->AddDoodle(CSpriteHandle(), nullptr);
        else if (CIslandSelector* sea = SeaTarget())
            sea->AddDoodle(CSpriteHandle(), nullptr);
        SetTargetInput(true);
    }
}

}  // namespace pindle
