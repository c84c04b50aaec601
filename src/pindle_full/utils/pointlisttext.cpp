/*
 * Turns points into text and back. Reading drops the pairs it cannot parse, so a list may come out
 * shorter than its text suggests. One helper writes the point for both PointText and
 * PointListText, so text joined from single points equals text written from the whole list.
 */
#include "pindle_full/utils/pointlisttext.h"

#include <charconv>
#include <cmath>

#include "vosk/utils/string/vosk_string.h"

namespace pindle {

bool ParseFloatPart(const std::string& text, float& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (begin != end && blank(*begin))
        ++begin;
    while (begin != end && blank(end[-1]))
        --end;
    // std::from_chars takes a minus sign but no plus, so "+1.5" needs its sign stepped over.
    if (begin != end && *begin == '+')
        ++begin;
    float read = 0.0f;
    const std::from_chars_result result = std::from_chars(begin, end, read);
    // The end test refuses "1.5abc", where parsing stops at the "a". The finite test is needed
    // because from_chars accepts "inf" and "nan"; blank text already fails with an error code.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

void AppendPointListText(const std::string& text, std::vector<Vec2f>& points, const Vec2f& offset)
{
    for (const std::string& piece : vosk::Split(";", text)) {
        const std::vector<std::string> parts = vosk::Split(",", piece);
        if (parts.size() < 2)
            continue;
        Vec2f point;
        // Both parts must parse before a point is added. "1,2;x,3;4,5,6" with offset (10,0)
        // appends (11,2) and (14,5).
        if (!ParseFloatPart(parts[0], point.x) || !ParseFloatPart(parts[1], point.y))
            continue;
        points.push_back(point + offset);
    }
}

namespace {

// The float as an output stream writes it by default (printf's "%g": six significant digits,
// in the classic locale, which the program never changes), without a stream.
void AppendFloat(std::string& out, float value)
{
    char buffer[32];
    out.append(buffer, vosk::WriteFloatText(value, buffer));
}

void AppendPoint(std::string& out, const Vec2f& point)
{
    AppendFloat(out, point.x);
    out += ',';
    AppendFloat(out, point.y);
    out += ';';
}

}  // namespace

std::string PointText(const Vec2f& point)
{
    std::string text;
    AppendPoint(text, point);
    return text;
}

std::string PointListText(const std::vector<Vec2f>& points)
{
    std::string text;
    // An estimate, not a limit: a number such as -1.23457e-05 takes 12 characters, and the string
    // grows when needed.
    text.reserve(points.size() * 16);
    for (const Vec2f& point : points)
        AppendPoint(text, point);
    return text;
}

}  // namespace pindle
