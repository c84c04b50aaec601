// Fuzzes record serialization: the input is read as an XML text into a small record with
// element and attribute keys of every basic kind, points, a rectangle, a nested record and
// repeated elements, both from memory and through LoadXmlFile. The record read from the input
// is then written and read back twice: after the first pass (which brings numbers to their
// written precision) a write and a read must give the same record.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "xml_fixture.h"

namespace {

enum EShape : unsigned char
{
    SHAPE_BOX = 0,
    SHAPE_BALL = 1
};

struct CInner
{
    std::string label;
    int count = 0;
    std::vector<int> values;

    void Serialize(vosk::CXmlFileSys& fs)
    {
        VOSK_XML_ATTRIBUTE(fs, "label", label);
        VOSK_XML_ELEMENT(fs, "Count", count);
        if (fs.IsReading())
            vosk::XmlNodesToContainer(fs, values, "Value");
        else
            vosk::XmlContainerToNodes(fs, values, "Value");
    }
    bool operator==(const CInner& o) const { return label == o.label && count == o.count && values == o.values; }
};

struct CRecord
{
    int id = 0;
    std::string name = "level";
    float gravity = 9.81f;
    double scale = 1;
    bool editable = true;
    unsigned int flags = 0;
    unsigned char alpha = 255;
    EShape shape = SHAPE_BOX;
    std::string title;
    vosk::math::CVector2<int> position;
    vosk::math::CVector2<float> velocity;
    vosk::CRect<int> clip;
    CInner inner;
    std::list<std::string> tags;

    void Serialize(vosk::CXmlFileSys& fs)
    {
        VOSK_XML_ATTRIBUTE(fs, "id", id);
        VOSK_XML_ATTRIBUTE(fs, "name", name);
        VOSK_XML_ATTRIBUTE(fs, "editable", editable);
        VOSK_XML_ELEMENT(fs, "Gravity", gravity);
        VOSK_XML_ELEMENT(fs, "Scale", scale);
        VOSK_XML_ELEMENT(fs, "Flags", flags);
        VOSK_XML_ELEMENT(fs, "Alpha", alpha);
        VOSK_XML_ELEMENT(fs, "Shape", shape);
        VOSK_XML_ELEMENT(fs, "Title", title);
        VOSK_XML_ELEMENT(fs, "Position", position);
        VOSK_XML_ELEMENT(fs, "Velocity", velocity);
        VOSK_XML_ELEMENT(fs, "ClipRect", clip);
        VOSK_XML_ELEMENT(fs, "Inner", inner);
        if (fs.IsReading())
            vosk::XmlNodesToContainer(fs, tags, "Tag");
        else
            vosk::XmlContainerToNodes(fs, tags, "Tag");
    }
    bool operator==(const CRecord& o) const
    {
        return id == o.id && name == o.name && gravity == o.gravity && scale == o.scale && editable == o.editable &&
               flags == o.flags && alpha == o.alpha && shape == o.shape && title == o.title &&
               position == o.position && velocity == o.velocity && clip == o.clip && inner == o.inner &&
               tags == o.tags;
    }
};

CRecord WrittenAndRead(const CRecord& record)
{
    fuzzsupport::CTree written(vosk::XmlConvertFrom(record, "Record"));
    FUZZ_CHECK(written);
    fuzzsupport::CTree again = fuzzsupport::ParseText(vosk::XmlTreeToString(written.get(), true));
    FUZZ_CHECK(fuzzsupport::SameTree(written.get(), again.get()));
    CRecord read;
    vosk::XmlConvertTo(again.get(), read);
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    const std::string text = fuzzsupport::Text(data, size);

    CRecord record;
    fuzzsupport::CTree tree = fuzzsupport::ParseText(text);
    vosk::XmlConvertTo(tree.get(), record);

    // The same keys with the warnings on, as a developer would read a file.
    if (tree) {
        CRecord warned;
        vosk::CXmlFileSys fs(tree.get(), vosk::CXmlFileSys::MODE_READ, true);
        warned.Serialize(fs);
        FUZZ_CHECK(warned == record);
    }

    static fuzzsupport::CMemoryFile file("pindle_fuzz_record");
    file.Write(text);
    CRecord loaded;
    vosk::LoadXmlFile(loaded, file.Path(), "Record");

    const CRecord settled = WrittenAndRead(record);
    FUZZ_CHECK(WrittenAndRead(settled) == settled);
    return 0;
}
