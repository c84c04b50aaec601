// Fuzzes background files: the input is read both as a background element file (root
// "BackgroundData", added by the background handler from a data file) and as the content of
// a level's "Background" element; both backgrounds are triggered, shown and hidden, then
// written and read back.
// Properties: after one settling pass writing and reading agree; the element added from the
// file is there, with its id, whatever the file holds.


#include <cstddef>
#include <cstdint>

#include "game_fixture.h"
#include "xml_fixture.h"
#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/cslowdrawer.h"

namespace {

const char* const kFile = "data/fuzz/background.xml";

fuzzsupport::CTree Written(pindle::CBackgroundHandler& handler)
{
    fuzzsupport::CTree root(vosk::CXmlNode::CreateNewNode());
    root->SetName("Background");
    vosk::CXmlFileSys fs(root.get(), vosk::CXmlFileSys::MODE_WRITE);
    handler.Serialize(fs);
    return root;
}

void Read(pindle::CBackgroundHandler& handler, vosk::CXmlNode* root)
{
    vosk::CXmlFileSys fs(root, vosk::CXmlFileSys::MODE_READ);
    handler.Serialize(fs);
}

void Play(pindle::CBackgroundHandler& handler)
{
    handler.ShowElement("fuzz");
    handler.TriggerElements();
    handler.HideElement("fuzz");
    handler.ShowElement("fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::SetUpGame();
    static fuzzsupport::CMemoryFile file("pindle_fuzz_background");
    static bool linked = file.LinkAs(kFile);
    FUZZ_CHECK(linked);
    file.Write(data, size);

    {
        pindle::CBackgroundHandler handler;
        handler.AddElement(kFile, "fuzz");
        FUZZ_CHECK(handler.GetElements().size() == 1);
        auto* element = dynamic_cast<pindle::CBackgroundDrawingDataImage*>(handler.GetElements().front());
        FUZZ_CHECK(element && element->GetId() == "fuzz");
        Play(handler);
        const fuzzsupport::CTree first = Written(handler);
        pindle::CBackgroundHandler again;
        Read(again, first.get());
        const fuzzsupport::CTree second = Written(again);
        pindle::CBackgroundHandler settled;
        Read(settled, second.get());
        FUZZ_CHECK(fuzzsupport::SameTree(second.get(), Written(settled).get()));
    }
    {
        fuzzsupport::CTree tree(vosk::XmlReadFile(kFile));
        if (tree) {
            pindle::CBackgroundHandler handler;
            Read(handler, tree.get());
            Play(handler);
                const fuzzsupport::CTree first = Written(handler);
            pindle::CBackgroundHandler again;
            Read(again, first.get());
            const fuzzsupport::CTree second = Written(again);
            pindle::CBackgroundHandler settled;
            Read(settled, second.get());
            FUZZ_CHECK(fuzzsupport::SameTree(second.get(), Written(settled).get()));
        }
    }
    pindle::StopAllSlowDrawers();
    return 0;
}
