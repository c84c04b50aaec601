// Fuzzes the three calculator forms: the float and double calculators on the infix text,
// and the int postfix evaluator both on the converted text and on the raw text.
// Each input gets fresh objects, because an evaluator's value stack outlives a calculation.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "vosk/utils/calculator/calculator.h"
#include "vosk/utils/calculator/infixtopostfix.h"
#include "vosk/utils/calculator/postfix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    const std::string infix = fuzzsupport::Text(data, size);

    vosk::CCalculator<float> floats;
    vosk::CCalculator<double> doubles;
    (void)floats.Calculate(infix);
    (void)doubles.Calculate(infix);

    vosk::CInfixToPostfix converter;
    const std::string postfix = converter.Convert(infix);
    FUZZ_CHECK(postfix.empty() || (postfix.front() != ' ' && postfix.back() != ' '));
    // Converting is repeatable: no state leaks from one conversion into the next.
    FUZZ_CHECK(converter.Convert(infix) == postfix);

    vosk::CPostfix<int> ints;
    (void)ints.Evaluate(postfix);
    (void)ints.Evaluate(infix);
    return 0;
}
