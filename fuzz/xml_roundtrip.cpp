// Fuzzes XML read-write-read round trips: whatever tree the reader makes from the input
// must be written so that reading the text back gives the same tree. Checked for the
// one-line form read from memory (level pictures, solutions), for the indented form read
// from a file (every XML file of the game), and across the two (a level taken from a
// picture and saved as a file). Names are written as they are, so a name holding a line
// feed (only a text read from memory can make one) cannot cross into a file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "xml_fixture.h"

namespace {

bool NameHoldsLineFeed(const vosk::CXmlNode* root)
{
    std::vector<const vosk::CXmlNode*> work;
    if (root)
        work.push_back(root);
    while (!work.empty()) {
        const vosk::CXmlNode* node = work.back();
        work.pop_back();
        if (node->GetName().find('\n') != std::string::npos)
            return true;
        for (int i = 0; i < node->GetAttributeCount(); ++i) {
            if (node->GetAttributeName(i).find('\n') != std::string::npos)
                return true;
        }
        for (int i = 0; i < node->GetChildCount(); ++i)
            work.push_back(node->GetChild(i));
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    const std::string text = fuzzsupport::Text(data, size);

    fuzzsupport::CTree line = fuzzsupport::ParseText(text);
    const std::string written = vosk::XmlTreeToString(line.get(), true);
    fuzzsupport::CTree lineAgain = fuzzsupport::ParseText(written);
    FUZZ_CHECK(fuzzsupport::SameTree(line.get(), lineAgain.get()));
    FUZZ_CHECK(vosk::XmlTreeToString(lineAgain.get(), true) == written);

    fuzzsupport::CTree file = fuzzsupport::ParseAsFile(text);
    const std::string indented = vosk::XmlTreeToString(file.get());
    fuzzsupport::CTree fileAgain = fuzzsupport::ParseAsFile(indented);
    FUZZ_CHECK(fuzzsupport::SameTree(file.get(), fileAgain.get()));

    FUZZ_CHECK(fuzzsupport::SameTree(file.get(), fuzzsupport::ParseText(vosk::XmlTreeToString(file.get(), true)).get()));
    if (!NameHoldsLineFeed(line.get()))
        FUZZ_CHECK(fuzzsupport::SameTree(line.get(), fuzzsupport::ParseAsFile(vosk::XmlTreeToString(line.get())).get()));
    return 0;
}
