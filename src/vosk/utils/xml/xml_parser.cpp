#include "vosk/utils/xml/xml_parser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "vosk/utils/xml/xml_entities.h"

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

bool ReadWholeFile(const std::string& fileName, std::string& contents)
{
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
        return false;
    contents.clear();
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

    void Begin()
    {
        state = STATE_TEXT;
        text.clear();
        tag.clear();
        pending.clear();
        if (handler)
            handler->StartDocument();
    }

    void End()
    {
        if (handler)
            handler->EndDocument();
    }

    // One piece of input (a line of a file, or a whole text).
    void Feed(std::string_view piece)
    {
        piece = Trim(piece);
        for (;;) {
            if (state == STATE_TEXT) {
                const std::size_t open = Find(piece, '<');
                if (open == npos) {
                    text.append(piece.data(), piece.size());
                    return;
                }
                text.append(piece.data(), open);
                state = STATE_TAG;
                FlushText();
                piece = TrimFront(piece.substr(open + 1));
            } else {
                const std::size_t close = Find(piece, '>');
                if (close == npos) {
                    tag.append(piece.data(), piece.size());
                    return;
                }
                tag.append(piece.data(), close);
                if (IsOpenComment()) {
                    tag += '>';
                    piece = piece.substr(close + 1);
                    continue;
                }
                state = STATE_TEXT;
                ProcessTag();
                piece = TrimFront(piece.substr(close + 1));
            }
        }
    }

    CXmlHandlerInterface* handler = nullptr;

private:
    // A comment runs to "-->", so a ">" inside it does not end it.
    bool IsOpenComment() const
    {
        return tag.compare(0, 3, "!--") == 0 && !(tag.size() >= 5 && tag.compare(tag.size() - 2, 2, "--") == 0);
    }

    void FlushText()
    {
        while (text.size() >= 2 && text.back() == '\n')
            text.pop_back();
        if (text.empty())
            return;
        AssignDecoded(decoded, Trim(text));
        text.clear();
        if (handler)
            handler->Characters(decoded);
    }

    void ProcessTag()
    {
        std::string_view t = Trim(tag);
        while (t.size() >= 2 && t.back() == '\n')
            t.remove_suffix(1);
        if (t.empty()) {
            tag.clear();
            return;
        }
        if (t.front() == '/') {
            name.assign(t.data() + 1, t.size() - 1);
        } else if (t.front() == '!' || t.front() == '?') {
            tag.clear();
            return;
        } else if (Find(t, '=') != npos) {
            ParseAttributes(t);
        } else {
            name.assign(t.data(), t.size());
        }
        const bool endTag = t.front() == '/';
        tag.clear();
        if (endTag) {
            if (handler)
                handler->EndElement(name);
            return;
        }
        SendStartTag();
    }

    void SendStartTag()
    {
        if (name.empty()) {
            pending.clear();
            return;
        }
        const bool empty = name.back() == '/';
        if (empty) {
            name.pop_back();
            name = std::string(Trim(name));
            if (name.empty()) {
                pending.clear();
                return;
            }
        }
        SortPending();
        if (handler)
            handler->StartElement(name, pending);
        pending.clear();
        if (empty && handler)
            handler->EndElement(name);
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

    // By name, stable, each name once: the first occurrence in the tag wins.
    void SortPending()
    {
        if (pending.size() < 2)
            return;
        std::stable_sort(pending.begin(), pending.end(),
                         [](const CXmlAttribute& a, const CXmlAttribute& b) { return a.name < b.name; });
        auto last = std::unique(pending.begin(), pending.end(),
                                [](const CXmlAttribute& a, const CXmlAttribute& b) { return a.name == b.name; });
        pending.erase(last, pending.end());
    }

    int state = STATE_TEXT;
    std::string text;
    std::string tag;
    CXmlAttributeList pending;
    std::string name;
    std::string decoded;
};

CXmlParser::CXmlParser() : impl(new CImpl) {}

CXmlParser::~CXmlParser() = default;

void CXmlParser::SetHandler(CXmlHandlerInterface* handler) { impl->handler = handler; }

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
