// Fuzzes the XML reader: the input is read as a text (the one-line form of level pictures)
// and as a file (line by line), and every part of each tree is read back. A parser without
// a handler and one that only counts events must survive the same input.

#include <cstddef>
#include <cstdint>

#include "xml_fixture.h"

namespace {

struct CCountingHandler : vosk::CXmlHandlerInterface
{
    int starts = 0;
    int ends = 0;
    void StartElement(const std::string& name, const vosk::CXmlAttributeList& attributes) override
    {
        ++starts;
        FUZZ_CHECK(!name.empty());
        for (std::size_t i = 1; i < attributes.size(); ++i)
            FUZZ_CHECK(attributes[i - 1].name < attributes[i].name);  // sorted, each name once
    }
    void EndElement(const std::string&) override { ++ends; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    const std::string text = fuzzsupport::Text(data, size);

    fuzzsupport::CTree tree = fuzzsupport::ParseText(text);
    const int nodes = fuzzsupport::Exercise(tree.get());
    fuzzsupport::Exercise(fuzzsupport::ParseAsFile(text).get());

    vosk::CXmlParser silent;
    silent.ParseString(text);

    CCountingHandler counter;
    vosk::CXmlParser counting;
    counting.ParseString(text, counter);
    FUZZ_CHECK(nodes <= counter.starts);
    return 0;
}
