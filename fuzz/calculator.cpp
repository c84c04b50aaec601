// Fuzzes the three calculator forms: the float and double calculators on the infix text,
// and the int postfix evaluator both on the converted text and on the raw text.
// Each input gets fresh objects, because an evaluator's value stack outlives a calculation.
//
// Properties of the results, where the input decides them:
// - Numbers, "+", "-", "*" and parentheses with at most 38 digits in all: every value on the
//   way is below 10^38 (|x + y| + 1 and |x * y| + 1 are at most (|x| + 1) (|y| + 1)), so
//   both calculators give finite results, never infinity or NaN.
// - The same without points, with at most 15 digits in all and 9 in a number: every value on
//   the way is an integer below 10^15, exact in double, and int arithmetic wraps modulo 2^32,
//   so the int evaluator gives the low 32 bits of the double result.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "vosk/utils/calculator/calculator.h"
#include "vosk/utils/calculator/infixtopostfix.h"
#include "vosk/utils/calculator/postfix.h"

namespace {

struct CDigits
{
    int total = 0;           // digits in all numbers
    bool wholeNumbers = true;  // every number is an optional sign and 1 to 9 digits
};

// Digits of the numbers the evaluator reads from the postfix text, whose tokens are the
// operators, parentheses and numbers of an input made of those.
CDigits CountDigits(const std::string& postfix)
{
    CDigits digits;
    std::size_t start = 0;
    while (start < postfix.size()) {
        std::size_t end = postfix.find(' ', start);
        if (end == std::string::npos)
            end = postfix.size();
        const std::string token = postfix.substr(start, end - start);
        start = end + 1;
        if (token.empty() || token == "+" || token == "-" || token == "*" || token == "(" || token == ")")
            continue;
        const std::size_t first = token[0] == '+' || token[0] == '-' ? 1 : 0;
        int inToken = 0;
        bool onlyDigits = first < token.size();
        for (std::size_t i = 0; i < token.size(); ++i) {
            const bool digit = token[i] >= '0' && token[i] <= '9';
            inToken += digit ? 1 : 0;
            onlyDigits = onlyDigits && (digit || i < first);
        }
        digits.total += inToken;
        digits.wholeNumbers = digits.wholeNumbers && onlyDigits && inToken <= 9;
    }
    return digits;
}

bool MadeOf(const std::string& text, const char* allowed)
{
    return text.find_first_not_of(allowed) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    const std::string infix = fuzzsupport::Text(data, size);

    vosk::CCalculator<float> floats;
    vosk::CCalculator<double> doubles;
    const float floatResult = floats.Calculate(infix);
    const double doubleResult = doubles.Calculate(infix);

    vosk::CInfixToPostfix converter;
    const std::string postfix = converter.Convert(infix);
    FUZZ_CHECK(postfix.empty() || (postfix.front() != ' ' && postfix.back() != ' '));
    // Converting is repeatable: no state leaks from one conversion into the next.
    FUZZ_CHECK(converter.Convert(infix) == postfix);

    vosk::CPostfix<int> ints;
    const int intResult = ints.Evaluate(postfix);
    (void)ints.Evaluate(infix);

    if (MadeOf(infix, "0123456789.+-*() ")) {
        const CDigits digits = CountDigits(postfix);
        if (digits.total <= 38)
            FUZZ_CHECK(std::isfinite(floatResult) && std::isfinite(doubleResult));
        if (digits.total <= 15 && digits.wholeNumbers && MadeOf(infix, "0123456789+-*() ")) {
            FUZZ_CHECK(doubleResult == std::trunc(doubleResult) && std::fabs(doubleResult) < 1e15);
            const auto low32 = static_cast<std::uint32_t>(static_cast<std::int64_t>(doubleResult));
            FUZZ_CHECK(intResult == static_cast<std::int32_t>(low32));
        }
    }
    return 0;
}
