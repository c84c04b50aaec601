#include "vosk/utils/xml/xml_parser.h"

#include <string_view>

#include "platform/file_system.h"
#include "vosk/utils/xml/xml_entities.h"
#include "vosk/utils/xml/xml_handler.h"
#include "vosk/utils/xml/xml_tag_reader.h"
#include "vosk/utils/xml/xml_text.h"

namespace vosk {

using namespace xml_detail;

namespace {

// Bytes inside an end tag read in one pass: up to its ">", on one line.
constexpr CByteSetExcept IsEndTagByte(">\n");

}  // namespace

class CXmlParser::CImpl
{
public:
    enum EState
    {
        STATE_TEXT = 0,
        STATE_TAG = 1
    };

    void SetHandler(CXmlHandlerInterface* newHandler)
    {
        handler = newHandler;
        builder = dynamic_cast<CXmlHandler*>(newHandler);
    }

    void Begin()
    {
        state = STATE_TEXT;
        text.clear();
        tag.clear();
        if (handler)
            handler->StartDocument();
    }

    void End()
    {
        if (handler)
            handler->EndDocument();
    }

    // One piece of input (a line of a file, or a whole text). A tag or text run that lies
    // inside the piece is handled where it lies; only runs spread over pieces are collected.
    void Feed(std::string_view piece)
    {
        piece = Trim(piece);
        for (;;) {
            if (builder && builder->IsStopped())
                return;
            if (state == STATE_TEXT) {
                const std::size_t open = !piece.empty() && piece[0] == '<' ? 0 : Find(piece, '<');
                if (open == npos) {
                    if (!piece.empty())
                        text.append(piece.data(), piece.size());
                    return;
                }
                state = STATE_TAG;
                if (!text.empty()) {
                    text.append(piece.data(), open);
                    FlushText(text);
                    text.clear();
                } else if (open > 0) {
                    FlushText(piece.substr(0, open));
                }
                piece = TrimFront(piece.substr(open + 1));
            }
            if (tag.empty()) {
                if (const std::size_t length = ReadCommonTag(piece)) {
                    state = STATE_TEXT;
                    piece = TrimFront(piece.substr(length));
                    continue;
                }
            }
            const std::size_t close = Find(piece, '>');
            if (close == npos) {
                tag.append(piece.data(), piece.size());
                return;
            }
            if (tag.empty() && !IsOpenComment(piece.substr(0, close))) {
                state = STATE_TEXT;
                ProcessTag(piece.substr(0, close));
            } else {
                tag.append(piece.data(), close);
                if (IsOpenComment(tag)) {
                    tag += '>';
                    piece = piece.substr(close + 1);
                    continue;
                }
                state = STATE_TEXT;
                ProcessTag(tag);
                tag.clear();
            }
            piece = TrimFront(piece.substr(close + 1));
        }
    }

    // A file's contents, line by line.
    void FeedLines(std::string_view rest)
    {
        for (;;) {
            if (builder && builder->IsStopped())
                return;
            if (const std::size_t used = FeedCommonLine(rest)) {
                rest.remove_prefix(used);
                continue;
            }
            const std::size_t lineFeed = Find(rest, '\n');
            if (lineFeed == npos) {
                Feed(rest);
                return;
            }
            Feed(rest.substr(0, lineFeed));
            rest.remove_prefix(lineFeed + 1);
        }
    }

    // A line of a file that starts with a common tag (blanks aside), read without first
    // looking for the line's end: the same as feeding the line. `rest` starts at the line;
    // returns how much of it was used (the line and its line feed), or 0 when the line is
    // left to Feed.
    std::size_t FeedCommonLine(std::string_view rest)
    {
        if (state != STATE_TEXT || !text.empty() || !tag.empty())
            return 0;
        std::size_t i = SkipBlanks(rest, 0);
        if (i == rest.size() || rest[i] != '<')
            return 0;
        i = SkipBlanks(rest, i + 1);
        const std::size_t length = ReadCommonTag(rest.substr(i));
        if (length == 0)
            return 0;
        i += length;
        std::size_t end = i;
        while (end < rest.size() && IsTrailingBlank(rest[end]))
            ++end;
        if (end == rest.size())
            return end;
        if (rest[end] == '\n')
            return end + 1;
        // More on this line: the rest of it is fed.
        const std::size_t lineFeed = Find(rest.substr(i), '\n');
        if (lineFeed == npos) {
            Feed(rest.substr(i));
            return rest.size();
        }
        Feed(rest.substr(i, lineFeed));
        return i + lineFeed + 1;
    }

private:
    // The common tags, read in one pass where they lie: an end tag for the tree builder
    // (which needs no name), and the common start tag. `piece` starts after the "<" and the
    // blanks after it. Returns the length read, up to and with the ">", or 0 for any other
    // tag. Neither kind is looked for past a line feed (where a file's line would end).
    std::size_t ReadCommonTag(std::string_view piece)
    {
        if (piece.empty())
            return 0;
        if (piece[0] == '/') {
            if (!builder)
                return 0;
            const std::size_t i =
                static_cast<std::size_t>(IsEndTagByte.SkipLetters(piece.data() + 1, piece.data() + piece.size()) - piece.data());
            if (i == piece.size() || piece[i] != '>')
                return 0;
            builder->CloseElement();
            return i + 1;
        }
        const std::size_t length = tagReader.ReadCommon(piece);
        if (length != 0)
            SendStartTag();
        return length;
    }

    // A comment runs to "-->", so a ">" inside it does not end it.
    static bool IsOpenComment(std::string_view t)
    {
        return t.size() >= 3 && t[0] == '!' && t[1] == '-' && t[2] == '-' &&
               !(t.size() >= 5 && t[t.size() - 2] == '-' && t[t.size() - 1] == '-');
    }

    void FlushText(std::string_view run)
    {
        while (run.size() >= 2 && run.back() == '\n')
            run.remove_suffix(1);
        if (run.empty())
            return;
        run = Trim(run);
        if (builder && Find(run, '&') == npos) {
            builder->TakeText(run);
            return;
        }
        AssignDecoded(decoded, run);
        if (builder)
            builder->TakeText(decoded);
        else if (handler)
            handler->Characters(decoded);
    }

    void ProcessTag(std::string_view t)
    {
        t = Trim(t);
        while (t.size() >= 2 && t.back() == '\n')
            t.remove_suffix(1);
        if (t.empty())
            return;
        if (t.front() == '/') {
            SendEndTag(t.substr(1));
            return;
        }
        if (t.front() == '!' || t.front() == '?')
            return;
        if (tagReader.Read(t))
            SendStartTag();
    }

    void SendEndTag(std::string_view endName)
    {
        if (builder) {
            builder->CloseElement();
        } else if (handler) {
            name.assign(endName.data(), endName.size());
            handler->EndElement(name);
        }
    }

    // The start tag the tag reader holds.
    void SendStartTag()
    {
        const std::string_view elementName = tagReader.GetName();
        const bool empty = tagReader.IsEmptyElement();
        if (builder) {
            builder->OpenElement(elementName, tagReader.GetAttributes(), tagReader.GetAttributeCount());
            if (empty)
                builder->CloseElement();
            return;
        }
        if (!handler)
            return;
        // Other handlers are given strings.
        name.assign(elementName.data(), elementName.size());
        const std::size_t count = tagReader.GetAttributeCount();
        const CXmlAttributeView* views = tagReader.GetAttributes();
        attributes.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            attributes[i].name.assign(views[i].name.data(), views[i].name.size());
            attributes[i].value.assign(views[i].value.data(), views[i].value.size());
        }
        handler->StartElement(name, attributes);
        if (empty)
            handler->EndElement(name);
    }

    static void AssignDecoded(std::string& out, std::string_view run)
    {
        if (Find(run, '&') == npos) {
            out.assign(run.data(), run.size());
        } else {
            out.clear();
            AppendXmlDecoded(out, run);
        }
    }

    CXmlHandlerInterface* handler = nullptr;
    CXmlHandler* builder = nullptr;  // the handler, when it builds a tree
    int state = STATE_TEXT;
    std::string text;
    std::string tag;
    std::string decoded;
    CXmlTagReader tagReader;
    // What handlers other than the tree builder are given.
    std::string name;
    CXmlAttributeList attributes;
};

CXmlParser::CXmlParser() : impl(new CImpl) {}

CXmlParser::~CXmlParser() = default;

void CXmlParser::SetHandler(CXmlHandlerInterface* handler) { impl->SetHandler(handler); }

bool CXmlParser::ParseFile(const std::string& fileName)
{
    impl->Begin();
    std::string contents;
    // A FIFO or a device is refused rather than waited on.
    const bool read = platform::ReadRegularFile(fileName, contents);
    if (read)
        impl->FeedLines(contents);
    impl->End();
    return read;
}

bool CXmlParser::ParseFile(const std::string& fileName, CXmlHandlerInterface* handler)
{
    SetHandler(handler);
    return ParseFile(fileName);
}

bool CXmlParser::ParseFile(const std::string& fileName, CXmlHandlerInterface& handler)
{
    return ParseFile(fileName, &handler);
}

void CXmlParser::ParseLines(const std::string& text, CXmlHandlerInterface& handler)
{
    SetHandler(&handler);
    impl->Begin();
    impl->FeedLines(text);
    impl->End();
}

void CXmlParser::ParseString(const std::string& text)
{
    impl->Begin();
    impl->Feed(text);
    impl->End();
}

void CXmlParser::ParseString(const std::string& text, CXmlHandlerInterface* handler)
{
    SetHandler(handler);
    ParseString(text);
}

void CXmlParser::ParseString(const std::string& text, CXmlHandlerInterface& handler)
{
    ParseString(text, &handler);
}

}  // namespace vosk
