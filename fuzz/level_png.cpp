// Fuzzes the level PNG readers: the input is a whole level file, read as the level list and
// the web client read it (ReadLevelPngXml, LoadLevelFromPng, ReadLevelPngWebId); a level
// the file gives is loaded into a physics task that lives for the whole run. The seeds are
// the level files the program writes of the shipped levels.
// Properties: the tree exists exactly when the level text does and holds an element; the
// level text is never longer than kMaxLevelTextSize; the readers agree with each other; at
// most one log line per reader; no body of the loaded level has a number that is not finite.

#include <cstddef>
#include <cstdint>

#include "game_fixture.h"
#include "xml_fixture.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/cwebapierror.h"
#include "pindle_full/levelpng.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::SetUpGame();
    static fuzzsupport::CMemoryFile file("pindle_fuzz_level_png");
    static pindle::CPhysicsTask* task = [] {
        // Kept for the whole run. Pictures are not repainted from their drawings on load (as in
        // the editor): painting is the graphics' work, and it would take most of each input's time.
        auto* made = new pindle::CPhysicsTask;
        made->SetRebuildGraphicsOnLoad(false);
        return made;
    }();
    file.Write(data, size);
    fuzzsupport::CLineCounter& lines = fuzzsupport::Lines();

    lines.lines = 0;
    bool newer = false;
    const std::string text = pindle::ReadLevelPngXml(file.Path(), false, &newer);
    FUZZ_CHECK(text.size() <= pindle::kMaxLevelTextSize);
    FUZZ_CHECK(lines.lines <= 2);  // a newer file's line and the tree's

    lines.lines = 0;
    fuzzsupport::CTree tree(pindle::LoadLevelFromPng(file.Path()));
    FUZZ_CHECK(lines.lines <= 2);
    FUZZ_CHECK(!tree || !text.empty());

    // Refusing newer files gives the same text, or none for a newer file.
    const std::string strict = pindle::ReadLevelPngXml(file.Path(), true, nullptr);
    FUZZ_CHECK(strict == (newer ? std::string() : text));

    pindle::CWebApiError error;
    fuzzsupport::CTree forTask(pindle::LoadLevelFromPng(*task, file.Path(), &error));
    FUZZ_CHECK(!forTask || tree);
    FUZZ_CHECK(!newer || !forTask);
    if (forTask && tree)
        FUZZ_CHECK(fuzzsupport::SameTree(forTask.get(), tree.get()));

    lines.lines = 0;
    const std::string webId = pindle::ReadLevelPngWebId(file.Path());
    FUZZ_CHECK(lines.lines <= 1);
    FUZZ_CHECK(webId.empty() || lines.lines == 0);  // an id only from a file that decodes

    if (tree) {
        task->LoadLevelFromXml(tree.get());
        fuzzsupport::CheckWorldFinite(task->GetWorld());
        task->Update(0.017f);
        fuzzsupport::CheckWorldFinite(task->GetWorld());
        pindle::StopAllSlowDrawers();
        task->ClearLevel();  // every input ends on the same empty level
    }
    return 0;
}
