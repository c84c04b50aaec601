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

    // Room for `n` more bytes (and a few spare, which Blanks writes over).
    void Room(std::size_t n)
    {
        if (static_cast<std::size_t>(end - p) < n + kSpare)
            Grow(n + kSpare);
    }
    // The writes below need the room made first.
    void Put(char c) { *p++ = c; }
    void Put(std::string_view piece)
    {
        xml_detail::CopyBytes(p, piece.data(), piece.size());
        p += piece.size();
    }
    void Blanks(std::size_t n)
    {
        for (std::size_t i = 0; i < n; i += 8)
            std::memcpy(p + i, "        ", 8);
        p += n;
    }
    // `value` escaped (room for six bytes a byte, the longest entity, made here).
    void PutEscaped(std::string_view value, bool edgeBlanks)
    {
        Room(value.size() * 6);
        p = AppendXmlEscaped(p, value, edgeBlanks);
    }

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

}  // namespace

// The same text WriteStartTag, WriteText and WriteEndTag write, made in `text`; with a stream,
// `text` goes to it whenever it holds `pieceSize` bytes.
void CXmlStreamHandler::AppendNodeTree(const CXmlNode* node, std::string& text, std::ostream* out,
                                       std::size_t pieceSize)
{
    struct CFrame
    {
        const CXmlNode* node;
        int nextChild;
    };
    if (!node)
        return;
    CTextWriter writer = out ? CTextWriter(*out, pieceSize) : CTextWriter(text);
    // Indent of the line about to be written; none on one line.
    auto indent = [this]() { return oneLine ? std::size_t(0) : static_cast<std::size_t>(std::max(depth, 0)) * 2; };
    const std::size_t lineEnd = oneLine ? 0 : 1;
    std::vector<CFrame> open;
    open.push_back(CFrame{node, -1});
    while (!open.empty()) {
        CFrame& frame = open.back();
        const CXmlNode& current = *frame.node;
        if (frame.nextChild < 0) {
            const std::string& name = current.GetName();
            writer.Room(indent() + name.size() + 4);
            writer.Blanks(indent());
            writer.Put('<');
            writer.Put(name);
            if (current.GetAttributeCount() > 0) {
                writer.Put(' ');
                current.VisitAttributesByName([&writer](std::string_view attributeName, std::string_view value) {
                    writer.Room(attributeName.size() + 2);
                    writer.Put(attributeName);
                    writer.Put('=');
                    writer.Put('"');
                    writer.PutEscaped(value, false);
                    writer.Room(2);
                    writer.Put('"');
                    writer.Put(' ');
                });
            }
            writer.Room(2);
            writer.Put('>');
            if (lineEnd)
                writer.Put('\n');
            ++depth;
            const std::string& content = current.GetContent();
            if (!content.empty()) {
                writer.Room(indent());
                writer.Blanks(indent());
                writer.PutEscaped(content, true);
                writer.Room(1);
                if (lineEnd)
                    writer.Put('\n');
            }
            frame.nextChild = 0;
        }
        if (frame.nextChild < current.GetChildCount()) {
            const CXmlNode* child = current.GetChild(static_cast<unsigned int>(frame.nextChild++));
            open.push_back(CFrame{child, -1});
        } else {
            --depth;
            const std::string& name = current.GetName();
            writer.Room(indent() + name.size() + 4);
            writer.Blanks(indent());
            writer.Put('<');
            writer.Put('/');
            writer.Put(name);
            writer.Put('>');
            if (lineEnd)
                writer.Put('\n');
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
