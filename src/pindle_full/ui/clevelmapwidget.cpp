/*
 * Runs the map on which the player picks a level: boxes, flags, arrows, connection lines, hover
 * cards, the rolling ball and the camera. EnterIsland throws away what belongs to the old island
 * and rebuilds it from levels and connections, whose entries refer to levels by index. A box click
 * sets target and sends the ball off, or opens the solutions pop-up for a finished level;
 * PlayLevel and PlayLevelSolution start the closing with a fade. Update drives the animations,
 * mouse and camera. Sprites listed in decorations, backgrounds and the boxes share one fade, and
 * the mouse controller works only while no fade-out, pop-up or closing stands against it.
 */
#include "pindle_full/ui/clevelmapwidget.h"

#include <algorithm>
#include <new>

#include "pindle_full/cballroller.h"
#include "pindle_full/cmousemovecamera.h"
#include "pindle_full/cnumericfilter.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/csimpleanimations.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/cstarcounter.h"
#include "pindle_full/cstrokecanvas.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/cxmlresourcemanager.h"
#include "pindle_full/levelthumbnails.h"
#include "pindle_full/maproutes.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/screenpoints.h"
#include "pindle_full/solutionscan.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/clevelsolutionswidget.h"
#include "pindle_full/ui/levelmapslots.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritecollection.h"
#include "vosk/tasks/log.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/xml/xml.h"

namespace pindle {

namespace {

const char* const kTooltipTextFile = "data/gfx/ui/map_alt_text.xml";
const char* const kBoxDoneFile = "data/gfx/ui/map_select_empty.xml";
const char* const kBoxPlayableFile = "data/gfx/ui/map_select_filled.xml";
const char* const kBoxClosedFile = "data/gfx/ui/map_select_unreachable.xml";
const char* const kBoxSeaFile = "data/gfx/ui/map_select_seastuff.xml";
const char* const kArrowFile = "data/gfx/ui/map_arrow.xml";
// Half the arrow picture's size.
const float kArrowHalfWidth = 18.0f, kArrowHalfHeight = 23.0f;
const char* const kPreviewFrameFile = "data/gfx/ui/map_alt_background.xml";
const char* const kSeaPreviewFile = "data/gfx/ui/sea_thumb.png";
const char* const kBigStarFile = "data/gfx/ui/map_big_star.xml";
const char* const kLineBrushFile = "data/gfx/pindle_brush.xml";
const char* const kCamerasFile = "data/map/islands_and_cameras.xml";

const vosk::CColor<unsigned char> kOpenLineColor(200, 125, 125, 125);
const vosk::CColor<unsigned char> kClosedLineColor(65, 65, 65, 225);

// In radians, about 26 degrees to either side.
const float kFlagTilt = 0.45f;
const float kWobble = 0.15f;
// The time of one pass; the arrow runs in ping-pong, so up and back takes two.
const unsigned int kArrowMs = 500;
const unsigned int kStarMs = 1500;

// The one filter that shapes the arrows, the wobble, the star and the fades of this map.
INumericFilter* LevelMapSmooth() { return GetNumericFilter(1); }

// Type 1 is the point that leads to the sea map and type 3 the one that leaves it, as the targets
// set in OnLevelBoxClicked show. Type 0 is a level; type 2 does not answer clicks.
bool IsSeaPoint(int type) { return type == 1 || type == 3; }

CPindleDrawingData* MakeLine(const std::vector<MapPoint>& points, const vosk::CColor<unsigned char>& color)
{
    auto* line = new (std::nothrow)
        CPindleDrawingData(points, color.r, color.g, color.b, color.a, CPindleDrawingData::Vec2i(0, 0));
    if (line)
        line->brushFile = kLineBrushFile;
    return line;
}

// Takes over the line in every case: the collection keeps it, or it is deleted here when there is
// no collection or AddDrawing refuses it.
void AddLine(CPindleDrawingDataCollection* into, CPindleDrawingData* line)
{
    if (!line)
        return;
    if (!into || !into->AddDrawing(line))
        delete line;
}

}  // namespace

CLevelMapWidget* MakeLevelMapWidget()
{
    // The rectangle spans -10000 to 10000 both ways, so the widget covers the map wherever the
    // camera stands. The result is null when memory runs out.
    return new (std::nothrow) CLevelMapWidget(vosk::ui::CDesktopWidget::GetSingleton(),
                                              vosk::CRect<int>(-10000, -10000, 20000, 20000), "loadgame Window");
}

// Makes an empty map: levels, boxes and lines come later through the build calls. An islandFilter
// of -1 means no restriction to one island, and linesDelay is in milliseconds of this widget's
// timer.
CLevelMapWidget::CLevelMapWidget(vosk::ui::CWidget* parent, const vosk::CRect<int>& rect, const std::string& name)
    : vosk::ui::CWidget(parent, rect, false, name, std::string()), fadedOut(false), closing(false), closingStart(0),
      lastTick(0), playSolution(false), islandFilter(-1), linesDelay(500), draggedEditingButton(-1),
      levelCallback(nullptr),
      islandDrawing(nullptr), mouseController(new (std::nothrow) CCheapMouseController(&boxManager)),
      xmlResources(nullptr), drawingResources(nullptr)
{
}

CLevelMapWidget::~CLevelMapWidget()
{
    // The solutions pop-up reports to this widget: it goes first.
    DeleteMapPopUpHandler();
    // The order follows who points at whom: the camera manager holds the ball and a pointer to
    // levels, and the controller a pointer to boxManager, so both go before the boxes and the
    // ball.
    animations.Clear();
    cameraManager = vosk::CSmartPtr<CCameraManager>();
    mouseController.reset();
    boxManager.DeleteWidgets();
    DeleteEditingButtons();
    ball = vosk::CSmartPtr<CBallRoller>();
}

void CLevelMapWidget::SetResourceManagers(CXmlResourceManager* xml, CPindleDrawingResourceManager* drawings)
{
    // Both pointers are only borrowed. Without xml the camera file is loaded directly; without
    // drawings no island drawing is shown, so set them before the first SetIsland or EnterIsland.
    xmlResources = xml;
    drawingResources = drawings;
}

void CLevelMapWidget::DeleteMouseController() { mouseController.reset(); }

// Level box requests ---------------------------------------------------------------------

void CLevelMapWidget::StartClosing(bool withFade)
{
    // The first call wins: a second one must not restart the closing time or the fade.
    if (closing)
        return;
    closingStart = timer.GetTime();
    closing = true;
    // On the way into a level (or to the sea) no preview stands over the fade.
    HidePreviews();
    if (mouseController)
        mouseController->SetEnabled(false);
    if (withFade)
        FadeToBlack(kCloseFadeMs);
}

void CLevelMapWidget::PlayLevel(const std::string& levelFile)
{
    StartClosing(true);
    target = levelFile;
    playSolution = false;
}

void CLevelMapWidget::PlayLevelSolution(const std::string& playbackFile, const std::string& levelFile)
{
    StartClosing(true);
    // For a playback, target is the solution file and the level it belongs to is kept beside it;
    // playSolution tells the two cases apart.
    target = playbackFile;
    solutionLevelFile = levelFile;
    playSolution = true;
}

void CLevelMapWidget::UpdateLevelFlags(const std::string& levelFile)
{
    for (const CLevelEntry& entry : levels) {
        if (entry.LevelFilename != levelFile)
            continue;
        // The old pair must go first, or the new flags would stand over it. A file that is not in
        // levels changes nothing.
        RemoveLevelFlags(levelFile, false);
        AddLevelFlags(levelFile, entry.GfxPosition);
        return;
    }
}

void CLevelMapWidget::UpdateStars()
{
    // The bonus stars are brought up to date once, before the counters, and each counter that
    // exists gets the same result.
    const bool rose = CPindleLevelList::GetSingleton()->GetStarManager().UpdateBonusStars();
    for (int slot = 0; slot < kMapStarCounterSlots; ++slot)
        if (CStarCounter* counter = GetMapStarCounter(slot))
            counter->UpdateStarCount(rose);
}

// Boxes -----------------------------------------------------------------------------------

bool CLevelMapWidget::IsLevelReachable(int index, const std::vector<CLevelConnection>& links) const
{
    // A level is reachable when at least one linked neighbour is open. Links count both ways: link
    // (3, 5) makes 3 the neighbour of 5 and 5 that of 3.
    const int count = int(levels.size());
    for (const CLevelConnection& link : links) {
        int other = -1;
        if (link.id_first == index)
            other = link.id_second;
        else if (link.id_second == index)
            other = link.id_first;
        // Covers links that do not touch this level, where other is still -1, and ids outside
        // levels.
        if (other < 0 || other >= count)
            continue;
        const CLevelEntry& neighbour = levels[std::size_t(other)];
        // The sea exit, and below it the landing point of island 1, do not make their neighbours
        // reachable even when they are open.
        if (!neighbour.open || neighbour.type == 3)
            continue;
        if (neighbour.type == 1 && neighbour.island_id == 1)
            continue;
        return true;
    }
    return false;
}

void CLevelMapWidget::BuildLevelBoxes(const std::vector<CLevelEntry>& newLevels,
                                      const std::vector<CLevelConnection>& links)
{
    // EnterIsland passes levels itself, in which case there is nothing to copy. Boxes and
    // backgrounds are added to those already there, so a caller that rebuilds must clear them
    // first, as EnterIsland does.
    if (&newLevels != &levels)
        levels = newLevels;
    const std::vector<CLevelConnection> linksCopy = links;
    connections.clear();
    for (const CLevelConnection& link : linksCopy)
        connections.emplace_back(link.id_first, link.id_second);
    levelFlags.clear();
    arrowLevels.clear();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const CLevelEntry& entry = levels[i];
        if (!IsShown(entry))
            continue;
        // On island 1 a type 1 point is drawn as type 3, which lets it have an arrow. The entry in
        // levels keeps type 1, so its click still leads to the sea map.
        const int type = entry.type == 1 && islandFilter == 1 ? 3 : entry.type;
        // The box id is the index in levels, not a running number, so ids have gaps when an island
        // filter hides entries. The entry's open flag is passed as completed.
        AddLevelBox(entry.LevelFilename, entry.GfxPosition, entry.open, IsLevelReachable(int(i), linksCopy), int(i),
                    type);
    }
    if (CurrentDebugOptions().mapEditing)
        BuildEditingThumbnails();
    AddIslandBackground();
    ConnectLevelBoxEvents();
}

void CLevelMapWidget::StartRunner(const SpriteHandle& sprite, ISimpleAnimation* animation, unsigned int ms,
                                  bool pingPong)
{
    // Owns the animation from the call on: the runner takes it, or it is deleted here when there
    // is no runner. A null animation starts nothing.
    CSimpleUpdatable* runner = animation ? AddSimpleUpdatable(animations, sprite) : nullptr;
    if (!runner) {
        delete animation;
        return;
    }
    runner->Start(animation, ms);
    runner->SetPingPong(pingPong);
}

void CLevelMapWidget::AddLevelBox(const std::string& file, const Vec2i& position, bool completed, bool reachable,
                                  int index, int type)
{
    // One text sprite serves every box and is made with the first; it is exempt from the camera.
    if (tooltipText.IsNull()) {
        tooltipText = LoadSprite(kTooltipTextFile);
        if (!tooltipText.IsNull())
            tooltipText->SetUseCamera(false);
    }
    const Vec2f centre(float(position.x), float(position.y));

    // Completed is tested first, so a finished level keeps its picture even without an open
    // neighbour. The arrow marks levels that can be played but are not finished; for sea points
    // only a reachable type 3 gets one.
    const char* picture = completed ? kBoxDoneFile : reachable ? kBoxPlayableFile : kBoxClosedFile;
    bool arrow = !completed && reachable;
    const bool sea = IsSeaPoint(type);
    if (sea) {
        picture = kBoxSeaFile;
        arrow = reachable && type == 3;
    }

    const SpriteHandle boxSprite = LoadSprite(picture);
    CCheapWidget* box = boxManager.AddWidget(boxSprite);
    if (!box)
        return;
    box->SetId(index);
    if (!boxSprite.IsNull())
        boxSprite->MoveCenterTo(centre);

    // A closed level gets neither card nor name.
    if (completed || reachable) {
        box->SetTooltipSprite(CreateLevelPreview(index));
        box->SetTooltipText(tooltipText, CPindleLevelList::GetSingleton()->GetLevelName(file));
        // The place is worked out when the card asks for it, against the levels and arrows of that
        // moment. The lambda keeps this, so the boxes must not outlive the widget.
        box->SetTooltipRestPlace([this, index](const Vec2f& at) { return CardPlace(index, at); });
    }

    if (arrow) {
        arrowLevels.push_back(index);
        const SpriteHandle arrowSprite = LoadSprite(kArrowFile);
        if (!arrowSprite.IsNull())
            arrowSprite->MoveCenterTo(Vec2f(centre.x + 5.0f, centre.y - 50.5f));
        // The arrow bobs 50 pixels: for a box at (400, 300) its centre moves between (405, 249.5)
        // and (405, 199.5). CardPlace uses the same offsets, so change them together.
        StartRunner(arrowSprite,
                    new (std::nothrow) animations::CMover(Vec2f(centre.x + 5.0f, centre.y - 50.5f),
                                                          Vec2f(centre.x + 5.0f, centre.y - 100.5f), LevelMapSmooth(), true),
                    kArrowMs, true);
        decorations.push_back(arrowSprite);
    }
    if (CurrentDebugOptions().mapEditing)
        AddEditingButton(picture, position, index, type);
    if (completed && !sea)
        AddLevelFlags(file, position);
    // The random part, up to about 150 ms either way, keeps several sea points from swaying in
    // step.
    if (sea)
        StartRunner(boxSprite, new (std::nothrow) animations::CRotator(-kWobble, kWobble, LevelMapSmooth()),
                    unsigned(1000 + vosk::Random(-150, 150)), true);
}

CLevelMapWidget::Vec2f CLevelMapWidget::CardPlace(int index, const Vec2f& centre) const
{
    // The card with room for its resting tilt (up to 0.2 either way), the boxes with a little
    // room round them, and the arrows over the whole height of their bobbing.
    const Vec2f card(240.0f, 200.0f), box(62.0f, 62.0f);
    std::vector<SWorldRect> keepClear;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const CLevelEntry& entry = levels[i];
        if (int(i) == index || !IsShown(entry))
            continue;
        keepClear.push_back({float(entry.GfxPosition.x) - box.x * 0.5f, float(entry.GfxPosition.y) - box.y * 0.5f,
                             box.x, box.y});
    }
    // The box's own arrow is not left out, so the card avoids that too.
    for (int level : arrowLevels) {
        if (!IsValidIndex(level))
            continue;
        const Vec2i& at = levels[std::size_t(level)].GfxPosition;
        // For a level at (400, 300) this is x 387 to 423 and y 176.5 to 272.5: the arrow's top at
        // its highest point down to its bottom at its lowest.
        keepClear.push_back({float(at.x) + 5.0f - kArrowHalfWidth, float(at.y) - 100.5f - kArrowHalfHeight,
                             2.0f * kArrowHalfWidth, 50.0f + 2.0f * kArrowHalfHeight});
    }
    return ChooseCardPlace(centre, box, card, 6.0f, keepClear, VisibleWorldRect());
}

CLevelMapWidget::SpriteHandle CLevelMapWidget::CreateLevelPreview(int index) const
{
    if (!IsValidIndex(index))
        return SpriteHandle();
    const CLevelEntry& entry = levels[std::size_t(index)];
    const std::string pictureFile = IsSeaPoint(entry.type) ? kSeaPreviewFile : GetSmallThumbnailPath(entry.LevelFilename);

    // The card is a collection of frame and picture, both centred on the origin, so it can be
    // placed by its middle. The picture is 15 pixels smaller each way, which leaves a 7.5 pixel
    // border, and its lower z puts it in front. A part that cannot be loaded is left out.
    auto* collection = new (std::nothrow) vosk::CSpriteCollection;
    if (!collection)
        return SpriteHandle();
    SpriteHandle preview(collection);
    const SpriteHandle frame = LoadSprite(kPreviewFrameFile);
    if (!frame.IsNull()) {
        frame->Resize(207, 159);
        frame->SetZ(53);
        frame->SetCenterPoint(103.5f, 79.5f);
        frame->MoveCenterTo(Vec2f(0.0f, 0.0f));
        collection->AddSprite(frame);
    }
    const SpriteHandle picture = LoadSprite(pictureFile);
    if (!picture.IsNull()) {
        picture->Resize(192, 144);
        picture->SetZ(52);
        picture->SetCenterPoint(96.0f, 72.0f);
        picture->MoveCenterTo(Vec2f(0.0f, 0.0f));
        collection->AddSprite(picture);
    }
    // Hidden from the start, since it is made with the box and not on the first hover.
    collection->SetVisible(false);
    return preview;
}

void CLevelMapWidget::AddLevelFlags(const std::string& file, const Vec2i& position)
{
    const std::pair<std::string, std::string> files = GetMapFlagSprites(file);
    CLevelFlags record;
    record.levelFile = file;
    // The pair is handled in one loop, the first tilted one way and the second the other. Each
    // flag goes both into decorations, where it is drawn and faded, and into the record, by which
    // it can be found again. An empty name means no flag on that side.
    const std::string* names[2] = {&files.first, &files.second};
    SpriteHandle* slots[2] = {&record.first, &record.second};
    for (int i = 0; i < 2; ++i) {
        if (names[i]->empty())
            continue;
        SpriteHandle flag = LoadSprite(*names[i]);
        if (flag.IsNull())
            continue;
        flag->SetAngleInRadians(i == 0 ? -kFlagTilt : kFlagTilt);
        flag->MoveCenterTo(Vec2f(float(position.x), float(position.y)));
        decorations.push_back(flag);
        *slots[i] = flag;
    }
    levelFlags.push_back(record);
}

void CLevelMapWidget::RemoveDecoration(const SpriteHandle& sprite)
{
    if (sprite.IsNull())
        return;
    decorations.erase(std::remove(decorations.begin(), decorations.end(), sprite), decorations.end());
}

void CLevelMapWidget::RemoveLevelFlags(const std::string& file, bool all)
{
    // Only the sprites leave decorations; the records stay until the next build, and removing them
    // once more finds nothing. With all set, file is ignored.
    for (const CLevelFlags& record : levelFlags) {
        if (!all && record.levelFile != file)
            continue;
        RemoveDecoration(record.first);
        RemoveDecoration(record.second);
    }
}

void CLevelMapWidget::AddIslandBackground()
{
    // Without a filter the name holds the -1: "map_island-1_background.xml".
    backgrounds.push_back(LoadSprite("data/gfx/ui/map_island" + std::to_string(islandFilter) + "_background.xml"));
}

void CLevelMapWidget::SetIsland(int island)
{
    // Map editing overrides the wish and works on all islands at once. This sets only the filter
    // and the drawing; boxes and lines are built elsewhere.
    islandFilter = CurrentDebugOptions().mapEditing ? -1 : island;
    ShowIslandDrawing(islandFilter);
}

void CLevelMapWidget::ShowIslandDrawing(int island)
{
    // Cleared first, so that an early return does not leave the drawing of the previous island, to
    // which AddDoodle would then add.
    islandDrawing = nullptr;
    if (!drawingResources)
        return;
    CPindleDrawingResourceManager::CDrawingResource* resource =
        drawingResources->GetDrawing(GetIslandDrawingFileName(island), false);
    if (!resource || resource->drawing.IsNull())
        return;
    islandDrawing = resource->drawing.Get();
    SpriteHandle sprite = CreateDrawing(islandDrawing, 0, 1.0f);
    if (sprite.IsNull())
        return;
    sprite->SetZ(59);
    decorations.push_back(sprite);
}

// Connection lines --------------------------------------------------------------------------

void CLevelMapWidget::SetConnections(const std::vector<CLevelConnection>& links, const std::string& current)
{
    // The links are indices into levels and current is a level file name, so levels must be filled
    // before this call.
    connections.clear();
    for (const CLevelConnection& link : links)
        connections.emplace_back(link.id_first, link.id_second);
    currentLevel = current;
    BuildConnectionDrawing();
}

void CLevelMapWidget::BuildConnectionDrawing()
{
    lineDrawings = vosk::CSmartPtr<CPindleDrawingDataCollection>(new (std::nothrow) CPindleDrawingDataCollection);
    currentLineDrawings = vosk::CSmartPtr<CPindleDrawingDataCollection>(new (std::nothrow) CPindleDrawingDataCollection);

    for (const std::pair<int, int>& link : connections) {
        if (!IsValidIndex(link.first) || !IsValidIndex(link.second))
            continue;
        const CLevelEntry* a = &levels[std::size_t(link.first)];
        const CLevelEntry* b = &levels[std::size_t(link.second)];
        // Both ends must lie on the filtered island; a link that crosses islands shows only with
        // the filter at -1.
        if (islandFilter != -1 && (a->island_id != islandFilter || b->island_id != islandFilter))
            continue;
        bool current = false;
        // A way on from the current level counts only when its other end is open, whichever end of
        // the link the current level is.
        if (!currentLevel.empty()) {
            if (a->LevelFilename == currentLevel && b->open) {
                current = true;
            } else if (b->LevelFilename == currentLevel && a->open) {
                current = true;
                std::swap(a, b);  // the current level starts the line
            }
        }
        const bool landingA = a->type == 1 && a->island_id == 1;
        const bool landingB = b->type == 1 && b->island_id == 1;
        // A smooth line needs both ends open, where type 3 counts as open. The landing point of
        // island 1 needs only the other end open, and a way on from the current level is open in
        // any case. For two levels of type 0 with one closed, the result is a scribble.
        const bool open = (landingA && b->open) || (landingB && a->open) || (a->type == 3 && b->open) ||
                          (b->type == 3 && a->open) || current ||
                          ((a->open || a->type == 3) && (b->open || b->type == 3));
        const std::vector<MapPoint> line =
            open ? BuildSmoothLine(a->GfxPosition, b->GfxPosition) : BuildScribbleLine(a->GfxPosition, b->GfxPosition);
        AddLine(lineDrawings.Get(), MakeLine(line, open ? kOpenLineColor : kClosedLineColor));
        // The current level's ways on are drawn over their own lines, at full strength: a
        // second line of its own beside the first would read as a smudge.
        if (current)
            AddLine(currentLineDrawings.Get(), MakeLine(line, kOpenLineColor));
    }

    // Slow drawing is a shared setting, so it is switched off before the base lines are made: they
    // appear at once, at half strength.
    SetSlowDrawing(false, 2000);
    connectionLines = lineDrawings.IsNull() ? SpriteHandle() : CreateDrawing(lineDrawings.Get(), 0, 1.0f);
    if (!connectionLines.IsNull())
        connectionLines->SetAlpha(128);
    SetSlowDrawing(false, 2000);
    if (!connectionLines.IsNull())
        connectionLines->SetZ(59);
    // Left empty on purpose: Update makes this sprite from currentLineDrawings once the delay is
    // over.
    currentLines = SpriteHandle();
}

// Fading --------------------------------------------------------------------------------------

std::vector<std::pair<CLevelMapWidget::SpriteHandle, int>> CLevelMapWidget::FadedSprites() const
{
    // Each sprite is paired with its full alpha, so that FadeIn brings the lines back to 128 and
    // not to 255. Empty handles may be in the list; FadeSprite skips them.
    std::vector<std::pair<SpriteHandle, int>> sprites;
    sprites.emplace_back(connectionLines, 128);
    sprites.emplace_back(currentLines, 255);
    for (const SpriteHandle& s : decorations)
        sprites.emplace_back(s, 255);
    for (const SpriteHandle& s : backgrounds)
        sprites.emplace_back(s, 255);
    for (const CCheapWidget* box : boxManager.GetWidgets())
        sprites.emplace_back(box->GetSprite(), 255);
    return sprites;
}

void CLevelMapWidget::FadeOut(unsigned int ms)
{
    if (fadedOut)
        return;
    fadedOut = true;
    if (mouseController)
        mouseController->SetEnabled(false);
    // The previews and the level's name go with the island at once: on the way to the sea
    // the hovered box (the boat's) would otherwise leave its preview over the sea view.
    HidePreviews();
    for (const std::pair<SpriteHandle, int>& entry : FadedSprites())
        FadeSprite(entry.first, true, ms, entry.second);
}

void CLevelMapWidget::HidePreviews()
{
    // The hover goes first, then each card's running animations are finished, and only then is it
    // hidden, so that an animation cannot go on working on a hidden card.
    boxManager.DropHover();
    for (const CCheapWidget* box : boxManager.GetWidgets()) {
        const SpriteHandle& preview = box->GetTooltip();
        if (preview.IsNull())
            continue;
        if (CSimpleUpdatableList* list = box->GetUpdatableList())
            list->FinishSpriteAnimations(preview);
        preview->SetVisible(false);
    }
    if (!tooltipText.IsNull())
        tooltipText->SetText(std::string());
}

void CLevelMapWidget::SetPopUpOver(bool open)
{
    if (open == popUpOver)
        return;
    popUpOver = open;
    // Under a level box the boxes hear no pointer: a preview would peek out behind it.
    if (open)
        HidePreviews();
    // The mouse comes back only if neither a fade-out nor a closing holds it off; FadeIn makes the
    // matching test for the pop-up.
    if (mouseController)
        mouseController->SetEnabled(!open && !fadedOut && !closing);
}

void CLevelMapWidget::FadeIn()
{
    if (!fadedOut)
        return;
    fadedOut = false;
    if (mouseController)
        mouseController->SetEnabled(!popUpOver && !closing);
    for (const std::pair<SpriteHandle, int>& entry : FadedSprites())
        FadeSprite(entry.first, false, kFadeInMs, entry.second);
}

void CLevelMapWidget::FadeSprite(const SpriteHandle& sprite, bool fadeOut, unsigned int ms, int level)
{
    if (sprite.IsNull())
        return;
    CSimpleUpdatable* entry = animations.GetUpdatable(sprite);
    if (!entry)
        return;
    // A looping runner, such as an arrow's bobbing, never finishes and would block the fade, so it
    // is ended and a fresh one takes the fade. FadeIn brings back the alpha but not the loop.
    if (fadeOut && entry->IsPingPong()) {
        animations.FinishSpriteAnimations(sprite);
        entry = AddSimpleUpdatable(animations, sprite);
        if (!entry)
            return;
    }
    // A fade still under way is turned round instead of started anew, so a FadeIn in the middle of
    // a FadeOut goes back from the current alpha without a jump.
    if (entry->GetAnimation() && !entry->IsFinished()) {
        entry->SetReverse(!entry->IsReverse());
        return;
    }
    ISimpleAnimation* fade = fadeOut ? new (std::nothrow) animations::CAlphaSetter(level, 0, LevelMapSmooth())
                                     : new (std::nothrow) animations::CAlphaSetter(0, level, LevelMapSmooth());
    if (!fade)
        return;
    entry->Start(fade, ms);
}

// Frame -----------------------------------------------------------------------------------------

void CLevelMapWidget::Update()
{
    const unsigned int now = timer.GetTime();
    // The ways on from the current level appear only after linesDelay. If the sprite cannot be
    // made, currentLines stays empty and the next frame tries again.
    if (currentLines.IsNull() && now > linesDelay && !currentLineDrawings.IsNull() && !currentLineDrawings->IsEmpty()) {
        const unsigned int d = CurrentGameplayOptions().drawingAnimationDuration;
        // A duration of 0 draws the lines at once. The setting goes back right after the call, so
        // drawings made later are not slowed by it.
        SetSlowDrawing(d != 0, d);
        currentLines = CreateDrawing(currentLineDrawings.Get(), 0, 1.0f);
        SetSlowDrawing(false, 2000);
        if (!currentLines.IsNull())
            currentLines->SetZ(58);
    }
    // At most one step a frame, and of fixed length: after a long frame the animations run slower
    // instead of jumping ahead.
    if (now - lastTick > kStepMs) {
        lastTick = now;
        animations.Update(int(kStepMs));
    }
    if (mouseController)
        mouseController->Update();
    if (!cameraManager.IsNull())
        cameraManager->Update();
}

void CLevelMapWidget::DoStarAnimation(const Vec2f& point)
{
    vosk::CLog::GetSingleton()->Debug() << "CLevelMapWidget::DoStarAnimation - called" << std::endl;
    const SpriteHandle star = LoadSprite(kBigStarFile);
    if (star.IsNull())
        return;
    star->MoveCenterTo(point);
    // Invisible until the alpha runner first sets it. Three runners then share the star for 1500
    // ms: it fades from 255 to 0, grows from 80 x 75 to 320 x 305 and rises by 250 pixels.
    star->SetAlpha(0);
    StartRunner(star, new (std::nothrow) animations::CAlphaSetter(255, 0, LevelMapSmooth()), kStarMs, false);
    StartRunner(star, new (std::nothrow) animations::CResizer(Vec2f(80.0f, 75.0f), Vec2f(320.0f, 305.0f), LevelMapSmooth()),
                kStarMs, false);
    StartRunner(star, new (std::nothrow) animations::CMover(point, point - Vec2f(0.0f, 250.0f), LevelMapSmooth(), true), kStarMs,
                false);
}

void CLevelMapWidget::SetupCamera()
{
    // An existing manager only glides to the new island; the file is read and Init called just
    // once.
    if (!cameraManager.IsNull()) {
        cameraManager->SetIsland(islandFilter, CCameraManager::kGlideMs);
        return;
    }
    // The manager gets the address of the levels member, so later builds must fill that same
    // vector, as BuildLevelBoxes does.
    cameraManager = vosk::CSmartPtr<CCameraManager>(new (std::nothrow) CCameraManager(&levels));
    if (cameraManager.IsNull())
        return;
    if (xmlResources)
        xmlResources->ReadResourceInto(*cameraManager, kCamerasFile, "IslandsAndCameras");
    else
        vosk::LoadXmlFile(*cameraManager, kCamerasFile, "IslandsAndCameras");
    cameraManager->SetBallRoller(ball);
    cameraManager->Init(islandFilter);
}

// Clicks ----------------------------------------------------------------------------------------

void CLevelMapWidget::OnLevelBoxClicked(int index)
{
    if (!IsValidIndex(index))
        return;
    // A copy, so the entry holds even if one of the calls below changes levels.
    const CLevelEntry entry = levels[std::size_t(index)];
    // While an arrival is pending, further clicks are ignored, so the target cannot change under
    // the rolling ball.
    if (entry.type == 2 || (!ball.IsNull() && ball->HasPendingArrival()))
        return;

    if (!ball.IsNull())
        ball->SetSolutionsFlag(false);
    target = entry.LevelFilename;
    // The ball rolls there first: its arrival raises the pending flag that starts the closing.
    if (!ball.IsNull())
        ball->RollTo(index);

    if (IsSeaPoint(entry.type)) {
        // A sea point does not wait for the ball to arrive: the pending flag is set at once.
        if (!ball.IsNull())
            ball->SetPendingArrival(true);
        for (CCheapWidget* box : boxManager.GetWidgets()) {
            if (box->GetId() != index)
                continue;
            // The boat's sprite is handed to the shared slot and taken from the box, so it is no
            // longer faded or deleted with the boxes.
            GetMapBoatSprite() = box->GetSprite();
            box->SetSprite(SpriteHandle());
        }
    } else if (entry.type == 0 && entry.open) {
        // A finished level offers its solutions instead of starting, so the pending flag is
        // cleared and the choice in the pop-up decides what happens.
        if (!ball.IsNull()) {
            ball->SetSolutionsFlag(true);
            ball->SetPendingArrival(false);
        }
        OpenLevelSolutionsPopUp(entry.LevelFilename, this);
    }
    // Replaces the level file set above: the sea points are told apart from levels by these two
    // fixed targets.
    if (entry.type == 1)
        target = "?open_seamap?";
    else if (entry.type == 3)
        target = "?open_seamap_exit?";
}

void CLevelMapWidget::ConnectLevelBoxEvents()
{
    for (CCheapWidget* box : boxManager.GetWidgets()) {
        if (box->clicked.GetConnectionCount() != 0)
            continue;  // connected by an earlier build
        box->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLevelMapWidget::OnLevelBoxClicked));
    }
}

// Island changes and doodles ------------------------------------------------------------------

void CLevelMapWidget::EnterIsland(int island, bool placeBall)
{
    // Cleared before ShowIslandDrawing, which puts the new island's drawing into this same list.
    decorations.clear();
    islandDrawing = nullptr;
    animations.Clear();

    islandFilter = CurrentDebugOptions().mapEditing ? -1 : island;
    ShowIslandDrawing(islandFilter);
    SetupCamera();

    boxManager.DeleteWidgets();
    DeleteEditingButtons();
    // The old controller goes with the boxes it worked on; the new one starts without any state
    // from them.
    mouseController.reset();
    mouseController.reset(new (std::nothrow) CCheapMouseController(&boxManager));

    target.clear();
    backgrounds.clear();
    connectionLines = SpriteHandle();
    currentLines = SpriteHandle();
    lineDrawings = vosk::CSmartPtr<CPindleDrawingDataCollection>();
    currentLineDrawings = vosk::CSmartPtr<CPindleDrawingDataCollection>();
    closing = false;
    playSolution = false;

    if (!ball.IsNull() && placeBall) {
        // The ball starts on the island's type 1 point, the last one if there are several, or on
        // -1 if there is none. The search uses island and not islandFilter, so it also works in
        // map editing.
        int landing = -1;
        for (std::size_t i = 0; i < levels.size(); ++i)
            if (levels[i].type == 1 && levels[i].island_id == island)
                landing = int(i);
        ball->Reset();
        ball->SetLevel(landing);
    }

    // BuildLevelBoxes clears connections and fills it again, so the pairs are first turned back
    // into links of their own.
    std::vector<CLevelConnection> links;
    for (const std::pair<int, int>& link : connections) {
        CLevelConnection c;
        c.id_first = link.first;
        c.id_second = link.second;
        links.push_back(c);
    }
    BuildLevelBoxes(levels, links);
    // No level is current after the change, so no way on is highlighted until SetConnections names
    // one.
    currentLevel.clear();
    BuildConnectionDrawing();
}

void CLevelMapWidget::AddDoodle(const SpriteHandle& sprite, CPindleDrawingData* drawing)
{
    // Owns drawing on every path: it goes into the island's collection or is deleted. The sprite
    // is only for show and goes into decorations.
    CPindleDrawingResourceManager::CDrawingResource* resource =
        drawingResources ? drawingResources->GetDrawing(GetIslandDrawingFileName(islandFilter), true) : nullptr;
    if (!sprite.IsNull() && drawing) {
        // The first doodle on an island without a drawing creates the collection inside the
        // resource, so both refer to the same object.
        if (!islandDrawing && resource) {
            if (resource->drawing.IsNull())
                resource->drawing =
                    vosk::CSmartPtr<CPindleDrawingDataCollection>(new (std::nothrow) CPindleDrawingDataCollection);
            islandDrawing = resource->drawing.Get();
        }
        // If the drawing is refused, its sprite still goes on the map, but the doodle is not part
        // of the island's collection.
        if (!islandDrawing || !islandDrawing->AddDrawing(drawing))
            delete drawing;
        decorations.push_back(sprite);
    } else {
        delete drawing;
    }
    if (!resource)
        return;
    if (resource->drawing.IsNull() && islandDrawing)
        resource->drawing = vosk::CSmartPtr<CPindleDrawingDataCollection>(islandDrawing);
    resource->changed = true;
}

}  // namespace pindle
