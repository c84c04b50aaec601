/*
 * Runs the level map as a task of its own and turns named keys into camera movement. A console
 * line goes from ExecuteCommand to the map console, which handles two fixed strings itself and
 * gives the rest to a vosk console, whose two button commands set and clear bits in the task's key
 * set. Update runs the map first and then applies the pressed bits as a camera step. The key set
 * is made with the task and survives Start and Stop. The map console holds raw pointers to the key
 * set and the map, so it is deleted before them.
 */
#include "pindle_full/cmaptask.h"
#include "pindle_full/logicalscreen.h"

#include <algorithm>
#include <new>

#include "pindle_full/ccamera.h"
#include "pindle_full/cpindlelevelmap.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/string/vosk_string.h"

namespace pindle {

namespace {

vosk::CTaskMakerRegistration<CMapTask> registerMapTask("map");

// Indexed by CCameraKeys::Key, so the order must follow the enum. The extra last entry stands at
// index kCount.
const char* const kKeyNames[CCameraKeys::kCount + 1] = {
    "camera_up",          "camera_down",         "camera_left",         "camera_right",
    "camera_zoomin",      "camera_zoomout",      "camera_rotateclock",  "camera_rotatecounter",
    "camera_speed_things", "camera_slow_things", "camera_count",
};

}  // namespace

// Camera keys ------------------------------------------------------------------------------

int CCameraKeys::FindKey(const std::string& name)
{
    // The bound includes kCount, so "camera_count" yields 10. The button command takes that as a
    // found name and answers with an empty string, while Press and Release ignore it.
    for (int key = 0; key <= kCount; ++key)
        if (name == kKeyNames[key])
            return key;
    return -1;
}

void CCameraKeys::Press(int key)
{
    // bitset::set throws for a position outside its size, so other numbers are dropped here.
    if (key >= 0 && key < kCount)
        flags.set(std::size_t(key));
}

void CCameraKeys::Release(int key)
{
    if (key >= 0 && key < kCount)
        flags.reset(std::size_t(key));
}

void CCameraKeys::Step()
{
    if (timer.GetDeltaTime() < kStepMs)
        return;
    timer.UpdateDelta();
    float f = 1.0f;
    if (IsPressed(kSpeedThings))
        f = 5.0f;
    if (IsPressed(kSlowThings))
        f = 0.25f;
    // With the speed key held, f is 5 and a step turns by 0.125 and zooms by 0.05.
    const float r = 0.025f * f;
    const float z = 0.01f * f;
    float dx = 0.0f, dy = 0.0f, da = 0.0f, dz = 0.0f;
    if (IsPressed(kUp))
        dy = f;
    if (IsPressed(kDown))
        dy = dy - f;
    if (IsPressed(kLeft))
        dx = f;
    if (IsPressed(kRight))
        dx = dx - f;
    if (IsPressed(kRotateClock))
        da = -r;
    if (IsPressed(kRotateCounter))
        da = da + r;
    if (IsPressed(kZoomIn))
        dz = z;
    if (IsPressed(kZoomOut))
        dz = dz - z;

    CCamera* camera = CCamera::GetSingleton();
    const CCamera::Vec2f offset = camera->GetOffset();
    const float angle = camera->GetAngle();
    const float zoom = camera->GetZoom();
    // From zoom 0.055 a step of -0.01 gives 0.045, which is lifted to 0.05. From 0.03 the floor
    // becomes min(0.03, 0.05), so the zoom stays at 0.03. Zooming in has no upper limit here.
    float newZoom = zoom + dz;
    // Zooming out stops at the floor; a zoom already below it (set elsewhere) is not raised.
    if (dz < 0.0f)
        newZoom = std::max(newZoom, std::min(zoom, kMinZoom));
    camera->SetAngle(angle + da);
    camera->SetZoom(newZoom);
    camera->SetOffset(CCamera::Vec2f(offset.x + dx, offset.y + dy));
}

// Camera key commands ----------------------------------------------------------------------

std::string CCameraButtonCommand::Execute(vosk::CConsoleParams* params)
{
    if (!keys || !params)
        return std::string();
    if (params->GetCount() > 0 && params->IsType(0, vosk::CVariable::TYPE_STRING)) {
        const int key = CCameraKeys::FindKey(vosk::TrimString(params->GetString(0)));
        if (key >= 0) {
            if (press)
                keys->Press(key);
            else
                keys->Release(key);
            return std::string();
        }
    }
    return std::string("Error, ") + name + " Couldn't figure out the given parameter.";
}

std::string CCameraButtonCommand::Execute() { return std::string("Error, ") + name + " needs a parameter"; }

// Map console ------------------------------------------------------------------------------

CMapConsole::CMapConsole(CCameraKeys* keys)
    : map(nullptr), console(new (std::nothrow) vosk::CConsole()), down(keys), up(keys)
{
    if (!console)
        return;
    console->AddCommand("CameraButtonDown", &down);
    console->AddCommand("CameraButtonUp", &up);
}

CMapConsole::~CMapConsole()
{
    if (!console)
        return;
    // The members down and up are destroyed before console, as they are declared after it. Taking
    // the commands out here keeps the console from holding pointers to dead objects.
    console->RemoveCommand("CameraButtonDown");
    console->RemoveCommand("CameraButtonUp");
}

std::string CMapConsole::Execute(const std::string& line)
{
    if (line == "RemovePathAtMousePos()") {
        if (map)
            map->RemovePathAtMousePos();
        return std::string();
    }
    if (line == "DumpCameraData()") {
        CCamera* camera = CCamera::GetSingleton();
        const CCamera::Vec2f offset = camera->GetOffset();
        vosk::CLog* log = vosk::CLog::GetSingleton();
        *log << "Camera dump: " << offset.x << ", " << offset.y << "\t" << camera->GetZoom() << "\t"
             << camera->GetAngle() << std::endl;
        const CCamera::Vec2f topLeft = camera->ScreenToWorld(CCamera::Vec2i(0, 0));
        const CCamera::Vec2f bottomRight = camera->ScreenToWorld(CCamera::Vec2i(kLogicalScreenWidth, kLogicalScreenHeight));
        *log << "Position dump: " << topLeft.x << ", " << topLeft.y << " \t" << bottomRight.x << ", " << bottomRight.y
             << std::endl;
        return std::string();
    }
    return console ? console->Execute(line) : std::string();
}

// The task ---------------------------------------------------------------------------------

CMapTask::CMapTask() : vosk::CTask(10, "AnonymousTask"), keys(new CCameraKeys()) {}

CMapTask::~CMapTask()
{
    mapConsole.reset();
    keys.reset();
    map.reset();
}

bool CMapTask::Start(vosk::CConsoleParams* params)
{
    (void)params;
    // A second Start replaces what is running. The old map goes before the new one is built, so
    // the documents it writes on deletion are written before Load runs.
    mapConsole.reset();
    map.reset();
    mapConsole.reset(new (std::nothrow) CMapConsole(keys.get()));
    map.reset(new (std::nothrow) CPindleLevelMap());
    if (map)
        map->Load(false);
    // The map is null when its allocation failed. Execute tests for that before it uses the
    // pointer.
    if (mapConsole)
        mapConsole->SetMap(map.get());
    return true;
}

bool CMapTask::Init() { return Start(nullptr); }

// After Stop there is no map, but the key set is still there, so an Update would still step the
// camera.
void CMapTask::Update()
{
    if (map)
        map->Update();
    keys->Step();
}

void CMapTask::Stop()
{
    mapConsole.reset();
    map.reset();
}

bool CMapTask::ExecuteCommand(const std::string& line)
{
    // The result is true even without a console, and the console's answer is discarded.
    if (mapConsole)
        mapConsole->Execute(line);
    return true;
}

}  // namespace pindle
