/*
 * Puts generated files under a root folder and keeps a small copy of pictures for an overview
 * sheet. Text and Xml funnel into Bytes, and both Bytes and Png pass through Prepare, which
 * refuses a repeated name and makes the folder. A failure prints to stderr and clears ok, but
 * later calls still run, so the caller has to check Ok() at the end. ContactSheet shows only what
 * Png has gathered by the time it is called.
 */
#include "output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/png/png_codec.h"
#include "text.h"
#include "xml.h"

namespace datagen {

namespace {

constexpr int kCellWidth = 136, kCellHeight = 124, kThumb = 112, kColumns = 15;

// Fits the picture into a kThumb square without enlarging it: 1024x768 gets scale 112/1024 and
// becomes 112x84. The lower bound of 1 keeps a very thin picture, such as 1024x4, from rounding to
// zero height.
CImage Thumbnail(const CImage& image)
{
    const float scale = std::min({1.0f, float(kThumb) / float(image.Width()), float(kThumb) / float(image.Height())});
    const int w = std::max(1, int(std::lround(image.Width() * scale)));
    const int h = std::max(1, int(std::lround(image.Height() * scale)));
    CImage small(w, h);
    small.Place(image, 0, 0, scale);
    return small;
}

}  // namespace

bool WritePng(const std::string& path, const CImage& image, bool hasWords)
{
    platform::png::SImage png;
    png.width = image.Width();
    png.height = image.Height();
    png.rgba = image.ToRgba();
    png.texts.push_back({"Software", "Pindle data generator (tools/datagen)"});
    png.texts.push_back({"Copyright", "The Pindle project; drawn by code"});
    if (hasWords)
        png.texts.push_back({"Comment", "Words drawn with the DejaVu fonts (see README)"});
    const unsigned error = platform::png::EncodeToFile(path, png, platform::png::SEncodeOptions{});
    if (error != platform::png::kOk) {
        std::fprintf(stderr, "datagen: %s: %s\n", path.c_str(), platform::png::ErrorText(error));
        return false;
    }
    return true;
}

COutput::COutput(std::string rootFolder) : root(std::move(rootFolder)) {}

void COutput::Fail(const std::string& name, const std::string& why)
{
    std::fprintf(stderr, "datagen: %s: %s\n", name.c_str(), why.c_str());
    ok = false;
}

bool COutput::Prepare(const std::string& name)
{
    if (std::find(written.begin(), written.end(), name) != written.end()) {
        Fail(name, "written twice");
        return false;
    }
    // Recorded before anything is written, so Written() also lists names whose write failed, and a
    // second try under the same name is refused.
    written.push_back(name);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(root + "/" + name).parent_path(), error);
    if (error) {
        Fail(name, "cannot make its folder: " + error.message());
        return false;
    }
    return true;
}

void COutput::Png(const std::string& name, const CImage& image)
{
    static long glyphsBefore = 0;
    // True if glyphs were drawn since the previous Png call. The counter is updated before Prepare
    // can return, so a refused picture's words are not charged to the next one.
    const bool hasWords = GlyphsDrawn() != glyphsBefore;
    glyphsBefore = GlyphsDrawn();
    if (!Prepare(name))
        return;
    // WritePng has already printed the reason, so only the flag is cleared here.
    if (!WritePng(root + "/" + name, image, hasWords))
        ok = false;
    thumbnails.emplace_back(name, Thumbnail(image));
}

void COutput::Bytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    if (!Prepare(name))
        return;
    const unsigned error = platform::png::SaveFile(root + "/" + name, bytes);
    if (error != platform::png::kOk)
        Fail(name, platform::png::ErrorText(error));
}

void COutput::Text(const std::string& name, const std::string& text) { Bytes(name, std::vector<uint8_t>(text.begin(), text.end())); }

void COutput::Xml(const std::string& name, const CXml& xml) { Text(name, xml.Text()); }

CImage COutput::ContactSheet() const
{
    // Rounds up: 16 thumbnails need (16 + 14) / 15 = 2 rows. With none, the sheet is still one row
    // high.
    const int rows = int((thumbnails.size() + kColumns - 1) / kColumns);
    CImage sheet(kColumns * kCellWidth, std::max(1, rows) * kCellHeight);
    sheet.FillAll([](float, float) { return Rgb(96, 96, 104); });
    for (size_t i = 0; i < thumbnails.size(); ++i) {
        const float cx = float(i % kColumns) * kCellWidth, cy = float(i / kColumns) * kCellHeight;
        // A checkerboard shows what is transparent.
        const SShape cell = RoundRect(cx + 4, cy + 4, kCellWidth - 8, kThumb + 4, 2);
        sheet.Fill(cell, [](float x, float y) {
            return ((int(x) / 8 + int(y) / 8) % 2) ? Rgb(200, 200, 200) : Rgb(240, 240, 240);
        });
        const CImage& thumb = thumbnails[i].second;
        // Centres the thumbnail in its cell: one of 112x84 lands 12 right of and 20 below the
        // cell's corner.
        sheet.Place(thumb, cx + (kCellWidth - thumb.Width()) * 0.5f, cy + 6 + (kThumb - thumb.Height()) * 0.5f);
        std::string label = thumbnails[i].first;
        const size_t slash = label.find_last_of('/');
        if (slash != std::string::npos)
            label = label.substr(slash + 1);
        DrawTextBox(sheet, label, EFace::Sans, 9, {cx + 2, cy + kThumb + 8, cx + kCellWidth - 2, cy + kCellHeight - 1},
                    EAlign::Center, Rgb(255, 255, 255));
    }
    return sheet;
}

}  // namespace datagen
