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

    // One piece of input (a line of a file, or a whole text). A tag or text run that lies
    // inside the piece is handled where it lies; only runs spread over pieces are collected.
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

    CXmlHandlerInterface* handler = nullptr;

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
        AssignDecoded(decoded, Trim(run));
        if (handler)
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
            name.assign(t.data() + 1, t.size() - 1);
            if (handler)
                handler->EndElement(name);
            return;
        }
        if (t.front() == '!' || t.front() == '?')
            return;
        if (!ScanWellFormedTag(t)) {
            pending.clear();
            if (Find(t, '=') != npos)
                ParseAttributes(t);
            else
                name.assign(t.data(), t.size());
        }
        SendStartTag();
    }

    static bool IsNameChar(char c)
    {
        return c != ' ' && c != '\t' && c != '=' && c != '"' && c != '\'' && c != '/' && c != '\r' && c != '\n';
    }

    // The common shape, as the writer writes it: a name, then attributes each after one blank
    // as name="value", then maybe "/" or " /". Reads it in one pass with the same result the
    // general attribute reader gives; false (pending left empty) for any other shape.
    bool ScanWellFormedTag(std::string_view t)
    {
        const std::size_t n = t.size();
        std::size_t i = 0;
        while (i < n && IsNameChar(t[i]))
            ++i;
        if (i == 0)
            return false;
        const std::size_t nameEnd = i;
        bool empty = false;
        while (i < n) {
            if (t[i] == '/' && i + 1 == n) {
                empty = true;
                break;
            }
            if (t[i] != ' ')
                return Reject();
            ++i;
            if (i + 1 == n && t[i] == '/') {
                empty = true;
                break;
            }
            const std::size_t attributeStart = i;
            while (i < n && IsNameChar(t[i]))
                ++i;
            if (i == attributeStart || i + 1 >= n || t[i] != '=' || t[i + 1] != '"')
                return Reject();
            const std::size_t attributeEnd = i;
            i += 2;
            const std::size_t close = Find(t.substr(i), '"');
            if (close == npos)
                return Reject();
            pending.emplace_back();
            CXmlAttribute& attribute = pending.back();
            attribute.name.assign(t.data() + attributeStart, attributeEnd - attributeStart);
            AssignDecoded(attribute.value, t.substr(i, close));
            i += close + 1;
        }
        name.assign(t.data(), nameEnd);
        if (empty)
            name += '/';
        return true;
    }

    bool Reject()
    {
        pending.clear();
        return false;
    }

    // A name that begins like an end tag, a comment or a declaration could not be written
    // back as a start tag; such a tag makes no element, like one without a name.
    static bool CanStartElement(const std::string& name)
    {
        return !name.empty() && name.front() != '/' && name.front() != '!' && name.front() != '?';
    }

    void SendStartTag()
    {
        const bool empty = !name.empty() && name.back() == '/';
        // The empty-element mark goes, with any slashes and blanks before it. A name without
        // attributes ends its tag, where the reader trims, so it keeps no blank, line feed or
        // slash at its end either. Either way the name reads back as it is written.
        if (empty || pending.empty()) {
            const std::size_t last = name.find_last_not_of(pending.empty() ? "/ \t\r\n" : "/ \t\r");
            name = last == npos ? std::string() : std::string(TrimFront(std::string_view(name).substr(0, last + 1)));
        }
        if (!CanStartElement(name)) {
            pending.clear();
            return;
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
            if (attribute.name.empty())
                pending.pop_back();  // a value without a name is dropped; no writer could give it back
        }
    }

    // By name, stable, each name once: the first occurrence in the tag wins. Tags have few
    // attributes, so an insertion sort does; long lists take the library's merge sort.
    void SortPending()
    {
        const std::size_t n = pending.size();
        std::size_t i = 1;
        while (i < n && pending[i - 1].name.compare(pending[i].name) < 0)
            ++i;
        if (i >= n)
            return;  // already in order, each name once (the writer's order)
        auto byName = [](const CXmlAttribute& a, const CXmlAttribute& b) { return a.name < b.name; };
        if (n <= 16) {
            for (; i < n; ++i) {
                for (std::size_t j = i; j > 0 && byName(pending[j], pending[j - 1]); --j)
                    std::swap(pending[j], pending[j - 1]);
            }
        } else {
            std::stable_sort(pending.begin(), pending.end(), byName);
        }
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
