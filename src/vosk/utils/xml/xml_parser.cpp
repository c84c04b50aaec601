#include "vosk/utils/xml/xml_parser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "vosk/utils/xml/xml_entities.h"
#include "vosk/utils/xml/xml_handler.h"
#include "vosk/utils/xml/xml_text_pair.h"

namespace vosk {

namespace {

const std::size_t npos = std::string_view::npos;

bool IsLeadingBlank(char c) { return c == ' ' || c == '\t'; }
bool IsTrailingBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimFront(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsLeadingBlank(text[i]))
        ++i;
    return text.substr(i);
}

std::string_view TrimBack(std::string_view text)
{
    std::size_t n = text.size();
    while (n > 0 && IsTrailingBlank(text[n - 1]))
        --n;
    return text.substr(0, n);
}

// Blanks and tabs at the start, blanks, tabs and carriage returns at the end; line feeds stay.
std::string_view Trim(std::string_view text) { return TrimBack(TrimFront(text)); }

std::size_t Find(std::string_view text, char c)
{
    const void* hit = text.empty() ? nullptr : std::memchr(text.data(), c, text.size());
    return hit ? static_cast<const char*>(hit) - text.data() : npos;
}

// First blank, tab or "/" that is not between double quotes.
std::size_t FindValueEnd(std::string_view text)
{
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ' ' || c == '\t' || c == '/'))
            return i;
    }
    return npos;
}

std::string_view StripQuotes(std::string_view text)
{
    if (!text.empty() && (text.front() == '"' || text.front() == '\''))
        text.remove_prefix(1);
    if (!text.empty() && (text.back() == '"' || text.back() == '\''))
        text.remove_suffix(1);
    return text;
}

void AssignDecoded(std::string& out, std::string_view text)
{
    if (Find(text, '&') == npos) {
        out.assign(text.data(), text.size());
    } else {
        out.clear();
        AppendXmlDecoded(out, text);
    }
}

// Bytes that may stand in a name in the common tag shape: all but blanks, tabs, line ends,
// "=", quotes and "/".
class CNameBytes
{
public:
    constexpr CNameBytes() : allowed()
    {
        for (int c = 0; c < 256; ++c)
            allowed[c] = true;
        for (unsigned char c : {' ', '\t', '=', '"', '\'', '/', '\r', '\n'})
            allowed[c] = false;
    }
    bool operator()(char c) const { return allowed[static_cast<unsigned char>(c)]; }

private:
    bool allowed[256];
};

constexpr CNameBytes IsNameChar;

bool ReadWholeFile(const std::string& fileName, std::string& contents)
{
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
        return false;
    contents.clear();
    // Read in one go when the size is known; whatever follows (a file still growing, or one
    // without a size) is read in chunks.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::rewind(file);
        if (size > 0) {
            contents.resize(static_cast<std::size_t>(size));
            contents.resize(std::fread(&contents[0], 1, contents.size(), file));
        }
    }
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        contents.append(chunk, got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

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
            if (state == STATE_TEXT) {
                const std::size_t open = !piece.empty() && piece[0] == '<' ? 0 : Find(piece, '<');
                if (open == npos) {
                    text.append(piece.data(), piece.size());
                    return;
                }
                state = STATE_TAG;
                if (text.empty()) {
                    FlushText(piece.substr(0, open));
                } else {
                    text.append(piece.data(), open);
                    FlushText(text);
                }
                text.clear();
                piece = TrimFront(piece.substr(open + 1));
            } else {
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
    }

private:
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
        std::string_view elementName;
        bool empty = false;
        if (!ScanWellFormedTag(t, elementName, empty)) {
            pending.clear();
            if (Find(t, '=') != npos)
                ParseAttributes(t);
            else
                name.assign(t.data(), t.size());
            views.clear();
            for (const CXmlAttribute& attribute : pending)
                views.push_back(CXmlAttributeView{attribute.name, attribute.value});
            // What is left of the tag is the name, with "/" after it for an empty element.
            elementName = name;
            empty = !elementName.empty() && elementName.back() == '/';
            if (empty) {
                elementName.remove_suffix(1);
                elementName = Trim(elementName);
            }
        }
        if (!elementName.empty())
            SendStartTag(elementName, empty);
    }

    // The common shape, as the writer writes it: a name, then attributes each after one blank
    // as name="value", then maybe "/" or " /". Reads it in one pass with the same result the
    // general attribute reader gives, leaving views of the attributes in `views` (values with
    // entities are decoded into `scratch`), the name in `elementName` and whether the tag
    // closes itself in `empty`. False for any other shape.
    bool ScanWellFormedTag(std::string_view t, std::string_view& elementName, bool& empty)
    {
        views.clear();
        scratch.clear();
        decodedValues.clear();
        const std::size_t n = t.size();
        const char* const s = t.data();
        std::size_t i = 0;
        while (i < n && IsNameChar(s[i]))
            ++i;
        if (i == 0)
            return false;
        const std::size_t nameEnd = i;
        while (i < n) {
            if (s[i] == '/' && i + 1 == n) {
                empty = true;
                break;
            }
            if (s[i] != ' ')
                return false;
            ++i;
            if (i + 1 == n && s[i] == '/') {
                empty = true;
                break;
            }
            const std::size_t attributeStart = i;
            while (i < n && IsNameChar(s[i]))
                ++i;
            if (i == attributeStart || i + 1 >= n || s[i] != '=' || s[i + 1] != '"')
                return false;
            const std::size_t attributeEnd = i;
            i += 2;
            const std::size_t valueStart = i;
            bool entities = false;
            while (i < n && s[i] != '"') {
                entities = entities || s[i] == '&';
                ++i;
            }
            if (i == n)
                return false;
            // Field by field: a whole-struct copy through the stack stalls on store forwarding.
            CXmlAttributeView& view = views.emplace_back();
            view.name = std::string_view(s + attributeStart, attributeEnd - attributeStart);
            view.value = std::string_view(s + valueStart, i - valueStart);
            if (entities) {
                // The view is pointed at the decoded text once the tag is read (`scratch`
                // may move while it grows).
                const std::size_t offset = scratch.size();
                AppendXmlDecoded(scratch, view.value);
                decodedValues.push_back(CDecodedValue{views.size() - 1, offset, scratch.size() - offset});
            }
            ++i;
        }
        for (const CDecodedValue& d : decodedValues)
            views[d.index].value = std::string_view(scratch.data() + d.offset, d.length);
        elementName = t.substr(0, nameEnd);
        return true;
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

    void SendStartTag(std::string_view elementName, bool empty)
    {
        SortViews();
        if (builder) {
            builder->OpenElement(elementName, views.data(), views.size());
            if (empty)
                builder->CloseElement();
            return;
        }
        if (!handler)
            return;
        // Other handlers are given strings.
        outgoingName.assign(elementName.data(), elementName.size());
        outgoing.resize(views.size());
        for (std::size_t i = 0; i < views.size(); ++i) {
            outgoing[i].name.assign(views[i].name.data(), views[i].name.size());
            outgoing[i].value.assign(views[i].value.data(), views[i].value.size());
        }
        handler->StartElement(outgoingName, outgoing);
        if (empty)
            handler->EndElement(outgoingName);
    }

    // Takes the attributes off the tag text from the left, one "=" at a time; what remains
    // of the text is the element name (left in `name`). Each round consumes one "=", so it
    // always ends, and each byte is looked at a bounded number of times.
    void ParseAttributes(std::string_view rest)
    {
        name.clear();
        for (;;) {
            if (name.empty())
                rest = TrimFront(rest);
            const std::size_t equals = Find(rest, '=');
            if (equals == npos) {
                name.append(rest.data(), rest.size());
                return;
            }
            // Left of "=": the element-name text so far, a blank, the attribute's name.
            name.append(rest.data(), equals);
            while (!name.empty() && IsTrailingBlank(name.back()))
                name.pop_back();
            pending.emplace_back();
            CXmlAttribute& attribute = pending.back();
            const std::size_t blank = name.find_last_of(" \t");
            if (blank != std::string::npos) {
                attribute.name.assign(name, blank + 1, std::string::npos);
                name.resize(blank);
            } else {
                // No element name before the attribute.
                attribute.name.swap(name);
                name.clear();
            }
            // Right of "=": the value, up to the first blank, tab or "/" outside quotes.
            const std::string_view right = Trim(rest.substr(equals + 1));
            const std::size_t end = FindValueEnd(right);
            std::string_view value = end == npos ? right : right.substr(0, end);
            rest = end == npos ? std::string_view() : right.substr(end);
            AssignDecoded(attribute.value, StripQuotes(Trim(value)));
        }
    }

    // By name, stable, each name once: the first occurrence in the tag wins. Tags have few
    // attributes, so an insertion sort does; long lists take the library's merge sort.
    void SortViews()
    {
        const std::size_t n = views.size();
        std::size_t i = 1;
        while (i < n && xml_detail::TextLess(views[i - 1].name, views[i].name))
            ++i;
        if (i >= n)
            return;  // already in order, each name once (the writer's order)
        auto byName = [](const CXmlAttributeView& a, const CXmlAttributeView& b) {
            return xml_detail::TextLess(a.name, b.name);
        };
        if (n <= 16) {
            for (; i < n; ++i) {
                for (std::size_t j = i; j > 0 && byName(views[j], views[j - 1]); --j)
                    std::swap(views[j], views[j - 1]);
            }
        } else {
            std::stable_sort(views.begin(), views.end(), byName);
        }
        auto last = std::unique(views.begin(), views.end(),
                                [](const CXmlAttributeView& a, const CXmlAttributeView& b) { return a.name == b.name; });
        views.erase(last, views.end());
    }

    // A value decoded into `scratch`: which attribute, and where.
    struct CDecodedValue
    {
        std::size_t index;
        std::size_t offset;
        std::size_t length;
    };

    CXmlHandlerInterface* handler = nullptr;
    CXmlHandler* builder = nullptr;  // the handler, when it builds a tree
    int state = STATE_TEXT;
    std::string text;
    std::string tag;
    std::string decoded;
    // The start tag being read: its attributes as views, values with entities decoded.
    std::vector<CXmlAttributeView> views;
    std::string scratch;
    std::vector<CDecodedValue> decodedValues;
    // Strings for tags of unusual shape, and for handlers that take strings.
    CXmlAttributeList pending;
    std::string name;
    CXmlAttributeList outgoing;
    std::string outgoingName;
};

CXmlParser::CXmlParser() : impl(new CImpl) {}

CXmlParser::~CXmlParser() = default;

void CXmlParser::SetHandler(CXmlHandlerInterface* handler) { impl->SetHandler(handler); }

bool CXmlParser::ParseFile(const std::string& fileName)
{
    impl->Begin();
    std::string contents;
    const bool read = !fileName.empty() && ReadWholeFile(fileName, contents);
    if (read) {
        std::string_view rest(contents);
        for (;;) {
            const std::size_t lineFeed = Find(rest, '\n');
            if (lineFeed == npos) {
                impl->Feed(rest);
                break;
            }
            impl->Feed(rest.substr(0, lineFeed));
            rest.remove_prefix(lineFeed + 1);
        }
    }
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
