#pragma once
// pindle::CMapTask (task maker "map", priority 10): the level map on its own, outside level
// play, with the game camera steered by ten camera keys. A script starts it with
// "starttask(map, <name>)"; the name is the namespace of its console lines.
//
// Start makes the map console and a new level map, loaded at the map's default level and
// without a level callback: the map can be looked at, drawn on and edited (debug option
// mapEditing), but a level box only fades the map to black. Stop deletes the console and the
// map (which writes the map's modified documents); the key state stays until the task ends.
//
// Console lines, compared whole and with case: "RemovePathAtMousePos()" removes the map
// connection nearest the pointer (map editing); "DumpCameraData()" logs
//   "Camera dump: <offset x>, <offset y>\t<zoom>\t<angle>"
//   "Position dump: <x>, <y> \t<x>, <y>"   (world points of the window corners (0, 0) and
//                                           (1024, 768))
// Any other line runs on the map console, whose commands CameraButtonDown(<key>) and
// CameraButtonUp(<key>) press and release a camera key (names below, blanks around the name
// ignored). A name outside the table, a number or empty parentheses answer
// "Error, CameraButtonDown Couldn't figure out the given parameter." (and the same for Up);
// without parentheses "Error, CameraButtonDown needs a parameter". Answers are dropped.
//
// Camera key step (every Update, at most once per 16 ms, one step however late the frame):
// f = 1, 5 with camera_speed_things, 0.25 with camera_slow_things (which wins); up/down move
// the view offset y by +f/-f, left/right the offset x by +f/-f, zoomin/zoomout the zoom by
// +/-0.01 f (a step never takes the zoom below 0.05: the camera divides by it),
// rotateclock/rotatecounter the angle by -/+0.025 f. Opposite keys cancel. A key whose
// release never arrives stays pressed. The kernel pauses the task while the window has no
// input focus. Main thread only.

#include <bitset>
#include <memory>
#include <string>

#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/task.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CConsole;
}

namespace pindle {

class CPindleLevelMap;

// The pressed camera keys and the clock of their steps.
class CCameraKeys
{
public:
    enum Key
    {
        kUp = 0,
        kDown,
        kLeft,
        kRight,
        kZoomIn,
        kZoomOut,
        kRotateClock,
        kRotateCounter,
        kSpeedThings,
        kSlowThings,
        kCount
    };
    static constexpr unsigned int kStepMs = 16;
    static constexpr float kMinZoom = 0.05f;

    // The key of a name ("camera_up" .. "camera_slow_things", "camera_count" is kCount);
    // -1 for a name outside the table.
    static int FindKey(const std::string& name);

    void Press(int key);
    void Release(int key);
    bool IsPressed(int key) const { return key >= 0 && key < kCount && flags.test(std::size_t(key)); }
    // Moves the game camera by one step when 16 ms have passed since the last one.
    void Step();

private:
    std::bitset<kCount> flags;
    vosk::CTimer timer;
};

// CameraButtonDown / CameraButtonUp of the map console.
class CCameraButtonCommand : public vosk::CConsoleCommand
{
public:
    CCameraButtonCommand(CCameraKeys* keys, const char* name, bool press) : keys(keys), name(name), press(press) {}
    std::string Execute(vosk::CConsoleParams* params) override;
    std::string Execute() override;

private:
    CCameraKeys* keys;
    const char* name;
    bool press;
};

class CCameraButtonDown : public CCameraButtonCommand
{
public:
    explicit CCameraButtonDown(CCameraKeys* keys) : CCameraButtonCommand(keys, "CameraButtonDown", true) {}
};

class CCameraButtonUp : public CCameraButtonCommand
{
public:
    explicit CCameraButtonUp(CCameraKeys* keys) : CCameraButtonCommand(keys, "CameraButtonUp", false) {}
};

// The task's own console: the two string commands, then the camera key commands.
class CMapConsole
{
public:
    explicit CMapConsole(CCameraKeys* keys);
    ~CMapConsole();
    CMapConsole(const CMapConsole&) = delete;
    CMapConsole& operator=(const CMapConsole&) = delete;

    void SetMap(CPindleLevelMap* levelMap) { map = levelMap; }
    // Runs one line; returns the console's answer ("" for the string commands).
    std::string Execute(const std::string& line);
    vosk::CConsole* GetConsole() const { return console.get(); }

private:
    CPindleLevelMap* map;
    std::unique_ptr<vosk::CConsole> console;
    CCameraButtonDown down;
    CCameraButtonUp up;
};

class CMapTask : public vosk::CTask
{
public:
    CMapTask();
    ~CMapTask() override;
    CMapTask(const CMapTask&) = delete;
    CMapTask& operator=(const CMapTask&) = delete;

    bool Start(vosk::CConsoleParams* params) override;
    bool Init() override;
    void Update() override;
    void Stop() override;
    void Pause() override {}
    void Resume() override {}
    bool ExecuteCommand(const std::string& line) override;
    bool ShouldPauseOnFocusLose() const override { return true; }

    CPindleLevelMap* GetMap() const { return map.get(); }
    CCameraKeys& GetCameraKeys() { return *keys; }
    CMapConsole* GetMapConsole() const { return mapConsole.get(); }

private:
    std::unique_ptr<CPindleLevelMap> map;
    std::unique_ptr<CCameraKeys> keys;
    std::unique_ptr<CMapConsole> mapConsole;
};

}  // namespace pindle
