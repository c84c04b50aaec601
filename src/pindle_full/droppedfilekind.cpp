#include "pindle_full/droppedfilekind.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <vector>

#include "vosk/utils/files/filepaths.h"

namespace pindle {

namespace {

const std::string kLevelSignature = "<Level version=\"";
const std::string kPlaybackSignature = "<Playback version=\"";
const std::string kWebIdSignature = "WebId";
const std::size_t kChunkSize = 64 * 1024;

// Finds fixed texts in a stream of bytes handed over in pieces: the bytes of a piece are
// searched together with the tail of the pieces before it, so a text split between pieces
// is found as well.
class CSignatureScan
{
public:
    explicit CSignatureScan(std::vector<std::string> texts) : texts(std::move(texts)), found(this->texts.size(), false)
    {
        for (const std::string& text : this->texts)
            if (text.size() > longest)
                longest = text.size();
    }

    void Feed(const char* bytes, std::size_t count)
    {
        window.append(bytes, count);
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (!found[i] && window.find(texts[i]) != std::string::npos)
                found[i] = true;
        if (window.size() >= longest)
            window.erase(0, window.size() - (longest - 1));
    }

    // Forgets what was seen (a new line begins).
    void Restart()
    {
        window.clear();
        found.assign(texts.size(), false);
    }

    bool Found(std::size_t i) const { return found[i]; }

private:
    std::vector<std::string> texts;
    std::vector<bool> found;
    std::string window;
    std::size_t longest = 1;
};

int ScanXml(std::ifstream& in)
{
    CSignatureScan scan({kLevelSignature, kPlaybackSignature});
    std::vector<char> chunk(kChunkSize);
    // Decides a finished line: 1, 2, or 0 to go on.
    auto lineKind = [&scan]() { return scan.Found(0) ? 1 : scan.Found(1) ? 2 : 0; };
    while (in) {
        in.read(chunk.data(), std::streamsize(chunk.size()));
        const std::size_t count = std::size_t(in.gcount());
        if (count == 0)
            break;
        std::size_t start = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (chunk[i] != '\n')
                continue;
            scan.Feed(chunk.data() + start, i - start);
            if (const int kind = lineKind())
                return kind;
            scan.Restart();
            start = i + 1;
        }
        scan.Feed(chunk.data() + start, count - start);
    }
    return lineKind();
}

int ScanPng(std::ifstream& in)
{
    CSignatureScan scan({kLevelSignature, kPlaybackSignature, kWebIdSignature});
    std::vector<char> chunk(kChunkSize);
    while (in && !scan.Found(0)) {
        in.read(chunk.data(), std::streamsize(chunk.size()));
        const std::size_t count = std::size_t(in.gcount());
        if (count == 0)
            break;
        scan.Feed(chunk.data(), count);
    }
    return scan.Found(0) ? 1 : scan.Found(1) ? 2 : scan.Found(2) ? 3 : 0;
}

}  // namespace

int DetectFileKind(const std::string& path)
{
    const std::string extension = vosk::GetFileExtension(path);
    if (extension != "xml" && extension != "png")
        return 0;
    // Only regular files: opening a FIFO would wait for a writer.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return 0;
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in)
        return 0;
    return extension == "xml" ? ScanXml(in) : ScanPng(in);
}

bool IsValidLevelWebId(const std::string& webId)
{
    for (const char c : webId) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit)
            return false;
    }
    return true;
}

}  // namespace pindle
