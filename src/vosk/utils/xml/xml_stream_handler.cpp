#include "vosk/utils/xml/xml_stream_handler.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "vosk/utils/xml/xml_entities.h"

namespace vosk {

void CXmlStreamHandler::WriteLine(std::ostream& out)
{
    if (!oneLine && depth > 0)
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ');
    if (!oneLine)
        line += '\n';
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void CXmlStreamHandler::WriteText(const std::string& text, std::ostream& out)
{
    line.clear();
    AppendXmlEscapedText(line, text);
    WriteLine(out);
}

void CXmlStreamHandler::WriteStartTag(const std::string& name, const CXmlAttributeList& attributes,
                                      std::ostream& out)
{
    line.clear();
    line += '<';
    line += name;
    if (!attributes.empty()) {
        line += ' ';
        for (const CXmlAttribute& attribute : attributes) {
            line += attribute.name;
            line += "=\"";
            AppendXmlEscapedAttribute(line, attribute.value);
            line += "\" ";
        }
    }
    line += '>';
    WriteLine(out);
    ++depth;
}

void CXmlStreamHandler::WriteEndTag(const std::string& name, std::ostream& out)
{
    --depth;
    line.clear();
    line += "</";
    line += name;
    line += '>';
    WriteLine(out);
}

void CXmlStreamHandler::WriteNodeTree(const CXmlNode* node, std::ostream& out)
{
    // Pieces of 16 KiB: large enough to make stream calls rare, small enough to stay in the
    // processor's nearest caches while they are made.
    std::string unused;
    AppendNodeTree(node, unused, &out, 1 << 14);
}

void CXmlStreamHandler::WriteNodeTree(const CXmlNode* node, std::string& text)
{
    AppendNodeTree(node, text, nullptr, 0);
}

namespace {

char* PutBytes(char* to, std::string_view piece)
{
    xml_detail::CopyBytes(to, piece.data(), piece.size());
    return to + piece.size();
}

// Blanks in runs of eight: up to seven bytes past the end are written over.
char* PutBlanks(char* to, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += 8)
        std::memcpy(to + i, "        ", 8);
    return to + n;
}

}  // namespace

namespace xml_detail {

// Writes through a pointer: into a string's own bytes, the string grown ahead of the writing
// (doubling) and cut to what was written at the end; or, for a stream, into a buffer of its
// own that goes to the stream in pieces. Each piece of text costs a test of the room left and
// a copy.
class CTextWriter
{
public:
    explicit CTextWriter(std::string& text) : text(&text), used(text.size()) { Point(); }
    CTextWriter(std::ostream& stream, std::size_t pieceSize)
        : out(&stream), pieceSize(pieceSize), own(new char[pieceSize * 2]), ownSize(pieceSize * 2)
    {
        p = own.get();
        end = p + ownSize;
    }
    ~CTextWriter()
    {
        if (out)
            Flush();
        else
            text->resize(Used());
    }
    CTextWriter(const CTextWriter&) = delete;
    CTextWriter& operator=(const CTextWriter&) = delete;

    // Room for `n` more bytes (and a few spare, which PutBlanks writes over).
    void Room(std::size_t n)
    {
        if (static_cast<std::size_t>(end - p) < n + kSpare)
            Grow(n + kSpare);
    }
    // Where the next byte goes: the caller makes room, writes through its own pointer (the
    // compiler keeps a local one in a register) and hands the new end back with Advance.
    char* Cursor() const { return p; }
    void Advance(char* to) { p = to; }

    // With a stream: what was written goes to it once it makes a piece.
    void FlushWhenFull()
    {
        if (out && static_cast<std::size_t>(p - own.get()) >= pieceSize)
            Flush();
    }

private:
    static constexpr std::size_t kSpare = 8;

    std::size_t Used() const { return static_cast<std::size_t>(p - text->data()); }
    void Flush()
    {
        out->write(own.get(), static_cast<std::streamsize>(p - own.get()));
        p = own.get();
    }
    void Point()
    {
        p = &(*text)[0] + used;
        end = &(*text)[0] + text->size();
    }
    void Grow(std::size_t n)
    {
        if (out) {
            Flush();
            if (ownSize < n) {
                ownSize = n;
                own.reset(new char[ownSize]);
                p = own.get();
            }
            end = own.get() + ownSize;
            return;
        }
        used = Used();
        text->resize(std::max(text->size() * 2, used + n + 4096));
        Point();
    }

    std::string* text = nullptr;
    std::size_t used = 0;
    std::ostream* out = nullptr;
    std::size_t pieceSize = 0;
    std::unique_ptr<char[]> own;
    std::size_t ownSize = 0;
    char* p = nullptr;
    char* end = nullptr;
};

}  // namespace xml_detail

using xml_detail::CTextWriter;

// The start tag and the content of an element, with a test of the room for each attribute and
// one for the rest, written through a local pointer.
void CXmlStreamHandler::WriteStart(const CXmlNode& node, CTextWriter& writer)
{
    const std::size_t pad = oneLine ? 0 : static_cast<std::size_t>(std::max(depth, 0)) * 2;
    const std::string& name = node.GetName();
    writer.Room(pad + name.size() + 2);
    char* q = PutBlanks(writer.Cursor(), pad);
    *q++ = '<';
    q = PutBytes(q, name);
    if (node.GetAttributeCount() > 0) {
        *q++ = ' ';
        node.VisitAttributesByName([&writer, &q](std::string_view attributeName, std::string_view value) {
            // Escaping makes at most six bytes of one.
            writer.Advance(q);
            writer.Room(attributeName.size() + 4 + value.size() * 6);
            q = PutBytes(writer.Cursor(), attributeName);
            *q++ = '=';
            *q++ = '"';
            q = AppendXmlEscaped(q, value, false);
            *q++ = '"';
            *q++ = ' ';
        });
    }
    const std::string_view content = node.GetContentView();
    const std::size_t contentPad = oneLine ? 0 : pad + 2;
    writer.Advance(q);
    writer.Room(2 + contentPad + content.size() * 6 + 1);
    q = writer.Cursor();
    *q++ = '>';
    if (!oneLine)
        *q++ = '\n';
    ++depth;
    if (!content.empty()) {
        q = PutBlanks(q, contentPad);
        q = AppendXmlEscaped(q, content, true);
        if (!oneLine)
            *q++ = '\n';
    }
    writer.Advance(q);
}

// The same text WriteStartTag, WriteText and WriteEndTag write, made in `text`; with a stream,
// `text` goes to it whenever it holds `pieceSize` bytes.
void CXmlStreamHandler::AppendNodeTree(const CXmlNode* node, std::string& text, std::ostream* out,
                                       std::size_t pieceSize)
{
    struct CFrame
    {
        const CXmlNode* node;
        const CXmlNode* nextChild;  // the next child to write; null: the end tag is next
    };
    if (!node)
        return;
    CTextWriter writer = out ? CTextWriter(*out, pieceSize) : CTextWriter(text);
    // Indent of the line about to be written; none on one line.
    auto indent = [this]() { return oneLine ? std::size_t(0) : static_cast<std::size_t>(std::max(depth, 0)) * 2; };
    const std::size_t lineEnd = oneLine ? 0 : 1;
    std::vector<CFrame> open;
    WriteStart(*node, writer);
    open.push_back(CFrame{node, node->FirstChild()});
    while (!open.empty()) {
        CFrame& frame = open.back();
        if (const CXmlNode* child = frame.nextChild) {
            frame.nextChild = frame.node->ChildAfter(child);
            WriteStart(*child, writer);
            open.push_back(CFrame{child, child->FirstChild()});
        } else {
            --depth;
            const std::string& name = frame.node->GetName();
            const std::size_t pad = indent();
            writer.Room(pad + name.size() + 4);
            char* q = PutBlanks(writer.Cursor(), pad);
            *q++ = '<';
            *q++ = '/';
            q = PutBytes(q, name);
            *q++ = '>';
            if (lineEnd)
                *q++ = '\n';
            writer.Advance(q);
            open.pop_back();
        }
        writer.FlushWhenFull();
    }
}

std::string XmlTreeToString(const CXmlNode* node, bool oneLine)
{
    std::string text;
    CXmlStreamHandler writer;
    writer.SetOneLine(oneLine);
    writer.WriteNodeTree(node, text);
    return text;
}

}  // namespace vosk
