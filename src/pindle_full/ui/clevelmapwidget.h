#pragma once
// pindle::CLevelMapWidget: the world map's island view. It shows the island's background and
// drawing, one level box per level of the island (a cheap widget each: the box picture by
// progress and kind, a bobbing arrow over a playable level, solution flags over a finished
// one, a preview picture and the level's name while hovered), the lines between the levels
// (the current level's lines drawn progressively after a delay), the rolling ball and the big
// star of a newly won star. A click on a box sends the ball there; a finished ordinary level
// opens its solutions pop-up at once; a landing or exit point heads for the sea view. The
// map (which owns the widget, the ball and the level callback) acts on the ball's arrival and
// on the closing flag; the widget only starts the fade to black and records the target.
//
// Box kinds: 0 a level, 1 an island's landing point (opens the sea view; on island 1 it looks
// like an exit point), 2 a closed level (ignores clicks), 3 an exit point (opens the sea view
// with the exit route). A level counts as finished when its entry is open.
//
// All animations of the widget advance in fixed 16 ms steps at most once per 16 ms. Points
// are map (world) points of the game camera. Main thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pindle_full/csimpleupdatable.h"
#include "pindle_full/maprecords.h"
#include "pindle_full/ui/ccheapwidget.h"
#include "pindle_full/ui/ilevelboxinterface.h"
#include "vosk/ui/widget.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CSprite;
namespace ui {
class CModifiedButtonWidget;
class IEvent;
}  // namespace ui
}

namespace pindle {

class CBallRoller;
class CCameraManager;
class CCheapMouseController;
class CPindleDrawingData;
class CPindleDrawingDataCollection;
class CPindleDrawingResourceManager;
class CXmlResourceManager;
class IPindleLevelCallback;

class CLevelMapWidget : public vosk::ui::CWidget, public ILevelBoxInterface
{
public:
    typedef vosk::CSmartPtr<vosk::CSprite> SpriteHandle;
    typedef vosk::math::CVector2<float> Vec2f;
    typedef vosk::math::CVector2<int> Vec2i;

    static const unsigned int kStepMs = 16;
    static const unsigned int kCloseFadeMs = 1400;
    static const unsigned int kFadeInMs = 1500;
    static const int kBoxSize = 58;

    struct CLevelFlags
    {
        std::string levelFile;
        SpriteHandle first;
        SpriteHandle second;
    };

    // The map makes it on the desktop with the rectangle (-10000, -10000, 20000, 20000) and
    // the name "loadgame Window" (MakeLevelMapWidget).
    CLevelMapWidget(vosk::ui::CWidget* parent, const vosk::CRect<int>& rect, const std::string& name);
    // Deletes the map pop-up slot's handler first.
    ~CLevelMapWidget() override;

    // ILevelBoxInterface: start closing (a second request only changes the target).
    void PlayLevel(const std::string& levelFile) override;
    void PlayLevelSolution(const std::string& playbackFile, const std::string& levelFile) override;
    void UpdateLevelFlags(const std::string& levelFile) override;
    void UpdateStars() override;

    void BuildLevelBoxes(const std::vector<CLevelEntry>& levels, const std::vector<CLevelConnection>& connections);
    void AddLevelBox(const std::string& file, const Vec2i& position, bool completed, bool reachable, int index, int type);
    bool IsLevelReachable(int index, const std::vector<CLevelConnection>& connections) const;
    SpriteHandle CreateLevelPreview(int index) const;
    void AddLevelFlags(const std::string& file, const Vec2i& position);
    void RemoveLevelFlags(const std::string& file, bool all);
    void AddIslandBackground();
    void SetIsland(int island);
    void ShowIslandDrawing(int island);
    void SetConnections(const std::vector<CLevelConnection>& connections, const std::string& currentLevel);
    void BuildConnectionDrawing();
    void FadeOut(unsigned int ms);
    void FadeIn();
    // The hovered box loses its hover; every preview and the level's name go at once.
    void HidePreviews();
    // While a map pop-up (a level box) stands over the island, no box hears the pointer and no
    // preview shows; the map tells it every frame.
    void SetPopUpOver(bool open);
    bool IsPopUpOver() const { return popUpOver; }
    void FadeSprite(const SpriteHandle& sprite, bool fadeOut, unsigned int ms, int level);
    // Once a frame while no map pop-up is open.
    void Update();
    void DoStarAnimation(const Vec2f& point);
    void SetupCamera();
    void OnLevelBoxClicked(int index);
    void ConnectLevelBoxEvents();
    void StartClosing(bool withFade);
    void EnterIsland(int island, bool placeBall);
    void AddDoodle(const SpriteHandle& sprite, CPindleDrawingData* drawing);

    // Map editing (debug option mapEditing): every box also gets a "load_button" editing
    // button that the right button drags; a left drag from one editing button to another
    // connects their levels; a drag's end writes the buttons' centres back into the level
    // entries.
    void HandleEvent(const vosk::ui::IEvent& event) override;
    // Appends the pair (b, a) unless the two are connected already, then redraws the lines.
    void AddConnection(int a, int b);
    void OnEditingButtonMoved();
    void OnEditingButtonDragged(int dx, int dy, int index);
    void BuildEditingThumbnails();
    // Removes connection i: the last one takes its place.
    void RemoveConnection(std::size_t i);
    const std::vector<vosk::ui::CModifiedButtonWidget*>& GetEditingButtons() const { return editingButtons; }
    std::vector<CLevelEntry>& GetEditableLevels() { return levels; }

    // Set by the map.
    void SetResourceManagers(CXmlResourceManager* xml, CPindleDrawingResourceManager* drawings);
    void SetLevelCallback(IPindleLevelCallback* callback) { levelCallback = callback; }
    IPindleLevelCallback* GetLevelCallback() const { return levelCallback; }
    void SetBall(const vosk::CSmartPtr<CBallRoller>& roller) { ball = roller; }
    const vosk::CSmartPtr<CBallRoller>& GetBall() const { return ball; }
    void SetLinesDelay(unsigned int ms) { linesDelay = ms; }

    bool IsFadedOut() const { return fadedOut; }
    bool IsClosing() const { return closing; }
    unsigned int GetClosingStart() const { return closingStart; }
    unsigned int GetTime() const { return timer.GetTime(); }
    const std::string& GetTarget() const { return target; }
    bool IsPlaySolution() const { return playSolution; }
    const std::string& GetSolutionLevelFile() const { return solutionLevelFile; }
    int GetIslandFilter() const { return islandFilter; }
    CPindleDrawingDataCollection* GetIslandDrawingData() const { return islandDrawing; }
    const std::vector<CLevelEntry>& GetLevels() const { return levels; }
    const std::vector<std::pair<int, int>>& GetConnectionPairs() const { return connections; }
    const std::vector<CLevelFlags>& GetLevelFlags() const { return levelFlags; }
    const std::vector<SpriteHandle>& GetDecorations() const { return decorations; }
    const std::vector<SpriteHandle>& GetBackgrounds() const { return backgrounds; }
    const SpriteHandle& GetConnectionLines() const { return connectionLines; }
    const SpriteHandle& GetCurrentLines() const { return currentLines; }
    const SpriteHandle& GetTooltipText() const { return tooltipText; }
    CCheapWidgetManager& GetBoxManager() { return boxManager; }
    CCheapMouseController* GetMouseController() const { return mouseController.get(); }
    // Drops the box input (the map's leaving step); a new one comes with EnterIsland.
    void DeleteMouseController();
    const vosk::CSmartPtr<CCameraManager>& GetCameraManager() const { return cameraManager; }
    CSimpleUpdatableList& GetAnimations() { return animations; }

private:
    bool IsValidIndex(int index) const { return index >= 0 && index < int(levels.size()); }
    bool IsShown(const CLevelEntry& entry) const { return islandFilter == -1 || entry.island_id == islandFilter; }
    void AddEditingButton(const std::string& picture, const Vec2i& position, int index, int type);
    void DeleteEditingButtons();
    // The editing button under the point (its level index), or -1.
    int EditingButtonAt(const Vec2i& point) const;
    void StartRunner(const SpriteHandle& sprite, ISimpleAnimation* animation, unsigned int ms, bool pingPong);
    void RemoveDecoration(const SpriteHandle& sprite);
    // The sprites a fade acts on, in the fade's order, with their full alpha.
    std::vector<std::pair<SpriteHandle, int>> FadedSprites() const;
    // Where the card of a level's box rests, its box centred on centre: clear of the other
    // boxes of the island, of every bobbing arrow and of the screen's edges where it can be.
    Vec2f CardPlace(int index, const Vec2f& centre) const;

    std::vector<CLevelFlags> levelFlags;
    bool fadedOut;
    bool closing;
    bool popUpOver = false;
    unsigned int closingStart;
    vosk::CTimer timer;
    unsigned int lastTick;
    std::string target;
    bool playSolution;
    std::string solutionLevelFile;
    int islandFilter;
    unsigned int linesDelay;
    int draggedEditingButton;
    std::vector<vosk::ui::CModifiedButtonWidget*> editingButtons;
    std::vector<SpriteHandle> backgrounds;
    std::vector<SpriteHandle> decorations;
    std::vector<CLevelEntry> levels;
    std::vector<int> arrowLevels;  // the levels whose boxes have a bobbing arrow
    SpriteHandle tooltipText;
    std::vector<std::pair<int, int>> connections;
    SpriteHandle connectionLines;
    SpriteHandle currentLines;
    IPindleLevelCallback* levelCallback;
    CPindleDrawingDataCollection* islandDrawing;  // not owned
    vosk::CSmartPtr<CPindleDrawingDataCollection> lineDrawings;
    vosk::CSmartPtr<CPindleDrawingDataCollection> currentLineDrawings;
    std::string currentLevel;
    vosk::CSmartPtr<CBallRoller> ball;
    CCheapWidgetManager boxManager;
    std::unique_ptr<CCheapMouseController> mouseController;
    vosk::CSmartPtr<CCameraManager> cameraManager;
    CSimpleUpdatableList animations;
    CXmlResourceManager* xmlResources;
    CPindleDrawingResourceManager* drawingResources;
};

// The island view as the map makes it: on the desktop, (-10000, -10000, 20000, 20000),
// "loadgame Window".
CLevelMapWidget* MakeLevelMapWidget();

}  // namespace pindle
