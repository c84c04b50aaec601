// The engine's XML reader and writer beside pugixml, on the same work in the same process;
// prints the engine/pugixml ratios of processor time (the median of the ratios of pairs timed
// next to each other, see below), with the wall-time ratios beside them. Goals, each no slower
// than pugixml ("GOAL NOT MET" when missed, the exit status stays 0):
// - a level-sized document (about 2,000 elements with attributes): reading its file, reading it
//   as one line of text, writing it;
// - generated documents from 1 KB to 4 MB in four shapes (flat: many short siblings; deep:
//   chains of nested elements; attributes: elements with many attributes; text: elements with
//   long texts), each read from memory line by line as a file is read.
//
// Both sides work in the same state. They are timed in pairs of batches of about 2 ms each,
// one batch of each side, the side that goes first alternating (101 pairs; --pairs N), so
// that whatever else the machine does at a moment weighs on both alike, and the verdict is the
// median of the pairs' ratios; each batch follows one untimed parse of its own side, so both
// begin warm, whatever the other left in the caches.
// Their trees live in the same kind of memory, kept between parses as a program reading file
// after file keeps it: the engine's node arena places nodes in regions of huge pages (2 MiB)
// that it keeps, and pugixml takes its memory from a store of the same regions
// (platform::MapHugePages), kept for its next parse, through its own hook for allocation
// functions. Before, pugixml's memory lay in the C library's small pages while the engine's
// nodes lay in huge ones wherever the system granted them (a large document's tree then costs
// one address translation miss per 2 MiB on one side, per 4 KiB on the other), and each side's
// repetitions (Google Benchmark's, shuffled among all others) began in whatever memory and
// caches the benchmark before them had left, at moments seconds apart: the verdicts on the
// same documents moved between runs (0.5x to 1.8x). The C library's allocator, which both
// still use for the rest (the documents' texts, the engine's longer strings), is set (main) to
// keep what a freed document gave back instead of returning it to the system and faulting it
// in again page by page on the next parse. Printed at the end: the memory each side mapped,
// and how much of the process lies on huge pages.
// --benchmark_min_time=0 (the smoke run) times 3 pairs of each.
// Fails (exit status 1) when a reader misses elements, when the two sides' trees differ in
// content, or when a side's written text does not read back as the tree it wrote.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/huge_pages.h"
#include "vosk/utils/xml/xml.h"
#include "vosk/utils/xml/xml_node_arena.h"
#include "goals.h"

namespace {

using vosk::CAnyContainer;
using vosk::CXmlNode;

// pugixml's memory (its hook: pugi::set_memory_management_functions), from regions of huge
// pages as the engine's node arena takes its own: blocks of a power of two bytes (64 B and
// up, a 16-byte header first that names the size), cut one after another from a 2 MiB region
// (a block over 1 MiB gets regions of its own), each kept on a list of its size when freed and
// taken from there first, never given back to the system. pugixml asks for few blocks (its
// pages of 32 KiB, a copy of the document, long texts), so the kept lists stay short.
class CKeptPages
{
public:
    static void* Allocate(std::size_t size)
    {
        CKeptPages& pages = Shared();
        unsigned shift = kMinShift;
        while ((std::size_t{1} << shift) < size + kHeader)
            if (++shift >= kShifts)
                return nullptr;
        char* block = nullptr;
        if (!pages.kept[shift].empty()) {
            block = pages.kept[shift].back();
            pages.kept[shift].pop_back();
        } else {
            block = pages.Cut(std::size_t{1} << shift);
            if (!block)
                return nullptr;
        }
        *reinterpret_cast<std::size_t*>(block) = shift;
        return block + kHeader;
    }

    static void Deallocate(void* memory)
    {
        if (!memory)
            return;
        char* const block = static_cast<char*>(memory) - kHeader;
        Shared().kept[*reinterpret_cast<std::size_t*>(block)].push_back(block);
    }

    // The regions mapped (start, bytes).
    static const std::vector<std::pair<char*, std::size_t>>& Regions() { return Shared().regions; }

private:
    static constexpr unsigned kMinShift = 6, kShifts = 40;
    static constexpr std::size_t kHeader = 16;

    static CKeptPages& Shared()
    {
        static CKeptPages* pages = new CKeptPages;
        return *pages;
    }

    char* Cut(std::size_t bytes)
    {
        if (bytes > platform::kHugePageBytes / 2) {
            const std::size_t mapped = (bytes + platform::kHugePageBytes - 1) / platform::kHugePageBytes *
                                       platform::kHugePageBytes;
            std::string why;
            char* const region = platform::MapHugePages(mapped, why);
            if (region)
                regions.emplace_back(region, mapped);
            else
                std::fprintf(stderr, "xml_bench: no memory for pugixml: %s\n", why.c_str());
            return region;
        }
        if (std::size_t(end - next) < bytes) {
            std::string why;
            next = platform::MapHugePages(platform::kHugePageBytes, why);
            if (!next) {
                std::fprintf(stderr, "xml_bench: no memory for pugixml: %s\n", why.c_str());
                end = nullptr;
                return nullptr;
            }
            end = next + platform::kHugePageBytes;
            regions.emplace_back(next, platform::kHugePageBytes);
        }
        char* const block = next;
        next += bytes;
        return block;
    }

    std::vector<char*> kept[kShifts];
    char* next = nullptr;
    char* end = nullptr;
    std::vector<std::pair<char*, std::size_t>> regions;
};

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

// The level document's work on each side, one call each.
void ParseFileVosk()
{
    CXmlNode* root = vosk::XmlReadFile(Document().file);
    benchmark::DoNotOptimize(root);
    CXmlNode::FreeNode(root);
}

void ParseFilePugixml()
{
    pugi::xml_document tree;
    benchmark::DoNotOptimize(tree.load_file(Document().file.c_str()));
}

void ParseStringVosk()
{
    vosk::CXmlParser parser;
    vosk::CXmlHandler handler;
    parser.ParseString(Document().oneLine, handler);
    benchmark::DoNotOptimize(handler.GetRootNode());
    CXmlNode::FreeNode(handler.GetRootNode());
}

// The reader alone: events go to a handler that keeps nothing.
void ParseStringVoskEventsOnly()
{
    vosk::CXmlHandlerInterface ignore;
    vosk::CXmlParser parser;
    parser.ParseString(Document().oneLine, ignore);
}

void ParseStringPugixml()
{
    pugi::xml_document tree;
    benchmark::DoNotOptimize(tree.load_string(Document().oneLine.c_str()));
}

// The trees the writers write, read once.
CXmlNode* WrittenTreeVosk()
{
    static CXmlNode* root = vosk::XmlReadFile(Document().file);
    return root;
}

pugi::xml_document& WrittenTreePugixml()
{
    static pugi::xml_document* tree = [] {
        auto* made = new pugi::xml_document;
        made->load_file(Document().file.c_str());
        return made;
    }();
    return *tree;
}

void WriteVosk()
{
    std::ostringstream out;
    vosk::CXmlStreamHandler writer;
    writer.WriteNodeTree(WrittenTreeVosk(), out);
    benchmark::DoNotOptimize(out.str().size());
}

void WritePugixml()
{
    std::ostringstream out;
    WrittenTreePugixml().save(out, "  ", pugi::format_default | pugi::format_no_declaration);
    benchmark::DoNotOptimize(out.str().size());
}

// Generated documents, written as the engine's writer writes (two blanks of indent a level,
// attributes followed by a blank before ">"), so both readers take them alike.
enum EShape
{
    SHAPE_FLAT,
    SHAPE_DEEP,
    SHAPE_ATTRIBUTES,
    SHAPE_TEXT,
};
constexpr const char* shapeNames[] = {"flat", "deep", "attributes", "text"};
constexpr std::size_t documentSizes[] = {1 << 10, 4 << 10, 16 << 10, 64 << 10, 256 << 10, 1 << 20, 4 << 20};

std::string SizeName(std::size_t bytes)
{
    return bytes >= (1 << 20) ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes >> 10) + " KB";
}

void Indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(2 * depth), ' '); }

// One piece of the shape (a few elements under the root) with its number `i`.
void AppendPiece(std::string& out, EShape shape, int i)
{
    const std::string n = std::to_string(i);
    switch (shape) {
    case SHAPE_FLAT:
        Indent(out, 1);
        out += "<Item id=\"" + n + "\" >\n";
        Indent(out, 1);
        out += "</Item>\n";
        Indent(out, 1);
        out += "<Mark>\n";
        Indent(out, 1);
        out += "</Mark>\n";
        break;
    case SHAPE_DEEP: {
        // A chain of 24 elements, each holding the next, the innermost a short text.
        constexpr int depth = 24;
        for (int d = 0; d < depth; ++d) {
            Indent(out, d + 1);
            out += "<Node" + std::to_string(d % 8) + (d % 4 == 0 ? " at=\"" + n + "\" >\n" : ">\n");
        }
        Indent(out, depth + 1);
        out += n + "\n";
        for (int d = depth - 1; d >= 0; --d) {
            Indent(out, d + 1);
            out += "</Node" + std::to_string(d % 8) + ">\n";
        }
        break;
    }
    case SHAPE_ATTRIBUTES:
        Indent(out, 1);
        out += "<Body angle=\"0.25\" collisionGroup=\"" + std::to_string(i % 7) + "\" density=\"1.5\" file=\"data/gfx/body_" +
               std::to_string(i % 9) + ".xml\" friction=\"0.3\" id=\"" + n + "\" is_static=\"" +
               std::to_string(i % 2) + "\" name=\"body number " + n + "\" restitution=\"0.125\" x=\"" +
               std::to_string(12.5 * i) + "\" y=\"-3.75\" z=\"" + std::to_string(i % 5) + "\" >\n";
        Indent(out, 1);
        out += "</Body>\n";
        break;
    case SHAPE_TEXT:
        Indent(out, 1);
        out += "<Line key=\"line_" + n + "\" >\n";
        Indent(out, 2);
        out += "Line " + n +
               " of a long text: the ball rolls down the slope, past the stars &amp; the spikes, to land "
               "where the player's strokes &lt;led&gt; it, far from the edge of the island.\n";
        Indent(out, 1);
        out += "</Line>\n";
        break;
    }
}

// A document of the shape of about `bytes` bytes (whole pieces, at least `bytes`).
std::string MakeShapeDocument(EShape shape, std::size_t bytes)
{
    std::string out = "<Document>\n";
    for (int i = 0; out.size() + 12 < bytes; ++i)
        AppendPiece(out, shape, i);
    out += "</Document>\n";
    return out;
}

struct CShapeDocument
{
    std::string name;  // "flat 64 KB"
    std::string text;
    int elements = 0;
};

const std::vector<CShapeDocument>& ShapeDocuments()
{
    static const std::vector<CShapeDocument> documents = [] {
        std::vector<CShapeDocument> made;
        for (int shape = 0; shape < 4; ++shape) {
            for (std::size_t bytes : documentSizes) {
                CShapeDocument document;
                document.name = std::string(shapeNames[shape]) + " " + SizeName(bytes);
                document.text = MakeShapeDocument(static_cast<EShape>(shape), bytes);
                for (char c : document.text)
                    document.elements += c == '<' ? 1 : 0;
                document.elements /= 2;
                made.push_back(std::move(document));
            }
        }
        return made;
    }();
    return documents;
}

// The engine reads the text line by line, as it reads a file; pugixml reads it from a buffer,
// as it reads a file once loaded (copied into memory of its own, as the engine's file reader
// reads a file into memory).
void ReadShapeVosk(const CShapeDocument& document)
{
    vosk::CXmlParser parser;
    vosk::CXmlHandler handler;
    parser.ParseLines(document.text, handler);
    benchmark::DoNotOptimize(handler.GetRootNode());
    CXmlNode::FreeNode(handler.GetRootNode());
}

void ReadShapePugixml(const CShapeDocument& document)
{
    pugi::xml_document tree;
    benchmark::DoNotOptimize(tree.load_buffer(document.text.data(), document.text.size()));
}

double ThreadNs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e9 * double(t.tv_sec) + double(t.tv_nsec);
}

double WallNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return 1e9 * double(t.tv_sec) + double(t.tv_nsec);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One side's times per parse (ns), a figure for each of its timed batches.
struct SSideTimes
{
    std::vector<double> processor, wall;
};

// The two sides of a comparison timed in pairs of batches close in time, the side that goes
// first alternating: whatever else the machine does at a moment weighs on both alike. Every
// batch follows one untimed parse of its own side, so both begin warm, whatever the other side
// left in the caches. A batch takes about kBatchNs of the engine's processor time (at least
// one parse).
constexpr double kBatchNs = 2e6;
void TimePairs(const std::function<void()>& engine, const std::function<void()>& pugixml, int pairs,
               SSideTimes& engineTimes, SSideTimes& pugixmlTimes)
{
    engine();
    pugixml();
    const double begin = ThreadNs();
    engine();
    const double once = std::max(1.0, ThreadNs() - begin);
    const int batch = std::max(1, int(kBatchNs / once));
    for (int pair = 0; pair < pairs; ++pair) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool engineTurn = (turn == 0) == (pair % 2 == 0);
            const std::function<void()>& parse = engineTurn ? engine : pugixml;
            SSideTimes& times = engineTurn ? engineTimes : pugixmlTimes;
            parse();
            const double wall = WallNs();
            const double processor = ThreadNs();
            for (int i = 0; i < batch; ++i)
                parse();
            times.processor.push_back((ThreadNs() - processor) / batch);
            times.wall.push_back((WallNs() - wall) / batch);
        }
    }
}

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

// Both readers find every element of each generated document, with the same content.
bool CheckShapeReads()
{
    bool ok = true;
    for (const CShapeDocument& document : ShapeDocuments()) {
        vosk::CXmlParser parser;
        vosk::CXmlHandler handler;
        parser.ParseLines(document.text, handler);
        pugi::xml_document tree;
        tree.load_buffer(document.text.data(), document.text.size());
        const int engine = CountElements(handler.GetRootNode());
        const int pugixml = CountElements(tree);
        const bool same = SameTree(handler.GetRootNode(), tree.document_element());
        CXmlNode::FreeNode(handler.GetRootNode());
        if (engine != document.elements || pugixml != document.elements || !same) {
            std::printf("%s: elements read: engine %d, pugixml %d of %d; trees %s\n", document.name.c_str(), engine,
                        pugixml, document.elements, same ? "the same" : "DIFFER");
            ok = false;
        }
    }
    std::printf("generated documents: %s\n", ok ? "every element read, trees the same" : "READS DIFFER");
    return ok;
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
    return all && same && sameText && CheckShapeReads();
}

// The C library's allocator keeps the memory freed for the next parse, as the engine's node
// arena does: by default it gives back the top of its heap once more than its trim threshold
// is free there, and maps large blocks apart and unmaps them when freed, so a parse of a few
// MB after another one faults every page of its memory in again (in a virtual machine, more
// than the parse itself takes). The limits set: no trimming below 256 MiB of free top, and
// blocks up to 32 MiB taken from the heap.
void KeepFreedMemory()
{
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

// The process's memory on huge pages (kB), from the system's account of its mappings.
long HugePagesKb()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
        if (line.compare(0, 14, "AnonHugePages:") == 0)
            return std::atol(line.c_str() + 14);
    return -1;
}

// How much of the two sides' regions the system backs with huge pages: only they ask for them.
void PrintHugePages()
{
    std::size_t pugixmlBytes = 0;
    for (const auto& region : CKeptPages::Regions())
        pugixmlBytes += region.second;
    const double engine = double(vosk::CXmlNodeArena::Shared().GetMappedBytes()) / 1048576.0;
    const double pugixml = double(pugixmlBytes) / 1048576.0;
    const long huge = HugePagesKb();
    if (huge < 0)
        std::printf("memory: the engine's arena %.0f MiB, pugixml's %.0f MiB mapped (huge pages not known)\n", engine,
                    pugixml);
    else
        std::printf("memory: the engine's arena %.0f MiB and pugixml's %.0f MiB mapped, %.0f MiB of the process on huge "
                    "pages\n",
                    engine, pugixml, double(huge) / 1024.0);
}

// A comparison: the engine's work and pugixml's, timed in pairs.
struct SComparison
{
    SComparison(std::string what, std::string about, std::function<void()> engine, std::function<void()> pugixml,
                bool goal = true)
        : what(std::move(what)), about(std::move(about)), engine(std::move(engine)), pugixml(std::move(pugixml)),
          goal(goal)
    {
    }

    std::string what;   // "read flat 64 KB"
    std::string about;  // "(2721 elements)"
    std::function<void()> engine, pugixml;
    bool goal = true;
    SSideTimes engineTimes, pugixmlTimes;
};

// The ratios engine / pugixml of the pairs, each of two batches next to each other in time.
std::vector<double> PairRatios(const std::vector<double>& engine, const std::vector<double>& pugixml)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < engine.size() && i < pugixml.size(); ++i)
        if (pugixml[i] > 0)
            ratios.push_back(engine[i] / pugixml[i]);
    std::sort(ratios.begin(), ratios.end());
    return ratios;
}

// The verdict: the median of the pairs' ratios of processor time, and beside it of wall time.
// A ratio of the two sides' own medians would let a change of load in the course of a
// comparison (a neighbour's build starting) put the two medians in different states.
double Ratio(const SComparison& c)
{
    const std::vector<double> ratios = PairRatios(c.engineTimes.processor, c.pugixmlTimes.processor);
    return ratios.empty() ? bench::kNotMeasured : Median(ratios);
}

double WallRatio(const SComparison& c)
{
    const std::vector<double> ratios = PairRatios(c.engineTimes.wall, c.pugixmlTimes.wall);
    return ratios.empty() ? bench::kNotMeasured : Median(ratios);
}

void PrintComparison(const SComparison& c)
{
    // The middle half of the ratios of single pairs: how far one pair's verdict strays.
    const std::vector<double> ratios = PairRatios(c.engineTimes.processor, c.pugixmlTimes.processor);
    const double low = ratios.empty() ? 0 : ratios[ratios.size() / 4];
    const double high = ratios.empty() ? 0 : ratios[ratios.size() * 3 / 4];
    const std::string what = c.what + " " + c.about + ":";
    if (!c.goal) {
        std::printf("%-40s %.1f us (processor median of %zu batches)\n", what.c_str(),
                    Median(c.engineTimes.processor) / 1e3, c.engineTimes.processor.size());
        return;
    }
    std::printf("%-40s engine / pugixml = %.2f processor, %.2f wall (median pair; processor medians %.1f / %.1f us of "
                "%zu pairs; middle half of the pairs' ratios %.2f-%.2f)\n",
                what.c_str(), Ratio(c), WallRatio(c), Median(c.engineTimes.processor) / 1e3,
                Median(c.pugixmlTimes.processor) / 1e3, c.engineTimes.processor.size(), low, high);
}

}  // namespace

int main(int argc, char** argv)
{
    int pairs = 101;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_min_time=0", 22) == 0 && std::atof(argv[i] + 21) == 0) {
            pairs = 3;
        } else if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc) {
            pairs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--pairs N] [--benchmark_min_time=0]\n", argv[0]);
            return 2;
        }
    }
    KeepFreedMemory();
    pugi::set_memory_management_functions(CKeptPages::Allocate, CKeptPages::Deallocate);

    std::vector<SComparison> comparisons;
    const std::string level = "(" + std::to_string(Document().elements) + " elements, " +
                              std::to_string(Document().indented.size()) + " bytes indented)";
    comparisons.emplace_back("parse the level file", level, ParseFileVosk, ParseFilePugixml);
    comparisons.emplace_back("parse the level as one-line text", level, ParseStringVosk, ParseStringPugixml);
    comparisons.emplace_back("write the level", level, WriteVosk, WritePugixml);
    // The engine's reader alone (events to a handler that keeps nothing: the tree builder's own
    // paths unused), its time alone printed.
    comparisons.emplace_back("the engine's reader alone, one-line text", level, ParseStringVoskEventsOnly,
                           ParseStringPugixml, false);
    for (const CShapeDocument& document : ShapeDocuments())
        comparisons.emplace_back("read " + document.name, "(" + std::to_string(document.elements) + " elements)",
                               [&document] { ReadShapeVosk(document); },
                               [&document] { ReadShapePugixml(document); });
    for (SComparison& c : comparisons)
        TimePairs(c.engine, c.pugixml, pairs, c.engineTimes, c.pugixmlTimes);

    std::printf("Pairs of batches of about %.0f ms, one of each side, the first side alternating; times per parse "
                "(thread's processor time)\n",
                kBatchNs / 1e6);
    std::printf("Generated documents: read from memory line by line (pugixml: from a buffer)\n");
    for (const SComparison& c : comparisons)
        PrintComparison(c);
    std::printf("Goals (no slower than pugixml):\n");
    for (const SComparison& c : comparisons) {
        if (!c.goal)
            continue;
        char line[160];
        std::snprintf(line, sizeof(line), "%s: engine / pugixml, processor time (wall %.2fx)", c.what.c_str(),
                      WallRatio(c));
        bench::PrintGoal(line, Ratio(c), bench::EGoal::kAtMost, 1, "x");
    }
    const bool ok = CheckReads();
    PrintHugePages();
    return ok ? 0 : 1;
}
