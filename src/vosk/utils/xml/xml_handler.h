#pragma once
// CXmlHandler: builds an element tree from the parser's events.
//
// Each start tag makes a node under the open element (the first one becomes the root); text
// replaces the open element's content (the last run inside an element wins); an end tag
// closes the open element whatever name it carries. When a document holds several top-level
// elements the last one is the root and the earlier trees are freed.
//
// The parser hands this handler its texts as views (no copies on the way), and nodes are
// built one after another in chunks taken for the document (CXmlNodeChunk), larger as the
// document grows (the first one sized to the input when the parser tells its length), each node taking just the room its attributes need, and each text a place
// of its own at the next free place, which the parser may write it into directly (a text
// room: decoded as it is read, no copy between). Only a text too long for a chunk (over a
// quarter of the largest) goes to the heap. A chunk's unused reserve
// goes back when the handler leaves it: when it is full, at the end of the document, or
// when the handler is destroyed.
//
// A watcher, when one is set, is asked before each element is made and before each text is
// kept; when it refuses one the tree stops there: nothing more is added, and the parser stops
// reading at the next tag. The handler counts what it makes (elements, attributes, bytes of
// text, and with those the element names and the bytes of the texts the parser skips:
// comments, declarations, CDATA sections, text outside any element, end tags' names, the
// blanks and line feeds between tags and at the ends of texts) and, for a watcher, holds the attributes and bytes
// (kept or skipped) to the watcher's limits itself
// (a test against a count per element and text, no call per attribute): a start tag whose
// attributes would pass them stops the tree before they are read into views (AdmitsTag). A
// reader that checks a document against limits thus never builds more than the limits allow.
// Without a watcher an element costs one test of a pointer and the counts more.
//
// The handler never frees the tree it hands out: the caller takes the root with GetRootNode
// and frees it with CXmlNode::FreeNode. Depends on the parser and the node. Main thread only.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "vosk/utils/xml/xml_node.h"
#include "vosk/utils/xml/xml_node_arena.h"
#include "vosk/utils/xml/xml_parser.h"

namespace vosk {

// What a tree held when its reading ended: elements made, their attributes, and the bytes of
// its texts (element texts as given, element names, attribute names and values, and the texts
// the reading skipped: comments, declarations, text outside any element, end tags' names, the
// blanks and line feeds between tags and at the ends of texts, and what entities take beyond
// the characters they stand for). Only the markup of the common start tag is left out: "<",
// ">", "/", the =" before each value and the " after it, and one blank before each attribute
// and before the tag's end; a start tag of any other shape counts whole.
struct CXmlTreeCounts
{
    std::size_t elements = 0;
    std::size_t attributes = 0;
    std::size_t textBytes = 0;
};

// The most attributes and text bytes a watched tree may hold, all elements together.
struct CXmlTreeLimits
{
    std::size_t attributes = SIZE_MAX;
    std::size_t textBytes = SIZE_MAX;
};

enum class EXmlTreeLimit
{
    kAttributes,
    kTextBytes,
};

class CXmlElementWatcher
{
public:
    virtual ~CXmlElementWatcher() = default;
    // Whether the element `name` may be made under `father` (null: a top-level element). The
    // father holds the children made before this one.
    virtual bool Admit(const CXmlNode* father, std::string_view name) = 0;
    // Whether `element` may be given the text (asked for each text; the last one is kept).
    virtual bool AdmitText(const CXmlNode* element, std::string_view text)
    {
        (void)element;
        (void)text;
        return true;
    }
    // The limits the handler holds the tree to; asked when the watcher is set.
    virtual CXmlTreeLimits GetTreeLimits() const { return CXmlTreeLimits(); }
    // The handler stopped the tree at one of those limits.
    virtual void OnTreeLimit(EXmlTreeLimit limit) { (void)limit; }
};

// Final: the parser calls the view forms below directly, so overrides would be passed by.
class CXmlHandler final : public CXmlHandlerInterface
{
public:
    CXmlHandler() = default;
    ~CXmlHandler() override;
    CXmlHandler(const CXmlHandler&) = delete;
    CXmlHandler& operator=(const CXmlHandler&) = delete;

    void StartDocument() override;
    void EndDocument() override;
    void Characters(const std::string& text) override;
    void StartElement(const std::string& name, const CXmlAttributeList& attributes) override;
    void EndElement(const std::string& name) override;

    // The root of the last parse, or null when it found no element.
    CXmlNode* GetRootNode() const { return root; }
    // True when the last parse found a root and closed every element it opened (a file cut
    // short leaves some open), and no element was refused.
    bool IsComplete() const { return root && !current && !stopped; }

    // The watcher asked before each element and text is kept, and its limits (not owned;
    // null: none, and no limits).
    void SetWatcher(CXmlElementWatcher* newWatcher);
    // True when the last parse stopped at the watcher's refusal or at one of its limits.
    bool IsStopped() const { return stopped; }
    // What the last parse made, up to where it stopped.
    const CXmlTreeCounts& GetCounts() const { return counts; }

private:
    // The parser's events as it gives them to a tree builder: texts as views, valid during
    // the call; attributes sorted by name, each name once.
    friend class CXmlParser;
    void TakeText(std::string_view text);
    // Whether a text of `bytes` bytes for the open element keeps within the watcher's limit
    // of text bytes; stops the tree when it does not. Without a watcher, true.
    bool AdmitsTextBytes(std::size_t bytes);
    // Counts `bytes` of text the tree does not keep (a comment, a declaration, a text outside
    // any element, the blanks and line feeds the parser passes over, an end tag's name);
    // false, and the tree stopped, when they pass the watcher's limit of text bytes (or the
    // tree had stopped already). Without a watcher the limit is SIZE_MAX: an addition and a
    // test, as on the parser's busiest paths (a stopped tree's limit is 0, so that the test
    // alone tells both).
    VOSK_XML_INLINE bool SkipText(std::size_t bytes)
    {
        counts.textBytes += bytes;
        if (counts.textBytes > skipLimit)
            return PassedSkipLimit(bytes);
        return true;
    }
    // Counts `bytes` of text passed over before the tree stopped, which the caller made sure
    // keep within the limit (see CXmlParser's BuildLines): no test.
    VOSK_XML_INLINE void CountSkippedText(std::size_t bytes) { counts.textBytes += bytes; }
    // How many bytes of text the tree may still count before it stops (without a watcher,
    // SIZE_MAX less the count): the parser scans no run of blanks further than one past it.
    std::size_t TextBytesLeft() const { return counts.textBytes < skipLimit ? skipLimit - counts.textBytes : 0; }
    // Where the parser writes a text for KeepText: [begin, end), in the current chunk.
    struct CTextRoom
    {
        char* begin = nullptr;
        char* end = nullptr;
    };
    // The length of the input about to be read, told after StartDocument: the document's
    // first chunk is taken large enough for the nodes such an input makes at most (about
    // eight bytes of nodes to a byte of input, as many short elements make), up to the
    // largest size, so a document of a few KB is read into one or two chunks rather than
    // through each smaller size in turn (every chunk costs its taking and giving back).
    void ExpectInput(std::size_t bytes)
    {
        firstShift = CXmlNodeChunk::minShift;
        while (firstShift < CXmlNodeChunk::maxShift && (std::size_t{1} << firstShift) < 8 * bytes)
            ++firstShift;
    }
    // Whether there is an open element a text would go to.
    bool HasOpenElement() const { return current != nullptr; }
    // A room for a text of up to `least` bytes, and as much more as the current chunk has
    // left, up to textWindow bytes; a new chunk is taken when the current one lacks `least`.
    // An empty room (nothing open) when the text is too long for a chunk or no memory is left.
    CTextRoom OpenTextRoom(std::size_t least);
    // Keeps the `size` bytes written at the start of the open room as the open element's text
    // (as TakeText would), and closes the room.
    void KeepText(std::size_t size);
    // Closes the open room without keeping anything.
    void CloseTextRoom();
    // For a start tag the tag reader would read on its general path (the text between "<"
    // and ">"): false, and the tree stopped, when its "=" signs (one for each attribute the
    // reader would make, and any inside quoted values) pass the attributes left. Without a
    // watcher, true.
    bool AdmitsTag(std::string_view tag);
    // `readable` is how many bytes can be read from the name's start (at least its length).
    void OpenElement(std::string_view name, std::size_t readable, const CXmlAttributeView* attributes,
                     std::size_t count)
    {
        const std::size_t textSize = TextSizeOf(attributes, count);
        OpenNode(name, readable, count, textSize, textSize,
                 [&](CXmlNode& node, std::size_t) { node.AddSortedAttributes(attributes, count); });
    }
    // The same with the attributes as the start tag holds them (see
    // CXmlNode::AddTagAttributes, which is given `textSize`).
    template <class TView>
    VOSK_XML_INLINE void OpenTagElement(std::string_view name, std::size_t readable, const TView* attributes, std::size_t count,
                        std::size_t textSize)
    {
        // The tag's attribute text less the =" before each value, and the " and blank after
        // every value but the last.
        const std::size_t counted = count > 0 ? textSize - (4 * count - 2) : 0;
        OpenNode(name, readable, count, textSize, counted,
                 [&](CXmlNode& node, std::size_t size) VOSK_XML_INLINE_LAMBDA {
                     node.AddTagAttributes(attributes, count, size);
                 });
    }
    void CloseElement()
    {
        if (current)
            current = current->GetFather();
    }
    // The length of the end tag `tag` (what follows its "<", "/" first) up to and with its
    // ">" when it names the open element and has its most common shape, "/name>"; else 0.
    // Any end tag closes the open element: this only spares the reader a scan for the ">"
    // (no name holds one, so the ">" after the name is the first).
    VOSK_XML_INLINE std::size_t OpenElementEndTag(std::string_view tag) const
    {
        if (!current)
            return 0;
        const std::size_t n = current->name.size();
        return tag.size() >= n + 2 && tag[n + 1] == '>' && xml_detail::SameBytes(tag.data() + 1, current->name.data(), n)
                   ? n + 2
                   : 0;
    }

    // Every element is opened here: asked of the watcher, made under the open element with
    // room for `count` attributes of `textSize` bytes of text (`attributeBytes` of them the
    // names and values), given them by fill(node, textSize) when there are any, and left open.
    template <class TFill>
    VOSK_XML_INLINE void OpenNode(std::string_view name, std::size_t readable, std::size_t count,
                                  std::size_t textSize, std::size_t attributeBytes, TFill&& fill)
    {
        // The element's name counts as text, with its attributes' names and values.
        const std::size_t bytes = name.size() + attributeBytes;
        if (watcher && !Admitted(name, count, bytes))
            return;
        CXmlNode* node = NewNode(name, readable, CXmlNode::RoomFor(count, textSize));
        if (!node)
            return;
        ++counts.elements;
        counts.attributes += count;
        counts.textBytes += bytes;
        if (count > 0)
            fill(*node, textSize);
        Attach(node);
    }
    // The bytes of the names and values of `count` attributes (fields name and value, each
    // with size()).
    template <class TAttribute>
    static std::size_t TextSizeOf(const TAttribute* attributes, std::size_t count)
    {
        std::size_t textSize = 0;
        for (std::size_t i = 0; i < count; ++i)
            textSize += attributes[i].name.size() + attributes[i].value.size();
        return textSize;
    }
    // False when the element, with `count` attributes and `bytes` bytes of text (its name and
    // its attributes' names and values), passes the watcher's limits or the watcher refuses it (the tree stops there for
    // good).
    bool Admitted(std::string_view name, std::size_t count, std::size_t bytes);
    // Ends the tree for good: later text and end tags go nowhere.
    void Stop();
    // Stops the tree at a limit and tells the watcher; false.
    bool StopAt(EXmlTreeLimit limit);
    // SkipText's `bytes` passed the limit of text bytes, or the tree had stopped: they are
    // taken back out of the count, and the tree stops (if it had not); false.
    bool PassedSkipLimit(std::size_t bytes);
    // A node with `room` bytes of room (CXmlNode::RoomFor) in the next free place, made
    // under the open element (Attach links it); null when no memory is left.
    VOSK_XML_INLINE CXmlNode* NewNode(std::string_view name, std::size_t room)
    {
        void* place = NextPlace(sizeof(CXmlNode) + room);
        return place ? new (place) CXmlNode(name, room, chunkShift, current) : nullptr;
    }
    // The same for a name at least `readable` bytes of input start with.
    VOSK_XML_INLINE CXmlNode* NewNode(std::string_view name, std::size_t readable, std::size_t room)
    {
        if (name.size() > CXmlNode::shortName || readable < CXmlNode::shortName)
            return NewNode(name, room);
        void* place = NextPlace(sizeof(CXmlNode) + room);
        return place ? new (place) CXmlNode(CXmlNode::CShortName{name.data(), name.size()}, room, chunkShift, current)
                     : nullptr;
    }
    // `bytes` (a multiple of 8, a node's at most) in the current chunk, or in a new one
    // when they do not fit; counted as one node of the chunk.
    VOSK_XML_INLINE void* NextPlace(std::size_t bytes)
    {
        if (static_cast<std::size_t>(placesEnd - nextPlace) < bytes && !TakeChunk())
            return nullptr;
        void* place = nextPlace;
        nextPlace += bytes;
        ++placed;
        memorypool_detail::MarkInUse(place, bytes);
        return place;
    }
    // Leaves the current chunk for a new one with at least `least` bytes of places (the next
    // size up, or larger to hold them); false when no memory is left.
    bool TakeChunk(std::size_t least = 0);
    // Whether the watcher lets the open element keep `text`; counts its bytes when it does,
    // and stops the tree when it does not.
    bool AdmitsText(std::string_view text);
    // Gives back the open element's content (there is one) where it lies.
    void DropContent();
    // Links a node NewNode made to the open element, or makes it the root.
    VOSK_XML_INLINE void Attach(CXmlNode* node)
    {
        if (current)
            current->LinkLastChild(node);
        else
            AttachRoot(node);
        current = node;
    }
    // A further top-level element replaces the earlier tree.
    void AttachRoot(CXmlNode* node);
    // Leaves the current chunk: gives back its reserve less the nodes placed in it.
    void ReleaseSpare();
    // Leaves the current chunk and the document its chunks make (the next node starts a new
    // one), noting the root the document has.
    void LeaveDocument();

    CXmlNode* root = nullptr;
    CXmlNode* current = nullptr;
    CXmlElementWatcher* watcher = nullptr;
    CXmlTreeLimits limits;
    CXmlTreeCounts counts;
    bool stopped = false;
    // The limit of text bytes SkipText holds the count to: the watcher's, 0 once the tree
    // stopped.
    std::size_t skipLimit = SIZE_MAX;

    // The chunk nodes are placed in: [nextPlace, placesEnd) is free, and `placed` nodes were
    // placed there. Chunks double in size with the document up to the largest size, so a
    // small document takes little.
    CXmlNodeChunk* chunk = nullptr;
    char* nextPlace = nullptr;
    char* placesEnd = nullptr;
    std::uint32_t placed = 0;
    unsigned chunkShift = 0;
    // The size of the document's first chunk (ExpectInput), as a power of two.
    unsigned firstShift = CXmlNodeChunk::minShift;
    // The end of the open text room (marked in use up to there), or null.
    char* roomEnd = nullptr;
    // The most a text room reaches beyond what is asked for: a longer text is left to the
    // paths that measure it first.
    static constexpr std::size_t textWindow = 4096;
    // The longest text place a chunk is given (a quarter of the largest chunk).
    static constexpr std::size_t maxTextPlace = (std::size_t{1} << CXmlNodeChunk::maxShift) / 4;
    // The head of the chunks of the document being read (CXmlNodeChunk), held until the
    // handler leaves the document.
    CXmlNodeChunk* document = nullptr;
};

}  // namespace vosk
