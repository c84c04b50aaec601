/*
 * Converts mail text and attachment bytes into forms fit for SMTP, and tests or filters text from
 * outside. The functions share no state, but their order matters to the caller: ToCrlfLines goes
 * before EncodeQuotedPrintable, and DotStuff runs over the finished message. The checks and
 * filters all build on IsControl and differ in which control bytes they let through.
 */
#include "vosk/tasks/mail/mimetext.h"

namespace vosk {
namespace mail {

namespace {

// Takes an unsigned char so that bytes from 128 up, as in UTF-8 text, do not turn negative and
// count as control bytes.
bool IsControl(unsigned char c) { return c < 32 || c == 127; }

}  // namespace

std::string EncodeBase64(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    encoded.reserve(bytes.size() / 3 * 4 + 4);
    std::size_t i = 0;
    // Three bytes form 24 bits, read as four 6-bit indexes: "Man" is 0x4D616E and becomes "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
        encoded += alphabet[(v >> 18) & 63];
        encoded += alphabet[(v >> 12) & 63];
        encoded += alphabet[(v >> 6) & 63];
        encoded += alphabet[v & 63];
    }
    // One or two bytes are left over and "=" fills the group to four characters: "M" gives "TQ==",
    // "Ma" gives "TWE=".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        encoded += alphabet[(v >> 18) & 63];
        encoded += alphabet[(v >> 12) & 63];
        encoded += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        encoded += '=';
    }

    std::string lines;
    lines.reserve(encoded.size() + encoded.size() / 76 * 2);
    for (std::size_t at = 0; at < encoded.size(); at += 76) {
        lines += encoded.substr(at, 76);
        // Only a full line gets a break: 76 characters end with one, while 80 give a full line, a
        // break and 4 bare characters.
        if (at + 76 <= encoded.size())
            lines += "\r\n";
    }
    return lines;
}

std::string EncodeQuotedPrintable(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t lineLength = 0;
    // Pieces arrive whole, so a soft break cannot split an escape: at length 74 a three-character
    // "=3D" would reach 77, so the break comes first.
    auto emit = [&](const std::string& piece) {
        // A soft break keeps every line within 76 characters, the "=" included.
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            lineLength = 0;
            ++i;
            continue;
        }
        // A blank at the end of a line could be stripped on the way, so it is escaped: "a \r\n"
        // becomes "a=20\r\n".
        const bool lineEndFollows = i + 1 == text.size() || text[i + 1] == '\r';
        const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEndFollows);
        if (literal)
            emit(std::string(1, static_cast<char>(c)));
        else
            emit(std::string{'=', hex[c >> 4], hex[c & 15]});
    }
    return out;
}

std::string ToCrlfLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // Skips the "\n" of a pair, so "\r\n" counts as one line end and "\r\r" as two.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string DotStuff(const std::string& crlfText)
{
    std::string out;
    out.reserve(crlfText.size() + 16);
    // True from the start, so a dot that opens the text is doubled too. The receiver drops the
    // extra dot again.
    bool lineStart = true;
    for (char c : crlfText) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

bool IsSafeHeaderText(const std::string& text)
{
    // A tab is the one control byte let through.
    for (unsigned char c : text)
        if (IsControl(c) && c != '\t')
            return false;
    return true;
}

bool IsUsableAddress(const std::string& address)
{
    if (address.find('@') == std::string::npos)
        return false;
    // Blanks and angle brackets would break the "<address>" form used in the SMTP commands and
    // headers.
    for (unsigned char c : address)
        if (IsControl(c) || c == ' ' || c == '<' || c == '>')
            return false;
    return true;
}

std::string PrintableServerText(const std::string& text)
{
    std::string out;
    // Drops the escape byte among others, so a server cannot send terminal control sequences
    // through it.
    for (unsigned char c : text)
        if (!IsControl(c) || c == '\r' || c == '\n' || c == '\t')
            out += static_cast<char>(c);
    return out;
}

std::string OneLine(const std::string& text)
{
    std::string out;
    // Tabs and line ends go as well, with nothing in their place: "a\r\nb" becomes "ab".
    for (unsigned char c : text)
        if (!IsControl(c))
            out += static_cast<char>(c);
    return out;
}

}  // namespace mail
}  // namespace vosk
