#pragma once
// A small writer of the engine's XML dialect: elements, attributes in the given order, and
// short texts inside their element.

#include <string>
#include <utility>
#include <vector>

namespace datagen {

using Attributes = std::vector<std::pair<std::string, std::string>>;

std::string Num(int v);
std::string Num(float v);  // shortest text that reads back the same, e.g. "0.5", "12"

class CXml
{
public:
    // Opens an element; every Open needs its Close.
    CXml& Open(const std::string& name, const Attributes& attributes = {});
    CXml& Close();
    // An element without children.
    CXml& Leaf(const std::string& name, const Attributes& attributes = {});
    // An element holding a text.
    CXml& Value(const std::string& name, const std::string& text, const Attributes& attributes = {});
    // A child with attributes x, y, w, h.
    CXml& Rect(const std::string& name, int x, int y, int w, int h);
    CXml& Point(const std::string& name, float x, float y);

    std::string Text() const;

private:
    std::string Indent() const;
    static std::string Escape(const std::string& text);
    static std::string Tag(const std::string& name, const Attributes& attributes);

    std::string out;
    std::vector<std::string> open;
};

}  // namespace datagen
