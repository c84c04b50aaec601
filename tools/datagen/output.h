#pragma once
// Where the generator writes: files under one root folder (the repository's game/ or a test's
// temporary folder), each path given as the program names it ("data/gfx/x.png"). Every
// picture is also kept small for the contact sheet.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "image.h"

namespace datagen {

class CXml;

class COutput
{
public:
    explicit COutput(std::string root);

    void Png(const std::string& name, const CImage& image);
    void Text(const std::string& name, const std::string& text);
    void Xml(const std::string& name, const CXml& xml);
    void Bytes(const std::string& name, const std::vector<uint8_t>& bytes);

    bool Ok() const { return ok; }
    const std::vector<std::string>& Written() const { return written; }

    // One picture of every picture written, each shrunk into a labelled cell.
    CImage ContactSheet() const;

private:
    bool Prepare(const std::string& name);
    void Fail(const std::string& name, const std::string& why);

    std::string root;
    bool ok = true;
    std::vector<std::string> written;
    std::vector<std::pair<std::string, CImage>> thumbnails;
};

// Writes a PNG file through the project's codec (used for the contact sheet too).
bool WritePng(const std::string& path, const CImage& image, bool hasWords);

// The number of glyphs drawn so far (pictures with words carry the fonts' notice).
long GlyphsDrawn();

}  // namespace datagen
