/*
 * Builds XML text by appending to one string, while a stack of open element names sets the
 * indentation and supplies the closing tags. Text can be called at any point and leaves unclosed
 * elements unclosed.
 */
#include "xml.h"

#include <cstdio>
#include <cstdlib>

namespace datagen {

std::string Num(int v) { return std::to_string(v); }

std::string Num(float v)
{
    char text[32];
    // Nine significant digits identify any float. For 12, one digit gives "1e+01", which reads
    // back as 10, so the second pass yields "12".
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(v));
        if (std::strtof(text, nullptr) == v)
            break;
    }
    return text;
}

// A single pass, so the "&" of an entity just written is not escaped again.
std::string CXml::Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Leaves the tag unfinished for callers to end with ">" or " />"; names and keys go in unescaped.
std::string CXml::Tag(const std::string& name, const Attributes& attributes)
{
    std::string tag = "<" + name;
    for (const auto& [key, value] : attributes)
        tag += " " + key + "=\"" + Escape(value) + "\"";
    return tag;
}

std::string CXml::Indent() const { return std::string(open.size() * 2, ' '); }

CXml& CXml::Open(const std::string& name, const Attributes& attributes)
{
    out += Indent() + Tag(name, attributes) + ">\n";
    open.push_back(name);
    return *this;
}

CXml& CXml::Close()
{
    // Needs an open element; copied because pop_back destroys the original.
    const std::string name = open.back();
    // Popped before Indent, so both tags line up.
    open.pop_back();
    out += Indent() + "</" + name + ">\n";
    return *this;
}

CXml& CXml::Leaf(const std::string& name, const Attributes& attributes)
{
    out += Indent() + Tag(name, attributes) + " />\n";
    return *this;
}

CXml& CXml::Value(const std::string& name, const std::string& text, const Attributes& attributes)
{
    out += Indent() + Tag(name, attributes) + ">" + Escape(text) + "</" + name + ">\n";
    return *this;
}

CXml& CXml::Rect(const std::string& name, int x, int y, int w, int h)
{
    return Leaf(name, {{"x", Num(x)}, {"y", Num(y)}, {"w", Num(w)}, {"h", Num(h)}});
}

CXml& CXml::Point(const std::string& name, float x, float y) { return Leaf(name, {{"x", Num(x)}, {"y", Num(y)}}); }

std::string CXml::Text() const { return out; }

}  // namespace datagen
