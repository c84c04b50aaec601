// Fuzzes the string splitting helpers and the integer-text decoding helpers.
// Input: one byte of piece limit (signed), one byte whose value mod 4 plus 1 is the separator's
// length, the separator, then the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "vosk/utils/string/vosk_string.h"

namespace {

// Adds up the bytes held in the pieces. CheckSplit compares the sum with the text's length, since
// a split may drop bytes but must not add or repeat them.
std::size_t TotalSize(const std::vector<std::string>& pieces)
{
    std::size_t total = 0;
    for (const std::string& piece : pieces)
        total += piece.size();
    return total;
}

// The separator must not be empty: find() with an empty string matches at position 0, so the check
// on each piece would fail for correct results too. The entry point skips such inputs.
void CheckSplit(const std::string& separator, const std::string& text, int limit)
{
    const std::vector<std::string> all = vosk::Split(separator, text);
    for (const std::string& piece : all) {
        FUZZ_CHECK(!piece.empty());
        FUZZ_CHECK(piece.find(separator) == std::string::npos);
    }
    FUZZ_CHECK(TotalSize(all) <= text.size());

    const std::vector<std::string> limited = vosk::SplitLimited(separator, text, limit);
    // A limit below 1 still allows one piece. It is replaced by 1 before the cast, because -5 cast
    // to size_t would be a huge bound that checks nothing.
    FUZZ_CHECK(limited.size() <= static_cast<std::size_t>(limit < 1 ? 1 : limit));
    for (std::size_t i = 0; i < limited.size(); ++i) {
        FUZZ_CHECK(!limited[i].empty());
        // The last piece is exempt, as it may hold the unsplit rest of the text, separators
        // included.
        if (i + 1 < limited.size())
            FUZZ_CHECK(limited[i].find(separator) == std::string::npos);
    }
    FUZZ_CHECK(TotalSize(limited) <= text.size());

    const std::vector<std::string> quoted = vosk::SplitQuoted(separator, text);
    for (const std::string& piece : quoted)
        FUZZ_CHECK(!piece.empty());
    FUZZ_CHECK(TotalSize(quoted) <= text.size());
    // Without any double quote the quoted form splits exactly like the plain one.
    if (text.find('"') == std::string::npos && separator.find('"') == std::string::npos)
        FUZZ_CHECK(quoted == all);

    const std::vector<std::string> quotedLimited = vosk::SplitQuotedLimited(separator, text, limit);
    FUZZ_CHECK(quotedLimited.size() <= static_cast<std::size_t>(limit < 1 ? 1 : limit));
    FUZZ_CHECK(TotalSize(quotedLimited) <= text.size());

    const std::string::size_type at = vosk::FindOutsideQuotes(separator, text);
    // The npos test comes first because compare() throws when its position lies past the end of
    // the text.
    FUZZ_CHECK(at == std::string::npos || text.compare(at, separator.size(), separator) == 0);
    const std::string::size_type any = vosk::FindFirstOfOutsideQuotes(separator, text);
    // Here the separator is a set of characters: with ",;" a hit on either one is right.
    FUZZ_CHECK(any == std::string::npos || separator.find(text[any]) != std::string::npos);
}

void CheckIntegers(const std::string& text)
{
    const std::vector<int> values = vosk::DecodeIntegersFromText(text);
    FUZZ_CHECK(!values.empty());
    // Every decoded value encodes back to text that decodes to it, plus the closing 0.
    std::vector<int> again = vosk::DecodeIntegersFromText(vosk::EncodeIntegersAsText(values));
    FUZZ_CHECK(!again.empty() && again.back() == 0);
    again.pop_back();
    FUZZ_CHECK(again == values);

    const int number = vosk::StringToInt(text);
    FUZZ_CHECK(vosk::StringToInt(vosk::CastToString(number)) == number);
    (void)vosk::HexStringToUInt(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = fuzzsupport::Text(data, size);
    // The byte is read as signed, so 0xFF gives -1 and the limit runs from -128 to 127.
    const int limit = size > 0 ? static_cast<int>(static_cast<std::int8_t>(data[0])) : 0;
    const std::size_t separatorLength = size > 1 ? 1 + data[1] % 4 : 1;
    const std::string rest = size > 2 ? input.substr(2) : std::string();
    const std::string separator = rest.substr(0, separatorLength);
    // Skips the separator's real size, not separatorLength: with "ab" left and a length of 4, the
    // separator is "ab" and the text is empty, where substr(4) would throw.
    const std::string text = rest.substr(separator.size());

    if (!separator.empty())
        CheckSplit(separator, text, limit);
    CheckIntegers(separator + text);
    return 0;
}
