// Reading and writing a level-sized document (about 2,000 elements with attributes) with the
// engine's XML layer and, side by side, with pugixml; prints the engine/pugixml ratios of median
// times over repetitions of both sides interleaved. Goals: reading a file, reading one-line text
// and writing, each no slower than pugixml ("GOAL NOT MET" when missed, the exit status stays 0). Fails (exit status 1) when a reader misses
// elements, when the two sides' trees differ in content, or when a side's written text does not
// read back as the tree it wrote.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "vosk/utils/xml/xml.h"
#include "goals.h"
#include "interleaved_runs.h"

namespace {

using vosk::CAnyContainer;
using vosk::CXmlNode;

CXmlNode* Add(CXmlNode* parent, const std::string& name)
{
    CXmlNode* node = CXmlNode::CreateNewNode();
    node->SetName(name);
    if (parent)
        parent->AddChild(node);
    return node;
}

void AddPoint(CXmlNode* parent, const std::string& name, float x, float y)
{
    CXmlNode* node = Add(parent, name);
    node->AddAttribute("x", CAnyContainer(x));
    node->AddAttribute("y", CAnyContainer(y));
}

// A level: metadata, then 250 bodies of 8 elements each.
CXmlNode* MakeLevel()
{
    CXmlNode* level = Add(nullptr, "Level");
    level->AddAttribute("version", CAnyContainer(std::string("1.3.0")));
    CXmlNode* meta = Add(level, "MetaData");
    meta->AddAttribute("is_editable", CAnyContainer(true));
    Add(meta, "LevelName")->SetContent("Plome & \"Grisk\" <3");
    Add(meta, "Author")->SetContent("someone");
    CXmlNode* world = Add(level, "World");
    for (int i = 0; i < 250; ++i) {
        CXmlNode* body = Add(world, "Body");
        body->AddAttribute("id", CAnyContainer(i));
        body->AddAttribute("is_static", CAnyContainer(i % 3 == 0));
        body->AddAttribute("collisionGroup", CAnyContainer(i % 7));
        AddPoint(body, "Position", 12.5f * i, -3.25f * i);
        AddPoint(body, "Velocity", 0.125f * i, 9.75f);
        Add(body, "Rotation")->SetContent(std::to_string(0.01 * i));
        CXmlNode* color = Add(body, "SpriteColor");
        for (const char* channel : {"r", "g", "b", "a"})
            color->AddAttribute(channel, CAnyContainer(i % 256));
        Add(body, "Gfx")->AddAttribute("file", CAnyContainer(std::string("data/gfx/body_") + std::to_string(i % 9) + ".xml"));
        CXmlNode* shape = Add(body, "Shape");
        shape->AddAttribute("friction", CAnyContainer(0.3f));
        shape->AddAttribute("density", CAnyContainer(1.0f));
        AddPoint(shape, "Vertex", 1.0f * i, 2.0f);
    }
    return level;
}

struct CDocument
{
    std::string indented;
    std::string oneLine;
    std::string file;
    int elements = 0;

    CDocument()
    {
        CXmlNode* level = MakeLevel();
        indented = vosk::XmlTreeToString(level);
        oneLine = vosk::XmlTreeToString(level, true);
        CXmlNode::FreeNode(level);
        file = "/tmp/vosk_xml_bench_" + std::to_string(::getpid()) + ".xml";
        std::ofstream(file, std::ios::binary) << indented;
        for (char c : indented)
            elements += c == '<' ? 1 : 0;
        elements /= 2;
    }
    ~CDocument() { std::remove(file.c_str()); }
};

const CDocument& Document()
{
    static CDocument document;
    return document;
}

void BM_Parse_File_Vosk(benchmark::State& state)
{
    const CDocument& doc = Document();
    for (auto _ : state) {
        CXmlNode* root = vosk::XmlReadFile(doc.file);
        benchmark::DoNotOptimize(root);
        CXmlNode::FreeNode(root);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.indented.size()));
    state.counters["elements"] = doc.elements;
}

void BM_Parse_File_Pugixml(benchmark::State& state)
{
    const CDocument& doc = Document();
    for (auto _ : state) {
        pugi::xml_document tree;
        benchmark::DoNotOptimize(tree.load_file(doc.file.c_str()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.indented.size()));
}

void BM_Parse_String_Vosk(benchmark::State& state)
{
    const CDocument& doc = Document();
    for (auto _ : state) {
        vosk::CXmlParser parser;
        vosk::CXmlHandler handler;
        parser.ParseString(doc.oneLine, handler);
        benchmark::DoNotOptimize(handler.GetRootNode());
        CXmlNode::FreeNode(handler.GetRootNode());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.oneLine.size()));
}

// The reader alone: events go to a handler that keeps nothing.
void BM_Parse_String_VoskEventsOnly(benchmark::State& state)
{
    const CDocument& doc = Document();
    vosk::CXmlHandlerInterface ignore;
    for (auto _ : state) {
        vosk::CXmlParser parser;
        parser.ParseString(doc.oneLine, ignore);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.oneLine.size()));
}

void BM_Parse_String_Pugixml(benchmark::State& state)
{
    const CDocument& doc = Document();
    for (auto _ : state) {
        pugi::xml_document tree;
        benchmark::DoNotOptimize(tree.load_string(doc.oneLine.c_str()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.oneLine.size()));
}

void BM_Write_Vosk(benchmark::State& state)
{
    const CDocument& doc = Document();
    CXmlNode* root = vosk::XmlReadFile(doc.file);
    for (auto _ : state) {
        std::ostringstream out;
        vosk::CXmlStreamHandler writer;
        writer.WriteNodeTree(root, out);
        benchmark::DoNotOptimize(out.str().size());
    }
    CXmlNode::FreeNode(root);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.indented.size()));
}

void BM_Write_Pugixml(benchmark::State& state)
{
    const CDocument& doc = Document();
    pugi::xml_document tree;
    tree.load_file(doc.file.c_str());
    for (auto _ : state) {
        std::ostringstream out;
        tree.save(out, "  ", pugi::format_default | pugi::format_no_declaration);
        benchmark::DoNotOptimize(out.str().size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.indented.size()));
}

BENCHMARK(BM_Parse_File_Vosk)->Repetitions(9);
BENCHMARK(BM_Parse_File_Pugixml)->Repetitions(9);
BENCHMARK(BM_Parse_String_Vosk)->Repetitions(9);
BENCHMARK(BM_Parse_String_VoskEventsOnly)->Repetitions(9);
BENCHMARK(BM_Parse_String_Pugixml)->Repetitions(9);
BENCHMARK(BM_Write_Vosk)->Repetitions(9);
BENCHMARK(BM_Write_Pugixml)->Repetitions(9);

// Keeps every repetition's time per iteration (CPU ns) of each benchmark; the ratios printed at
// the end are ratios of the two sides' medians over repetitions interleaved with each other's.
class CRatioReporter : public bench::CMedianReporter
{
public:
    void PrintRatio(const std::string& what, const std::string& vosk, const std::string& pugixml) const
    {
        const double v = Median(vosk), p = Median(pugixml);
        if (v <= 0 || p <= 0)
            return;
        std::printf("%-28s engine / pugixml = %.2f (medians %.1f / %.1f us of %zu repetitions)\n", what.c_str(),
                    v / p, v / 1e3, p / 1e3, Count(vosk));
    }
};

int CountElements(const CXmlNode* root)
{
    int count = 0;
    std::vector<const CXmlNode*> work;
    if (root)
        work.push_back(root);
    while (!work.empty()) {
        const CXmlNode* node = work.back();
        work.pop_back();
        ++count;
        for (int i = 0; i < node->GetChildCount(); ++i)
            work.push_back(node->GetChild(i));
    }
    return count;
}

int CountElements(const pugi::xml_node& parent)
{
    int count = 0;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            count += 1 + CountElements(child);
    return count;
}

// Whether the engine's element and pugixml's hold the same: name, text, attributes (the
// engine gives them in name order, pugixml in document order, which the writer made the same)
// and children, all the way down. Text is what both readers give after their own trimming and
// decoding: pugixml keeps the blanks around a text, the engine trims them.
bool SameTree(const CXmlNode* node, const pugi::xml_node& other)
{
    if (!node || other.type() != pugi::node_element || node->GetName() != other.name())
        return false;
    const std::string text = other.child_value();
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::string trimmed =
        first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (node->GetContent() != trimmed)
        return false;
    int index = 0;
    for (pugi::xml_attribute attribute = other.first_attribute(); attribute; attribute = attribute.next_attribute(), ++index) {
        if (index >= node->GetAttributeCount() || node->GetAttributeName(index) != attribute.name() ||
            node->GetAttributeText(index) != attribute.value())
            return false;
    }
    if (index != node->GetAttributeCount())
        return false;
    int child = 0;
    for (pugi::xml_node element = other.first_child(); element; element = element.next_sibling()) {
        if (element.type() != pugi::node_element)
            continue;
        if (child >= node->GetChildCount() || !SameTree(node->GetChild(static_cast<unsigned int>(child)), element))
            return false;
        ++child;
    }
    return child == node->GetChildCount();
}

// Every reader finds every element of the document with the same content, or the times
// compare unequal work.
bool CheckReads()
{
    const CDocument& doc = Document();
    CXmlNode* fromFile = vosk::XmlReadFile(doc.file);
    vosk::CXmlParser parser;
    vosk::CXmlHandler handler;
    parser.ParseString(doc.oneLine, handler);
    const int engineFile = CountElements(fromFile);
    const int engineText = CountElements(handler.GetRootNode());
    pugi::xml_document tree;
    tree.load_file(doc.file.c_str());
    pugi::xml_document treeFromText;
    treeFromText.load_string(doc.oneLine.c_str());
    const int pugixml = CountElements(tree);
    const int pugixmlText = CountElements(treeFromText);
    const bool all = engineFile == doc.elements && engineText == doc.elements && pugixml == doc.elements &&
                     pugixmlText == doc.elements;
    const bool same = SameTree(fromFile, tree.document_element()) &&
                      SameTree(handler.GetRootNode(), treeFromText.document_element());
    CXmlNode::FreeNode(fromFile);
    CXmlNode::FreeNode(handler.GetRootNode());
    // What the engine writes reads back, in pugixml, as the tree it wrote; what pugixml writes
    // reads back, in the engine, as pugixml's tree.
    CXmlNode* written = vosk::XmlReadFile(doc.file);
    std::ostringstream engineOut, pugixmlOut;
    vosk::CXmlStreamHandler writer;
    writer.WriteNodeTree(written, engineOut);
    tree.save(pugixmlOut, "  ", pugi::format_default | pugi::format_no_declaration);
    pugi::xml_document engineWritten;
    engineWritten.load_string(engineOut.str().c_str());
    vosk::CXmlParser reparser;
    vosk::CXmlHandler rehandler;
    reparser.ParseLines(pugixmlOut.str(), rehandler);
    const bool sameText = SameTree(written, engineWritten.document_element()) &&
                          SameTree(rehandler.GetRootNode(), tree.document_element());
    CXmlNode::FreeNode(written);
    CXmlNode::FreeNode(rehandler.GetRootNode());
    std::printf("elements read: engine %d from the file, %d from the text; pugixml %d and %d: %s; trees %s; "
                "written texts read back %s\n",
                engineFile, engineText, pugixml, pugixmlText, all ? "all" : "MISSING ELEMENTS",
                same ? "the same" : "DIFFER", sameText ? "the same" : "DIFFERENT");
    return all && same && sameText;
}

}  // namespace

int main(int argc, char** argv)
{
    // The two sides' repetitions interleaved: the machine's other load weighs on both alike.
    bench::CInterleavedArguments arguments(argc, argv);
    if (!bench::Initialize(arguments))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nDocument: %d elements, %zu bytes indented\n", Document().elements, Document().indented.size());
    reporter.PrintRatio("parse file:", "BM_Parse_File_Vosk", "BM_Parse_File_Pugixml");
    reporter.PrintRatio("parse one-line text:", "BM_Parse_String_Vosk", "BM_Parse_String_Pugixml");
    reporter.PrintRatio("write:", "BM_Write_Vosk", "BM_Write_Pugixml");
    std::printf("Goals (no slower than pugixml):\n");
    bench::PrintRatioGoal("parse file: engine / pugixml", reporter.Median("BM_Parse_File_Vosk"),
                          reporter.Median("BM_Parse_File_Pugixml"), bench::EGoal::kAtMost, 1);
    bench::PrintRatioGoal("parse one-line text: engine / pugixml", reporter.Median("BM_Parse_String_Vosk"),
                          reporter.Median("BM_Parse_String_Pugixml"), bench::EGoal::kAtMost, 1);
    bench::PrintRatioGoal("write: engine / pugixml", reporter.Median("BM_Write_Vosk"),
                          reporter.Median("BM_Write_Pugixml"), bench::EGoal::kAtMost, 1);
    const bool ok = CheckReads();
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
