// Fuzzes the level reader: the input is a level file, loaded by one physics task that lives
// for the whole run over a small level of a ball, a box on a wall pin and a star, then
// written, saved as text and read back with LoadLevelFromXml, and written again, then
// stepped a few fixed steps and written once more; the level is cleared at the end. The seeds are the shipped levels
// and a level of every element.
// Properties: after every load no body has a position, angle, velocity or mass that is not a
// finite number, nor after the steps; a file the loader refuses leaves the previous level as
// it was (the same save); a loaded level saved and loaded again gives the same save.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "game_fixture.h"
#include "xml_fixture.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cslowdrawer.h"
#include "vosk/utils/xml/xml_stream_handler.h"

namespace {

fuzzsupport::CTree Saved(pindle::CPhysicsTask& task) { return fuzzsupport::CTree(task.SaveLevelToXml()); }

const char* const kPreviousLevel =
    "<Level version=\"1.8.0\"><Collectables><Collectable><Position x=\"2\" y=\"-3\"/><Radius>1</Radius>"
    "</Collectable></Collectables><WallPins><WallPin><Position x=\"-3\" y=\"0\"/><Radius>0.25</Radius>"
    "</WallPin></WallPins><World><Bodies>"
    "<Body><Position x=\"0\" y=\"-8\"/><Shapes><Shape shape_type=\"0\"><Radius>0.75</Radius></Shape></Shapes>"
    "<Gfx shape=\"1\" type=\"file\"><GameSpecificData>da_ball</GameSpecificData></Gfx></Body>"
    "<Body><Position x=\"-3\" y=\"0\"/><Shapes><Shape shape_type=\"2\"><Vertices><Vertex x=\"-1\" y=\"-1\"/>"
    "<Vertex x=\"1\" y=\"-1\"/><Vertex x=\"1\" y=\"1\"/><Vertex x=\"-1\" y=\"1\"/></Vertices></Shape></Shapes>"
    "<Gfx shape=\"0\" type=\"file\"><GameSpecificData>box</GameSpecificData></Gfx></Body>"
    "</Bodies></World></Level>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::SetUpGame();
    static fuzzsupport::CMemoryFile file("pindle_fuzz_level");
    static pindle::CPhysicsTask* task = [] {
        // Kept for the whole run. Pictures are not repainted from their drawings on load (as in
        // the editor): painting is the graphics' work, and it would take most of each input's time.
        auto* made = new pindle::CPhysicsTask;
        made->SetRebuildGraphicsOnLoad(false);
        return made;
    }();
    static const fuzzsupport::CTree previous = fuzzsupport::ParseText(kPreviousLevel);
    file.Write(data, size);

    task->LoadLevelFromXml(previous.get());
    const fuzzsupport::CTree before = Saved(*task);
    if (!task->LoadLevel(file.Path())) {
        const fuzzsupport::CTree after = Saved(*task);
        FUZZ_CHECK(fuzzsupport::SameTree(before.get(), after.get()));
        fuzzsupport::CheckWorldFinite(task->GetWorld());
        task->ClearLevel();
        return 0;
    }
    fuzzsupport::CheckWorldFinite(task->GetWorld());

    const fuzzsupport::CTree first = Saved(*task);
    FUZZ_CHECK(first);
    // Saved as the editor saves a level file, and read back from that text.
    const fuzzsupport::CTree reread = fuzzsupport::ParseAsFile(vosk::XmlTreeToString(first.get()));
    FUZZ_CHECK(fuzzsupport::SameTree(first.get(), reread.get()));
    task->LoadLevelFromXml(reread.get());
    fuzzsupport::CheckWorldFinite(task->GetWorld());
    const fuzzsupport::CTree second = Saved(*task);
    FUZZ_CHECK(fuzzsupport::SameTree(first.get(), second.get()));

    for (int i = 0; i < 4; ++i)
        task->Update(0.017f);
    fuzzsupport::CheckWorldFinite(task->GetWorld());
    const fuzzsupport::CTree stepped = Saved(*task);
    FUZZ_CHECK(stepped);
    pindle::StopAllSlowDrawers();
    // Every input ends on the same empty level, so the run's allocations balance.
    task->ClearLevel();
    return 0;
}
