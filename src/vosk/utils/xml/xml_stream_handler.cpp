#include "vosk/utils/xml/xml_stream_handler.h"

#include <algorithm>
#include <cstring>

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
    // Pieces of 32 KiB: large enough to make stream calls rare, small enough to stay in the
    // ordinary heap.
    const std::size_t pieceSize = 1 << 15;
    line.clear();
    line.reserve(pieceSize + pieceSize / 2);
    AppendNodeTree(node, line, &out, pieceSize);
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    line.clear();
}

void CXmlStreamHandler::WriteNodeTree(const CXmlNode* node, std::string& text)
{
    AppendNodeTree(node, text, nullptr, 0);
}

namespace {

// Writes into a string's own bytes through a pointer: the string is grown ahead of the
// writing (doubling), so each piece costs a test of the room left and a copy, and is cut to
// what was written at the end.
class CTextWriter
{
public:
    explicit CTextWriter(std::string& text) : text(text), used(text.size()) { Point(); }
    ~CTextWriter() { text.resize(Used()); }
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

    std::size_t Used() const { return static_cast<std::size_t>(p - text.data()); }
    // Hands what was written to the stream and starts again at the string's start.
    void Flush(std::ostream& out)
    {
        out.write(text.data(), static_cast<std::streamsize>(Used()));
        p = &text[0];
    }

private:
    static constexpr std::size_t kSpare = 8;

    void Point()
    {
        p = &text[0] + used;
        end = &text[0] + text.size();
    }
    void Grow(std::size_t n)
    {
        used = Used();
        text.resize(std::max(text.size() * 2, used + n + 4096));
        Point();
    }

    std::string& text;
    std::size_t used;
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
    CTextWriter writer(text);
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
        if (out && writer.Used() >= pieceSize)
            writer.Flush(*out);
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
