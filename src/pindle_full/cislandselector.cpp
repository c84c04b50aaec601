/*
 * Builds the sea map from the island entries, with a picture, a button, a lock or texts for an
 * island, and turns a click into a chosen island. LoadIslandData fills the entries and
 * BuildIslands makes sprites and buttons from them; Show and Hide then fade the lists of sprites
 * those steps filled. DrawRoutesFrom sets the island that trips start from, so it has to run
 * before a click plans a boat path. Update drives everything that takes time: animations, boat,
 * mouse, route drawing and, at the end of a trip, the choice. Resource managers have to be set
 * before loading, or the files are read directly.
 */
#include "pindle_full/cislandselector.h"
#include "pindle_full/ui/levelmapslots.h"

#include <cmath>
#include <string>
#include <utility>

#include "pindle_full/cnumericfilter.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/csimpleanimations.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/cxmlresourcemanager.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/levelthumbnails.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritecollection.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/console.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml_file.h"
#include "vosk/utils/xml/xml_serialize.h"

namespace pindle {

namespace {

typedef CIslandSelector::Vec2f Vec2f;

const char* const kSeaDrawingFile = "data/map/sea_drawing.xml";
const char* const kSeaRoutesFile = "data/map/sea_routes.xml";
const char* const kLockFile = "data/gfx/ui/map_star_lock.xml";
const char* const kOpenLockFile = "data/gfx/ui/map_star_lock_open.xml";
const char* const kStarAmountFile = "data/gfx/ui/map_icon_text.xml";
const char* const kCountFile = "data/gfx/ui/island_x_of_x_text.xml";
const char* const kBoatFile = "data/gfx/ui/map_select_seastuff.xml";

const std::uint32_t kStepMs = 16;
const std::uint32_t kRouteDelayMs = 50;
// Counted from the same moment as kRouteDelayMs, so the routes to other islands start 2000 ms
// after the exit route.
const std::uint32_t kRoutesAfterExitMs = 2050;
const std::uint32_t kPendingChoiceMs = 1850;
const unsigned int kHideMs = 1500;
const unsigned int kBoatHideMs = 750;
const unsigned int kUnlockMs = 1500;
const int kUnlockHoldMs = 250;
// Map units per step: the path cursor runs up to 20 along the path, while the boat gains at most 2
// of speed per step and tops out at 18, so on a long path it trails the cursor and rounds off
// corners.
const float kPathBudget = 20.0f;
const float kBoatPull = 2.0f;
const float kBoatTopSpeed = 18.0f;
const int kMapDepth = 58;
const int kIslandDepth = 59;
const int kBoatDepth = 57;
// The lock is centred on its anchor: half the stretch of its stored image size.
const float kLockCentring = 1.7094017f;
// The star amount's top-left corner from the lock's anchor ((27, 21) stretched).
const Vec2f kStarAmountOffset(92.30769f, 71.794876f);

// Gives a null handle when there is no factory or no sprite; callers test the handle before use.
CSpriteHandle LoadMapSprite(const std::string& file)
{
    vosk::CSpriteFactory* factory = vosk::CSpriteFactory::GetSingleton();
    return CSpriteHandle(factory ? factory->LoadSprite(file) : nullptr);
}

// Width and height as shown (the stored size times the sprite's scale).
Vec2f ShownSize(const vosk::CSprite& sprite)
{
    const vosk::CRect<int> r = sprite.GetRect();
    return Vec2f(float(r.w) * sprite.GetScaleX(), float(r.h) * sprite.GetScaleY());
}

// The factor applies to the stored size, and the result is cut to whole pixels: 101 x 1.5 gives
// 151.
void ResizeBy(vosk::CSprite& sprite, float factor)
{
    const vosk::CRect<int> r = sprite.GetRect();
    sprite.Resize(int(float(r.w) * factor), int(float(r.h) * factor));
}

Vec2f TopLeft(const vosk::CSprite& sprite) { return Vec2f(float(sprite.GetX()), float(sprite.GetY())); }

// Rounds down and not towards zero, so sprites left of or above the origin shift the same way as
// the others: -0.5 becomes -1, where a plain cast would give 0.
void MoveTopLeft(vosk::CSprite& sprite, const Vec2f& point)
{
    sprite.SetPosition(int(std::floor(point.x)), int(std::floor(point.y)));
}

// Keeps the direction and caps the length: (30, 40) has length 50, so with a limit of 20 it
// becomes (12, 16). A shorter vector, the zero vector included, comes back unchanged.
Vec2f Shortened(const Vec2f& v, float most)
{
    const float length = v.Length();
    if (length > most && length > 0.0f)
        return v * (most / length);
    return v;
}

// Draws the drawing at 0.2925 of its size about its top-left corner and stretches the
// sprite back. With `keepScaled` the drawing stays small (a progressive drawer paints from it).
CSpriteHandle DrawShrunk(CPindleDrawingData* drawing, int depth, bool keepScaled)
{
    if (!drawing || drawing->IsEmpty())
        return CSpriteHandle();
    // Type 2 is a collection. Its pending move is applied first, so that the bounds and the pivot
    // taken from them below are those of the moved drawing.
    if (drawing->GetType() == 2)
        static_cast<CPindleDrawingDataCollection*>(drawing)->ApplyMoveBy();
    drawing->UpdateBounds();
    const Vec2f pivot = drawing->GetTopLeft();
    drawing->Scale(Vec2f(kMapShrink, kMapShrink), pivot);
    CSpriteHandle sprite = CreateDrawing(drawing, 0, 1.0f);
    // Scaling back about the same pivot restores size and place. This matters when the caller
    // passes a shared drawing, such as the sea document, which would otherwise shrink further with
    // each build.
    if (!keepScaled)
        drawing->Scale(Vec2f(kMapStretch, kMapStretch), pivot);
    drawing->UpdateBounds();
    if (sprite.Get()) {
        ResizeBy(*sprite, kMapStretch);
        sprite->SetZ(depth);
    }
    return sprite;
}

// Map editing with mapCreateIslandPng: the island's painted picture becomes its button file
// "data/gfx/ui/map_island_button_<id>.png", and a sprite description naming it is written
// beside the island's sprite file, as "<ImageFile>_out" (root "Sprite").
void SaveIslandPicture(const CSpriteHandle& picture, const CIslandEntry& island)
{
    const std::string png = "data/gfx/ui/map_island_button_" + std::to_string(island.island_id) + ".png";
    // Stops when the picture could not be saved, so no description is written that names a missing
    // picture.
    if (!SaveSpritePicture(picture, png))
        return;
    vosk::CXmlNode* root = vosk::XmlConvertFrom<vosk::CSprite>(*picture.Get(), "Sprite");
    if (!root)
        return;
    vosk::CXmlNode* image = nullptr;
    for (int i = 0; i < root->GetChildCount() && !image; ++i)
        if (root->GetChild(unsigned(i))->GetName() == "ImageFilename")
            image = root->GetChild(unsigned(i));
    // A description without an image entry gets one, so the written file names the new picture in
    // both cases.
    if (!image) {
        image = vosk::CXmlNode::CreateNewNode();
        if (image) {
            image->SetName("ImageFilename");
            root->AddChild(image);
        }
    }
    if (image)
        image->SetContent(png);
    vosk::XmlWriteFile(root, island.ImageFile + "_out");
    vosk::CXmlNode::FreeNode(root);
}

}  // namespace

// The slot through which a boat sprite is handed to this map; PlaceBoat empties it when it takes
// the sprite.
CSpriteHandle& MapBoatSprite()
{
    return GetMapBoatSprite();
}

CSpriteHandle LoadScaledSprite(const std::string& file, float scale, const Vec2f& position, int z)
{
    CSpriteHandle sprite = LoadMapSprite(file);
    if (sprite.Get()) {
        ResizeBy(*sprite, scale);
        MoveTopLeft(*sprite, position);
        sprite->SetZ(z);
    }
    return sprite;
}

std::string NeedMoreStarsMessage(int stars, int need)
{
    // The longer hint needs both numbers above 70: 75 stars for an island of 80 gets it, 60 stars
    // for the same island gets the plain text. Whether the stars really fall short is for the
    // caller to test.
    if (stars > 70 && need > 70)
        return "You need " + std::to_string(need) +
               " stars to enter this island. To get an extra star from a level you have to find 3 solutions to it.";
    return "Sorry, you have to collect " + std::to_string(need) + " stars before you can enter this island.";
}

std::string NeedMoreStarsLine(int stars, int need)
{
    std::string line = "Game::OpenPopUp(";
    const std::string args[4] = {"popup_messagebox", NeedMoreStarsMessage(stars, need), "", "Needs more stars"};
    for (int i = 0; i < 4; ++i) {
        const std::string quoted = vosk::QuoteConsoleArgument(args[i]);
        // One argument that cannot be quoted drops the whole line, since a line with a gap would
        // shift the later arguments. OnIslandButton runs nothing when it gets an empty line.
        if (quoted.empty())
            return std::string();
        line += (i ? ", " : "") + quoted;
    }
    return line + ")";
}

// For the island fields, -1 means none. The map starts hidden, so sprites built before the first
// Show get alpha 0 and that Show has something to fade in.
CIslandSelector::CIslandSelector()
    : hidden(true), chosenIsland(-1), pendingIsland(-1), seaDrawing(nullptr), unlockRunning(false),
      pathCursor(0.0f, 0.0f), boatVelocity(0.0f, 0.0f), boatPosition(0.0f, 0.0f), pathIndex(0), destinationIsland(-1),
      routesIsland(-1), newIslandHold(false), timer(vosk::CGlobalAppTimer::GetSingleton()), lastTick(0), holdTime(0),
      inputLevel(1), xmlResources(nullptr), drawingResources(nullptr)
{
}

CIslandSelector::~CIslandSelector()
{
    // Animations hold sprites and the controllers point at the island buttons, so both go before
    // what they use. In the same way each route loses its sprite before the small copy that a
    // progressive drawer may still be painting from.
    animations.Clear();
    cameraAim = nullptr;
    mouseController.reset();
    retiredController.reset();
    islandButtons.DeleteWidgets();
    seaRoutes.Clear();
    for (CRouteDrawing& route : routes) {
        route.sprite = CSpriteHandle();
        route.painted.reset();
        route.drawing = vosk::CSmartPtr<CPindleDrawingDataCollection>();
    }
    finalPoint.reset();
    landingPoints.clear();
    boatPath.clear();
    boat = CSpriteHandle();
    seaSprites.clear();
    islandSprites.clear();
    newIslandTexts.clear();
}

// Both pointers are borrowed and may be null. Without the drawing manager, doodles stay in a
// drawing owned here and reach no document.
void CIslandSelector::SetResourceManagers(CXmlResourceManager* xml, CPindleDrawingResourceManager* drawings)
{
    xmlResources = xml;
    drawingResources = drawings;
}

void CIslandSelector::SetInputLevel(unsigned int level)
{
    // Kept even when there is no controller, because Show makes a new one and gives it this level.
    inputLevel = level;
    if (mouseController)
        mouseController->SetInputLevel(level);
}

int CIslandSelector::StarCount()
{
    // Without a level list the count is 0, which leaves every island that needs at least one star
    // locked.
    CPindleLevelList* list = CPindleLevelList::GetSingleton();
    return list ? list->GetStarManager().GetStarCount(true) : 0;
}

int CIslandSelector::LastShownStarCount()
{
    CPindleLevelList* list = CPindleLevelList::GetSingleton();
    return list ? list->GetStarManager().GetLastShownStarCount() : 0;
}

void CIslandSelector::Serialize(vosk::CXmlFileSys& fs) { SerializeIslandEntries(fs, islands); }

void CIslandSelector::LoadIslandData(const std::string& file, bool showNewIsland)
{
    if (xmlResources)
        xmlResources->ReadResourceInto(*this, file, "IslandData");
    else
        vosk::LoadXmlFile(*this, file, "IslandData");
    BuildIslands(showNewIsland);
}

void CIslandSelector::BuildSeaDrawing()
{
    // Falls back to the drawing owned here, which may be null, and prefers the document's drawing
    // when the manager has one. seaDrawing is only a borrowed pointer in both cases.
    seaDrawing = ownSeaDrawing.get();
    if (drawingResources)
        if (CPindleDrawingResourceManager::CDrawingResource* document = drawingResources->GetDrawing(kSeaDrawingFile, true))
            if (document->drawing.Get())
                seaDrawing = document->drawing.Get();
    CSpriteHandle sprite = DrawShrunk(seaDrawing, kIslandDepth, false);
    if (sprite.Get()) {
        if (hidden)
            sprite->SetAlpha(0);
        seaSprites.push_back(sprite);
    }
}

void CIslandSelector::BuildIslands(bool showNewIsland)
{
    // Starts from nothing, so it can be called again after the entries change. The boat goes too,
    // which means PlaceBoat has to be called after this, not before.
    islandButtons.DeleteWidgets();
    islandSprites.clear();
    newIslandTexts.clear();
    seaSprites.clear();
    boatPath.clear();
    boatVelocity = Vec2f(0.0f, 0.0f);
    pathIndex = 0;
    boat = CSpriteHandle();
    // Remembered for the next Show, which then leaves the texts of newly opened islands invisible
    // once.
    newIslandHold = showNewIsland;
    BuildSeaDrawing();

    const int stars = StarCount();
    const int last = LastShownStarCount();
    const COptionsDebug& debug = CurrentDebugOptions();

    for (std::size_t index = 0; index < islands.size(); ++index) {
        const CIslandEntry& island = islands[index];

        // a. The island's picture, stretched.
        CSpriteHandle picture;
        if (debug.mapEditing || debug.mapCreateIslandPng) {
            CPindleDrawingResourceManager::CDrawingResource* document =
                drawingResources ? drawingResources->GetDrawing(GetIslandDrawingFileName(island.island_id), true) : nullptr;
            if (document && document->drawing.Get()) {
                // Works on a copy, since removing the erasable parts and jittering the lines would
                // otherwise change the document that the manager hands out.
                std::unique_ptr<CPindleDrawingData> copy(CloneDrawingData(document->drawing.Get()));
                if (copy && !copy->IsEmpty()) {
                    if (copy->GetType() == 2)
                        RemoveErasableDrawings(static_cast<CPindleDrawingDataCollection*>(copy.get()));
                    JitterDrawingData(copy.get(), 1.5f);
                    picture = DrawShrunk(copy.get(), kIslandDepth, false);
                    if (debug.mapEditing && debug.mapCreateIslandPng && picture.Get())
                        SaveIslandPicture(picture, island);
                }
            }
            if (picture.IsNull()) {
                picture = LoadMapSprite(island.ImageFile);
                if (picture.Get())
                    picture->SetPosition(island.GfxPosition.x, island.GfxPosition.y);
            }
        } else {
            picture = LoadMapSprite(island.ImageFile);
            if (picture.Get())
                ResizeBy(*picture, kMapStretch);
        }
        if (picture.IsNull() || picture->IsEmpty() || picture->GetRect().w <= 0 || picture->GetRect().h <= 0)
            continue;  // no picture, no button

        // b. The button's picture.
        vosk::CSpriteCollection* collection = new vosk::CSpriteCollection;
        // The handle owns the collection from here on; the raw pointer stays in use for adding
        // sprites.
        CSpriteHandle button(collection);
        // The entry's lock and text positions are offsets from this corner in unstretched units,
        // hence the factor kMapStretch wherever they are added.
        const Vec2f corner = TopLeft(*picture);

        // c. Locked or newly opened.
        const bool locked = stars < island.star_amount;
        // Newly opened means the stars passed the need since the count was last shown. With a need
        // of 10, going from 8 to 12 stars opens the island newly, from 10 to 12 it was open
        // before, and at 9 it is still locked. With no stars at all nothing counts as new.
        const bool newlyOpened = !locked && last < island.star_amount && stars != 0 && showNewIsland;

        // d. The lock and the stars it needs.
        CSpriteHandle lock, amount;
        if (locked || newlyOpened) {
            const Vec2f anchor = corner + island.LockPosition * kMapStretch;
            lock = LoadMapSprite(newlyOpened ? kOpenLockFile : kLockFile);
            if (lock.Get()) {
                ResizeBy(*lock, kMapStretch);
                const vosk::CRect<int> image = lock->GetImageRect();  // the stored size on our device
                // With an image 100 pixels wide the lock's left edge lands 170.9 before the
                // anchor, half of its stretched width.
                MoveTopLeft(*lock, anchor - Vec2f(float(image.w), float(image.h)) * kLockCentring);
                lock->SetZ(kMapDepth);
            }
            amount = LoadMapSprite(kStarAmountFile);
            if (amount.Get()) {
                ResizeBy(*amount, kMapTextScale);
                amount->SetText(std::to_string(island.star_amount));
                MoveTopLeft(*amount, anchor - kStarAmountOffset);
                amount->SetZ(kMapDepth);
            }
            // The opening lock and its star amount go to the animation list and not to
            // islandSprites. Otherwise Show or Hide would find their running fade and reverse it.
            if (newlyOpened) {
                if (cameraAim)
                    cameraAim(anchor);
                if (lock.Get())
                    PlayUnlockAnimation(lock, anchor);
                if (amount.Get())
                    AddSimpleUpdatable(animations, amount)
                        ->Start(new animations::CAlphaSetter(255, 0, GetNumericFilter(1)), kUnlockMs);
            } else {
                for (const CSpriteHandle& sprite : {lock, amount})
                    if (sprite.Get()) {
                        if (hidden)
                            sprite->SetAlpha(0);
                        islandSprites.push_back(sprite);
                    }
            }
        }

        // e. The name and the count of an open island.
        if (!locked) {
            const int id = island.island_id;
            CSpriteHandle name = LoadScaledSprite("data/gfx/ui/island_text_" + std::to_string(id) + ".xml", kMapStretch,
                                                  corner + island.TextPosition * kMapStretch, kMapDepth);
            CSpriteHandle count = LoadMapSprite(kCountFile);
            if (count.Get()) {
                ResizeBy(*count, kMapTextScale);
                const std::pair<int, int> won = CountIslandStars(id);
                count->SetText(std::to_string(won.first) + " / " + std::to_string(won.second));
                // The count sits right under the name. A name at y 100 with a stored height of 20
                // and a stretch of about 3.42 puts it at 168. Without a name sprite it takes the
                // name's place.
                const Vec2f below = name.Get() ? Vec2f(float(name->GetX()),
                                                       float(name->GetY()) + float(name->GetRect().h) * kMapStretch)
                                               : corner + island.TextPosition * kMapStretch;
                MoveTopLeft(*count, below);
                count->SetZ(kMapDepth);
            }
            for (const CSpriteHandle& text : {name, count}) {
                if (text.IsNull())
                    continue;
                // Texts of a newly opened island start invisible even on a shown map and go into a
                // list of their own, so that Show can hold them back.
                if (hidden || newlyOpened)
                    text->SetAlpha(0);
                (newlyOpened ? newIslandTexts : islandSprites).push_back(text);
                collection->AddSprite(text);
            }
        }

        // f. The button: the picture with its lock, over the picture's shown rectangle.
        picture->SetZ(kIslandDepth);
        collection->AddSprite(picture);
        collection->AddSprite(lock);
        collection->AddSprite(amount);
        const Vec2f size = ShownSize(*picture);
        // Set after the sprites are added, so the clickable area is the picture alone and does not
        // depend on a lock or a text that sticks out.
        collection->SetRect(vosk::CRect<int>(picture->GetX(), picture->GetY(), int(size.x), int(size.y)));
        if (hidden)
            picture->SetAlpha(0);
        islandSprites.push_back(picture);
        // The id is the index into islands, not the island's own id or the button's place in the
        // list. Islands skipped for lack of a picture therefore do not shift the others, and
        // OnIslandButton can use the id directly.
        if (CCheapWidget* widget = islandButtons.AddWidget(button))
            widget->SetId(int(index));
    }

    if (xmlResources)
        xmlResources->ReadResourceInto(seaRoutes, kSeaRoutesFile, "SeaRoutesHandler");
    else
        vosk::LoadXmlFile(seaRoutes, kSeaRoutesFile, "SeaRoutesHandler");
    // The buttons were made anew above, so their click signals have to be connected again.
    ConnectIslandButtons();
}

std::pair<int, int> CIslandSelector::CountIslandStars(int island) const
{
    const CStarManager& stars = CPindleLevelList::GetSingleton()->GetStarManager();
    int won = 0, possible = 0;
    for (const CLevelEntry& entry : levelEntries) {
        // Only levels of type 0 with a file name count. For two such levels with 3 and 1 stars, of
        // which the player holds two of the first, the result is 2 and 4, shown as "2 / 4".
        if (entry.type != 0 || entry.island_id != island || entry.LevelFilename.empty())
            continue;
        possible += entry.StarAmount;
        for (int star = 0; star < entry.StarAmount; ++star)
            won += stars.HasStar(entry.LevelFilename, star) ? 1 : 0;
    }
    return {won, possible};
}

void CIslandSelector::ConnectIslandButtons()
{
    for (CCheapWidget* widget : islandButtons.GetWidgets())
        widget->clicked.Connect(new vosk::CSlot(this, &CIslandSelector::OnIslandButton));
}

// Collects the routes to be drawn and when each group may start; the drawing itself waits for
// DrawPendingRoutes. Slot 0 holds the routes to the other open islands, slot 1 the exit route if
// one is wanted. With the timer at 1000 and an exit route, slot 1 starts at 1050 and slot 0 at
// 3050.
void CIslandSelector::DrawRoutesFrom(int island, bool withExitRoute)
{
    for (CRouteDrawing& route : routes) {
        route.drawing = vosk::CSmartPtr<CPindleDrawingDataCollection>();
        route.sprite = CSpriteHandle();
        route.painted.reset();
    }
    const int stars = StarCount();
    const std::uint32_t now = timer.GetTime();

    CPindleDrawingDataCollection* toOthers = new CPindleDrawingDataCollection;
    routes[0].drawing = vosk::CSmartPtr<CPindleDrawingDataCollection>(toOthers);
    for (const CIslandEntry& other : islands) {
        if (other.island_id == island || other.star_amount > stars)
            continue;
        // FindRoute hands over a drawing that the caller owns. The collection takes it on success;
        // a refused one has to be deleted here.
        CPindleDrawingData* route = seaRoutes.FindRoute(island, other.island_id);
        if (route && !toOthers->AddDrawing(route))
            delete route;
    }
    routes[0].startTime = now + kRouteDelayMs;

    if (withExitRoute) {
        CPindleDrawingDataCollection* exit = new CPindleDrawingDataCollection;
        routes[1].drawing = vosk::CSmartPtr<CPindleDrawingDataCollection>(exit);
        CPindleDrawingData* route = seaRoutes.FindRoute(LeadOutRouteFirstId(island), island);
        if (route && !exit->AddDrawing(route))
            delete route;
        routes[1].startTime = now + kRouteDelayMs;
        routes[0].startTime = now + kRoutesAfterExitMs;
    }
    // PlanBoatRoute takes this as the island where the trip begins.
    routesIsland = island;
}

// Joins the points of the exit route, when one was set up, with those of the route between the
// islands, so the boat first sails out and then across. Unknown or empty routes add nothing and
// the path may be empty, which Update treats as a trip already finished.
std::vector<Vec2f> CIslandSelector::GetBoatPath(int fromIsland, int toIsland) const
{
    std::vector<Vec2f> path;
    if (routes[1].drawing.Get()) {
        std::unique_ptr<CPindleDrawingData> exit(seaRoutes.FindRoute(LeadOutRouteFirstId(fromIsland), fromIsland));
        if (exit && !exit->Points.empty())
            path = exit->Points;
    }
    std::unique_ptr<CPindleDrawingData> route(seaRoutes.FindRoute(fromIsland, toIsland));
    if (route && !route->Points.empty())
        path.insert(path.end(), route->Points.begin(), route->Points.end());
    return path;
}

void CIslandSelector::PlanBoatRoute(int island)
{
    boatPath = GetBoatPath(routesIsland, island);
    pathIndex = 0;
}

void CIslandSelector::PlaceBoat(const Vec2f& point)
{
    Vec2f start = point;
    CSpriteHandle& handedOver = MapBoatSprite();
    // A boat handed over keeps its current place: its own centre replaces the given point as the
    // start. Emptying the slot makes this map the holder, so a later call does not pick up the
    // same sprite again.
    if (handedOver.Get()) {
        boat = handedOver;
        handedOver = CSpriteHandle();
        start = boat->GetAbsoluteCenterPoint();
    } else {
        boat = LoadMapSprite(kBoatFile);
        if (boat.Get()) {
            boat->SetZ(kBoatDepth);
            boat->SetCenterPosition(point);
        }
    }
    // Cursor and boat start together and at rest. An old final point has to go as well, or
    // StepBoat would pull the new boat towards the previous landing.
    pathCursor = boatPosition = start;
    boatPath.clear();
    pathIndex = 0;
    finalPoint.reset();
    destinationIsland = -1;
    boatVelocity = Vec2f(0.0f, 0.0f);
}

void CIslandSelector::PlayUnlockAnimation(const CSpriteHandle& lock, const Vec2f& point)
{
    // Also read by MakeMouseController, so a controller made by a later Show starts disabled too.
    // The mouse is blocked and the hold is set even when the lock has no sprite.
    unlockRunning = true;
    holdTime = kUnlockHoldMs;
    if (mouseController)
        mouseController->SetEnabled(false);
    islandButtons.DropHover();
    if (lock.IsNull())
        return;
    INumericFilter* smooth = GetNumericFilter(1);
    const Vec2f size = ShownSize(*lock);
    // Three separate entries are added because the sprite fades, grows to 2.5 times its shown size
    // and rises by 750 at the same time, all over 1500 ms.
    AddSimpleUpdatable(animations, lock)->Start(new animations::CAlphaSetter(255, 0, smooth), kUnlockMs);
    AddSimpleUpdatable(animations, lock)->Start(new animations::CResizer(size, size * 2.5f, smooth), kUnlockMs);
    AddSimpleUpdatable(animations, lock)
        ->Start(new animations::CMover(point, point - Vec2f(0.0f, 750.0f), smooth, true), kUnlockMs);
}

void CIslandSelector::FadeSprite(const CSpriteHandle& sprite, bool fadeOut, unsigned int ms)
{
    if (sprite.IsNull())
        return;
    CSimpleUpdatable* entry = animations.GetUpdatable(sprite);
    // A ping-pong animation has no end to wait for, so it is finished first and a new entry takes
    // the fade.
    if (entry && entry->IsPingPong()) {
        animations.FinishSpriteAnimations(sprite);
        entry = AddSimpleUpdatable(animations, sprite);
    }
    if (!entry)
        return;
    // A fade still running is turned round instead of restarted, so the alpha does not jump when
    // Hide follows quickly on Show. The requested direction and time are ignored in that case,
    // which works because the hidden flag makes Show and Hide alternate.
    if (entry->GetAnimation() && !entry->IsFinished()) {
        entry->SetReverse(!entry->IsReverse());
        return;
    }
    entry->Start(new animations::CAlphaSetter(fadeOut ? 255 : 0, fadeOut ? 0 : 255, GetNumericFilter(1)), ms);
}

void CIslandSelector::DropMouseController()
{
    // Moved aside and not deleted, because Hide can be reached from a button click while the
    // controller is still handling it. Update deletes the retired one later, outside that call.
    if (mouseController)
        retiredController = std::move(mouseController);
}

void CIslandSelector::MakeMouseController()
{
    retiredController.reset();
    mouseController.reset(new CCheapMouseController(&islandButtons));
    mouseController->SetInputLevel(inputLevel);
    if (unlockRunning)
        mouseController->SetEnabled(false);
}

void CIslandSelector::Hide()
{
    // A second Hide must do nothing: FadeSprite would reverse the running fades and bring the map
    // back.
    if (hidden)
        return;
    hidden = true;
    for (const std::vector<CSpriteHandle>* list : {&seaSprites, &islandSprites})
        for (const CSpriteHandle& sprite : *list)
            FadeSprite(sprite, true, kHideMs);
    for (const CRouteDrawing& route : routes)
        FadeSprite(route.sprite, true, kHideMs);
    for (const CSpriteHandle& sprite : newIslandTexts)
        FadeSprite(sprite, true, kHideMs);
    // The boat fades in half the time of the map. On a choice it has already been dropped, and the
    // null handle is then skipped.
    FadeSprite(boat, true, kBoatHideMs);
    DropMouseController();
}

void CIslandSelector::Show(unsigned int ms)
{
    if (!hidden)
        return;
    hidden = false;
    for (const std::vector<CSpriteHandle>* list : {&seaSprites, &islandSprites})
        for (const CSpriteHandle& sprite : *list)
            FadeSprite(sprite, false, ms);
    // The finished route pictures are dropped but their drawings stay, so DrawPendingRoutes paints
    // the routes again on the shown map.
    for (CRouteDrawing& route : routes) {
        route.sprite = CSpriteHandle();
        route.painted.reset();
    }
    // The first Show after a build that presents new islands skips their texts; the Show after it
    // fades them in.
    if (newIslandHold)
        newIslandHold = false;
    else
        for (const CSpriteHandle& sprite : newIslandTexts)
            FadeSprite(sprite, false, ms);
    FadeSprite(boat, false, ms);
    MakeMouseController();
}

void CIslandSelector::DropBoat() { boat = CSpriteHandle(); }

void CIslandSelector::ChooseIsland(int island)
{
    chosenIsland = island;
    // Dropped before Hide, so the boat vanishes at once instead of fading with the map.
    DropBoat();
    // The trip is over: the path left over must not choose the island a second time.
    destinationIsland = -1;
    boatPath.clear();
    pathIndex = 0;
    Hide();
}

void CIslandSelector::OnIslandButton(int index)
{
    if (index < 0 || std::size_t(index) >= islands.size())
        return;
    const int id = islands[std::size_t(index)].island_id;
    const int need = islands[std::size_t(index)].star_amount;
    const int stars = StarCount();
    // The need is tested at click time with the current count, not with the locked state from the
    // last build. A refused click leaves the trip under way untouched.
    if (stars < need) {
        const std::string line = NeedMoreStarsLine(stars, need);
        if (!line.empty())
            ExecuteConsoleLine(line);
        if (mouseController)
            mouseController->SetInputLevel(inputLevel);
        return;
    }
    // A second click on the island the boat is heading for skips the rest of the trip.
    if (id == destinationIsland) {
        ChooseIsland(id);
    } else if (CurrentGameplayOptions().showFloatingMovingBoat) {
        destinationIsland = id;
        PlanBoatRoute(id);
    } else {
        ChooseIsland(id);
    }
}

// Moves an ideal cursor along the path and lets the boat chase it with limited acceleration and
// speed. Called once for each time step that Update takes.
void CIslandSelector::StepBoat()
{
    if (boatPath.empty())
        return;
    float budget = kPathBudget;
    // Passes the points the cursor can reach in this step. With points 8, 15 and 22 away, the
    // first leaves a budget of 12, the second is too far, and the cursor below moves the 15 onto
    // it. The distances are measured from the cursor, which stands still during the loop.
    while (pathIndex < boatPath.size()) {
        const float distance = (boatPath[pathIndex] - pathCursor).Length();
        if (distance > budget)
            break;
        budget -= distance;
        ++pathIndex;
    }
    if (pathIndex >= boatPath.size() && finalPoint) {
        pathCursor = *finalPoint;
    } else {
        // Once all points are passed the index stands one beyond the end, so the last point stays
        // the target.
        const Vec2f& next = boatPath[pathIndex < boatPath.size() ? pathIndex : boatPath.size() - 1];
        pathCursor += Shortened(next - pathCursor, kPathBudget);
    }
    // The cursor has moved by now, so a trip without a boat sprite still reaches its end.
    if (boat.IsNull())
        return;
    boatVelocity += Shortened(pathCursor - boatPosition, kBoatPull);
    // With a landing point set, the boat steers straight at it without the gradual pull, and the
    // speed cap below still holds. From 50 away it moves 18, 18 and 14, and ends exactly on the
    // point.
    if (finalPoint)
        boatVelocity = *finalPoint - boatPosition;
    boatVelocity = Shortened(boatVelocity, kBoatTopSpeed);
    boatPosition += boatVelocity;
    boat->PlayAnimation(boatVelocity.x > 0.0f ? "swim_right" : "swim_left");
    boat->SetCenterPosition(boatPosition);
}

void CIslandSelector::DrawPendingRoutes()
{
    const std::uint32_t now = timer.GetTime();
    for (CRouteDrawing& route : routes) {
        // Skips routes that are already drawn, have nothing to draw or are not yet due.
        if (route.sprite.Get() || route.drawing.IsNull() || route.drawing->IsEmpty() || now < route.startTime)
            continue;
        // One progressive drawing runs at a time; the remaining routes are tried again at a later
        // Update.
        if (IsSlowDrawingActive())
            return;
        // The drawer paints from a small copy; the route stays at map size for the next Show.
        route.painted.reset(new CPindleDrawingDataCollection(*route.drawing));
        const unsigned int duration = CurrentGameplayOptions().drawingAnimationDuration;
        // A duration of 0 draws the route in one go. The mode is switched off again right after
        // the sprite is made, so that drawings made elsewhere are not slowed.
        SetSlowDrawing(duration > 0, duration);
        route.sprite = DrawShrunk(route.painted.get(), kMapDepth, true);
        SetSlowDrawing(false, 2000);
        if (route.sprite.IsNull()) {
            route.painted.reset();
            route.drawing = vosk::CSmartPtr<CPindleDrawingDataCollection>();  // nothing to draw: not again
        }
    }
}

void CIslandSelector::Update()
{
    const std::uint32_t now = timer.GetTime();
    // Takes at most one step per call, however long the gap was, so a slow frame delays the
    // animations and the boat instead of making them jump.
    if (now > lastTick + kStepMs) {
        lastTick = now;
        if (holdTime < 1) {
            holdTime = 0;
            animations.Update(int(kStepMs));
        } else {
            // Animations wait while the hold runs down: 250 falls by 16 per step and drops below 1
            // after 16 steps. The boat keeps moving meanwhile.
            holdTime -= int(kStepMs);
            // Restarting the clock lets the waits measured on it count from the end of the hold.
            // lastTick has to go back to 0 with it, or the old value would lie ahead of the clock
            // and block further steps.
            timer.Restart();
            lastTick = 0;
        }
        StepBoat();
    }

    if (!hidden) {
        if (mouseController)
            mouseController->Update();
        DrawPendingRoutes();
    }
    // By now the mouse update has returned, so a controller that Hide set aside during a click can
    // be deleted.
    retiredController.reset();

    // A pending island is chosen once the timer has passed 1850 ms, which also counts from its
    // last restart.
    if (pendingIsland != -1 && timer.GetTime() > kPendingChoiceMs) {
        chosenIsland = pendingIsland;
        Hide();
        pendingIsland = -1;
    }
    // Tested after StepBoat, so a trip ends in the same call in which the cursor passes the last
    // point. An empty path meets the test at once. Clearing the destination keeps the choice from
    // being made again at the next call.
    if (destinationIsland != -1 && pathIndex >= boatPath.size()) {
        chosenIsland = destinationIsland;
        DropBoat();
        Hide();
        destinationIsland = -1;
        auto landing = landingPoints.find(chosenIsland);
        if (landing != landingPoints.end())
            finalPoint.reset(new Vec2f(landing->second));
    }
}

// Takes over the drawing in every case: it goes into the sea drawing or is deleted. The sprite
// joins seaSprites, so it fades with the rest of the sea.
void CIslandSelector::AddDoodle(const CSpriteHandle& sprite, CPindleDrawingData* drawing)
{
    if (sprite.Get() && drawing) {
        if (!seaDrawing) {
            ownSeaDrawing.reset(new CPindleDrawingDataCollection);
            seaDrawing = ownSeaDrawing.get();
        }
        if (!seaDrawing->AddDrawing(drawing))
            delete drawing;
        seaSprites.push_back(sprite);
    } else {
        delete drawing;
    }
    if (!drawingResources)
        return;
    CPindleDrawingResourceManager::CDrawingResource* document = drawingResources->GetDrawing(kSeaDrawingFile, true);
    if (!document)
        return;
    // A document without a drawing receives the one owned here. seaDrawing still points to the
    // same object, which the document holds from now on.
    if (document->drawing.IsNull() && ownSeaDrawing)
        document->drawing = vosk::CSmartPtr<CPindleDrawingDataCollection>(ownSeaDrawing.release());
    document->changed = true;
}

bool CIslandSelector::MayDrawAt(const Vec2f& world)
{
    // Moves the hover to this point as a side effect, so the answer fits the given position and
    // not the last mouse event.
    islandButtons.OnMouseMove(world);
    return !islandButtons.GetHovered() && CurrentGameplayOptions().mapCanWeDrawOnZoomOut;
}

// Acts on the present controller only and is not remembered: one made by a later Show starts
// without this setting.
void CIslandSelector::SetMouseEnabled(bool enabled)
{
    if (mouseController)
        mouseController->SetEnabled(enabled);
}

bool CIslandSelector::HasNewlyOpenedIsland() const
{
    if (CurrentDebugOptions().mapEditing)
        return false;
    const int stars = StarCount();
    if (stars == 0)
        return false;
    const int last = LastShownStarCount();
    // Uses the same range as BuildIslands: with 8 stars last shown and 12 now, a need of 9 to 12
    // counts as newly opened, while 8 or 13 does not.
    for (const CIslandEntry& island : islands)
        if (last < island.star_amount && island.star_amount <= stars)
            return true;
    return false;
}

}  // namespace pindle
