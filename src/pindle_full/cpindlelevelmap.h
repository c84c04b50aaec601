#pragma once
// pindle::CPindleLevelMap: the world map on which the player picks the next level. The map is
// a thin owner that lives as long as level play (or the map task): Load shows it through an
// implementation object holding the island view, the sea view, the ball, the map data, a star
// counter and the doodling pen; Unload hides it again. Hidden, it still keeps its document
// caches, its hints and its own star counter, and it still records the stars the ball takes
// in a level (it is the process-wide collectable listener while it exists).
//
// Leaving: when the player picks a level (or one of its solutions) the island view fades to
// black; once more than 1400 ms of that fade have passed the level callback is called once.
// Doodles and the colour scheme stay in the resource managers and are written (through the
// managers' safe save) when the map is unloaded and when it ends; a won star saves the
// player's level list at once. Main thread only.
#include <memory>
#include <string>
#include <vector>
#include "pindle_full/cballroller.h"
#include "pindle_full/cmapdrawingtool.h"
#include "pindle_full/cmaphints.h"
#include "pindle_full/collectable.h"
#include "pindle_full/maprecords.h"
#include "pindle_full/utils/ccolorcollection.h"
#include "vosk/gfx/mouseable.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {
class CSprite;
}

namespace pindle {

class CBallRoller;
class CIslandSelector;
class CLevelMapWidget;
class CMapHints;
class CPindleDrawingResourceManager;
class CStarCounter;
class CXmlResourceManager;
class IPindleLevelCallback;

class CPindleLevelMap : public ICollectableListener
{
public:
    class CPindleLevelMapImpl;

    static constexpr const char* kMapDataFile = "data/map/map_data.xml";
    static constexpr const char* kMapHintsFile = "data/tutorials/map_hints.xml";
    static constexpr const char* kDefaultLevel = "data/levels/tutorial_draw_a_box.xml";
    static constexpr const char* kPlaybackLevel = "?playback?";

    CPindleLevelMap();
    ~CPindleLevelMap() override;
    CPindleLevelMap(const CPindleLevelMap&) = delete;
    CPindleLevelMap& operator=(const CPindleLevelMap&) = delete;

    void SetCurrentLevel(const std::string& levelFile) { currentLevel = levelFile; }
    const std::string& GetCurrentLevel() const { return currentLevel; }
    void SetLevelCallback(IPindleLevelCallback* callback) { levelCallback = callback; }
    void Load(bool afterFinishedLevel);
    void Update();
    void Unload();
    void SetInputEnabled(bool enabled);
    // The most desktop children with which the boxes and island buttons still take clicks,
    // for this and every later Load (1 at construction): an owner whose own widgets stay on
    // the desktop while the map shows raises it by their number.
    void SetInputLevel(unsigned int level);
    void OnMouseMove(int x, int y);
    void ShowStarCounter();
    bool IsStarCounterBusy();
    void OnCollected(int id, float x, float y) override;
    // Map editing: removes the connection nearest the pointer (within 500); nothing while hidden.
    void RemovePathAtMousePos();

    bool IsShown() const { return implementation != nullptr; }
    CPindleLevelMapImpl* GetImplementation() const { return implementation; }
    CStarCounter* GetStarCounter() const { return starCounter; }
    CXmlResourceManager* GetXmlResources() const { return xmlResources.get(); }
    CPindleDrawingResourceManager* GetDrawingResources() const { return drawingResources.get(); }
    const vosk::CSmartPtr<CMapHints>& GetMapHints() const { return mapHints; }
    // The level file being played now ("?playback?" while a recording is replayed): the
    // level whose collected stars are recorded. The level-play task sets it when a level
    // starts.
    void SetPlayedLevel(const std::string& levelFile) { playedLevel = levelFile; }
    const std::string& GetPlayedLevel() const { return playedLevel; }

private:
    void SaveDocuments();

    CPindleLevelMapImpl* implementation;
    CStarCounter* starCounter;
    std::unique_ptr<CXmlResourceManager> xmlResources;
    std::unique_ptr<CPindleDrawingResourceManager> drawingResources;
    vosk::CSmartPtr<CMapHints> mapHints;
    IPindleLevelCallback* levelCallback;
    std::string currentLevel;
    std::string playedLevel;
    unsigned int inputLevel;
};

class CPindleLevelMap::CPindleLevelMapImpl : public vosk::CMouseableImpl
{
public:
    typedef vosk::math::CVector2<float> Vec2f;
    typedef vosk::math::CVector2<int> Vec2i;

    CPindleLevelMapImpl(IPindleLevelCallback* callback, CXmlResourceManager* xml, CPindleDrawingResourceManager* drawings);
    ~CPindleLevelMapImpl() override;
    CPindleLevelMapImpl(const CPindleLevelMapImpl&) = delete;
    CPindleLevelMapImpl& operator=(const CPindleLevelMapImpl&) = delete;

    void Load(const std::string& mapDataFile, bool afterFinishedLevel);
    void Build(const std::vector<CLevelEntry>& levels, const std::vector<CLevelConnection>& connections, bool afterFinishedLevel);
    void Update();

    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;
    bool IsMouseBlocking() const override { return false; }
    vosk::CRect<int> GetMouseRect() const override { return vosk::CRect<int>(-100, -100, 1224, 968); }
    int GetZ() const override { return 0; }

    void SetDrawingColor(const vosk::CColor<unsigned char>& color);
    void RegisterLevelIslands();
    Vec2f GetLevelPosition(int index) const;
    void ShowSeaMapForUnlockedIsland(int island);
    // The most desktop children with which the views' buttons still take clicks.
    void SetInputLevel(unsigned int level);
    void SetInputEnabled(bool enabled) { tool.SetEnabled(enabled); }
    // Map editing: see CPindleLevelMap::RemovePathAtMousePos.
    void RemovePathAtMousePos();
    // Writes the island view's level entries and connections (island ids first filled in
    // along the connections while mapEditing is on) to the file under the root name.
    bool WriteMapDataCopy(const std::string& fileName, const std::string& rootName);

    void SetCurrentLevel(const std::string& level) { currentLevel = level; }
    const std::string& GetCurrentLevel() const { return currentLevel; }
    void SetMapHints(const vosk::CSmartPtr<CMapHints>& hints) { mapHints = hints; }
    CLevelMapWidget* GetIslandView() const { return islandView; }
    CIslandSelector* GetSeaView() const { return seaView; }
    CStarCounter* GetStarCounter() const { return starCounter; }
    const vosk::CSmartPtr<CBallRoller>& GetBall() const { return ball; }
    IPindleLevelCallback* GetLevelCallback() const { return levelCallback; }
    const std::vector<CLevelEntry>& GetLevels() const { return levels; }
    const std::vector<CLevelConnection>& GetConnections() const { return connections; }
    CMapDrawingTool& GetDrawingTool() { return tool; }
    CColorCollection& GetColors() { return colors; }
    bool IsDrawing() const { return drawing; }
    bool IsErasing() const { return erasing; }

private:
    // The view a press or release acts on: the island view unless it has faded out, else
    // the sea view while it shows (null: none).
    CLevelMapWidget* IslandTarget() const;
    CIslandSelector* SeaTarget() const;
    void SetTargetInput(bool enabled);

    CLevelMapWidget* islandView;
    CIslandSelector* seaView;
    CStarCounter* starCounter;
    vosk::CSmartPtr<CBallRoller> ball;
    IPindleLevelCallback* levelCallback;
    std::string currentLevel;
    vosk::CSmartPtr<vosk::CSprite> background;
    std::string mapDataFile;
    std::vector<CLevelEntry> levels;
    std::vector<CLevelConnection> connections;
    CMapDrawingTool tool;
    Vec2i mouseScreen;
    Vec2f mouseWorld;
    bool drawing;
    bool erasing;
    CColorCollection colors;
    vosk::CSmartPtr<CMapHints> mapHints;
    CXmlResourceManager* xmlResources;
    CPindleDrawingResourceManager* drawingResources;
    unsigned int inputLevel;
};

}  // namespace pindle
