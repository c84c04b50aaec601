#include "vosk/utils/xml/xml_tag_reader.h"

#include <algorithm>

#include "vosk/utils/xml/xml_entities.h"
#include "vosk/utils/xml/xml_text.h"

namespace vosk::xml_detail {

namespace {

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

}  // namespace

void CXmlTagReader::Start()
{
    sorted = true;
    // Room made on the first tag read here, not when the reader is made: most parses read
    // every tag on the tree builder's path, which needs none.
    if (views.capacity() == 0)
        views.reserve(CRawStartTag::maxAttributes);
    views.clear();
    scratch.clear();
    decodedValues.clear();
    emptyElement = false;
}

void CXmlTagReader::TakeCommon(const CRawStartTag& tag)
{
    Start();
    name = tag.name;
    emptyElement = tag.emptyElement;
    for (std::size_t i = 0; i < tag.count; ++i) {
        const CRawAttribute& raw = tag.attributes[i];
        // Field by field: a whole-struct copy through the stack stalls on store forwarding.
        CXmlAttributeView& view = views.emplace_back();
        view.name = raw.name;
        view.value = std::string_view(raw.ValueData(), raw.value.length);
        if (!tag.asLaid && Find(view.value, '&') != npos) {
            const std::size_t offset = scratch.size();
            AppendXmlDecoded(scratch, view.value);
            decodedValues.push_back(CDecodedValue{i, offset, scratch.size() - offset});
        }
    }
    sorted = tag.asLaid;
    Finish();
}

bool CXmlTagReader::Read(std::string_view tag)
{
    Start();
    pending.clear();
    if (Find(tag, '=') != npos)
        ParseAttributes(tag);
    else
        nameText.assign(tag.data(), tag.size());
    for (const CXmlAttribute& attribute : pending) {
        CXmlAttributeView& view = views.emplace_back();
        view.name = attribute.name;
        view.value = attribute.value;
    }
    sorted = false;  // not looked at yet
    // What is left of the tag is the name, with "/" after it for an empty element. The mark
    // goes, with any slashes and blanks before it. A name without attributes ends its tag,
    // where the reader trims, so it keeps no blank, line feed or slash at its end either.
    // Either way the name reads back as it is written.
    name = nameText;
    emptyElement = !name.empty() && name.back() == '/';
    if (emptyElement || pending.empty()) {
        const std::size_t last = name.find_last_not_of(pending.empty() ? "/ \t\r\n" : "/ \t\r");
        name = last == npos ? std::string_view() : TrimFront(name.substr(0, last + 1));
    }
    // A name that begins like an end tag, a comment or a declaration could not be written
    // back as a start tag; such a tag makes no element, like one without a name.
    if (name.empty() || name.front() == '/' || name.front() == '!' || name.front() == '?')
        return false;
    Finish();
    return true;
}

void CXmlTagReader::Finish()
{
    // `scratch` may have moved while it grew, so views of decoded values are made last.
    for (const CDecodedValue& d : decodedValues)
        views[d.index].value = std::string_view(scratch.data() + d.offset, d.length);
    if (!sorted)
        SortViews();
}

// Takes the attributes off the tag text from the left, one "=" at a time; what remains of the
// text is the element name (left in `nameText`). Each round consumes one "=", so it always
// ends, and each byte is looked at a bounded number of times.
void CXmlTagReader::ParseAttributes(std::string_view rest)
{
    nameText.clear();
    for (;;) {
        if (nameText.empty())
            rest = TrimFront(rest);
        const std::size_t equals = Find(rest, '=');
        if (equals == npos) {
            nameText.append(rest.data(), rest.size());
            return;
        }
        // Left of "=": the element-name text so far, a blank, the attribute's name.
        nameText.append(rest.data(), equals);
        while (!nameText.empty() && IsTrailingBlank(nameText.back()))
            nameText.pop_back();
        pending.emplace_back();
        CXmlAttribute& attribute = pending.back();
        const std::size_t blank = nameText.find_last_of(" \t");
        if (blank != std::string::npos) {
            attribute.name.assign(nameText, blank + 1, std::string::npos);
            nameText.resize(blank);
        } else {
            // No element name before the attribute.
            attribute.name.swap(nameText);
            nameText.clear();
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
void CXmlTagReader::SortViews()
{
    const std::size_t n = views.size();
    std::size_t i = 1;
    while (i < n && TextLess(views[i - 1].name, views[i].name))
        ++i;
    if (i >= n)
        return;  // already in order, each name once (the writer's order)
    auto byName = [](const CXmlAttributeView& a, const CXmlAttributeView& b) { return TextLess(a.name, b.name); };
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

}  // namespace vosk::xml_detail
