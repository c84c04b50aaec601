/*
 * Turns the text of option keys into typed values. The number and bool overloads trim the text,
 * check it through a local and assign the caller's field only after the last test, so a refused
 * text leaves the field as it was. ReadOptionNode applies the float overload to a vector's two
 * attributes separately.
 */
#include "pindle_full/options/optionkey.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "vosk/utils/xml/xml_node.h"

namespace pindle {

namespace {

// Gives an empty string for a text of blanks alone, which the bool and number parsers then refuse.
std::string Trimmed(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const std::string::size_type last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A decimal integer with an optional sign and nothing after it.
bool ParseWhole(const std::string& text, long long& value)
{
    const std::string number = Trimmed(text);
    if (number.empty())
        return false;
    // strtoll sets errno only on failure, so an error left from an earlier call would refuse a
    // good number if it were not cleared.
    errno = 0;
    char* end = nullptr;
    const long long read = std::strtoll(number.c_str(), &end, 10);
    // The end pointer must reach the end of the text: for 12abc it stops after 2 of 5 characters.
    if (errno != 0 || end != number.c_str() + number.size())
        return false;
    value = read;
    return true;
}

}  // namespace

bool ParseOptionText(const std::string& text, bool& value)
{
    const std::string word = Trimmed(text);
    if (word != "1" && word != "0")
        return false;
    value = word == "1";
    return true;
}

bool ParseOptionText(const std::string& text, int& value)
{
    long long read = 0;
    if (!ParseWhole(text, read) || read < INT_MIN || read > INT_MAX)
        return false;
    value = static_cast<int>(read);
    return true;
}

bool ParseOptionText(const std::string& text, unsigned int& value)
{
    long long read = 0;
    // Reading through the signed, wider type catches -1 and, with a 32-bit unsigned int,
    // 4294967296 before the cast could wrap them.
    if (!ParseWhole(text, read) || read < 0 || read > static_cast<long long>(UINT_MAX))
        return false;
    value = static_cast<unsigned int>(read);
    return true;
}

bool ParseOptionText(const std::string& text, float& value)
{
    const std::string number = Trimmed(text);
    if (number.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const float read = std::strtof(number.c_str(), &end);
    // strtof accepts nan and inf without an error, so they need their own test.
    if (errno != 0 || end != number.c_str() + number.size() || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool ParseOptionText(const std::string& text, std::string& value)
{
    // Not trimmed, as blanks may belong to the string.
    value = text;
    return true;
}

void ReadOptionNode(const vosk::CXmlNode& node, vosk::math::CVector2<float>& value)
{
    const int x = node.FindAttribute("x");
    if (x >= 0)
        ParseOptionText(node.GetAttributeText(x), value.x);
    const int y = node.FindAttribute("y");
    if (y >= 0)
        ParseOptionText(node.GetAttributeText(y), value.y);
}

}  // namespace pindle
