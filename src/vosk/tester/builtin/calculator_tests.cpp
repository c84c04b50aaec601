// Built-in tests of the expression calculator's parts: making and destroying calculators,
// converters and evaluators, with the operators and operands they register.
#include <memory>

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/calculator/calculator.h"

namespace vosk {
namespace test {

namespace {

// Gives 0 when the checks hold, so callers test the result in an if and pass a nonzero one
// straight on. It is used on a bare CInfixToPostfix as well as on a calculator's converter: these
// four operators need no AddOperator call.
int CheckBasicOperators(const CInfixToPostfix& converter)
{
    VOSK_TEST_CHECK(converter.GetPrecedence("+") == 0 && converter.GetPrecedence("-") == 0);
    VOSK_TEST_CHECK(converter.GetPrecedence("*") == 1 && converter.GetPrecedence("/") == 1);
    return 0;
}

// count must fit the array behind names. Callers pass 3 for trigonometry and 2 for powers, so a
// name added to either array goes unchecked until those numbers change too.
int CheckFunctions(const CInfixToPostfix& converter, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        VOSK_TEST_CHECK(converter.GetPrecedence(names[i]) == 2);
    return 0;
}

const char* const trigonometry[] = {"sin", "cos", "tan"};
const char* const powers[] = {"^", "sqrt"};

}  // namespace

int CCalculatorTest()
{
    // The second round starts after the first calculator is destroyed, so it also checks that a
    // new one comes up complete after a teardown.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<CCalculator<float>> calculator(new CCalculator<float>);
        CInfixToPostfix& converter = calculator->GetConverter();
        if (int failed = CheckBasicOperators(converter))
            return failed;
        // Nothing is added by the test itself: a new calculator is expected to have registered its
        // functions already.
        if (int failed = CheckFunctions(converter, trigonometry, 3))
            return failed;
        if (int failed = CheckFunctions(converter, powers, 2))
            return failed;
        VOSK_TEST_CHECK(calculator->GetPostfix().GetStackSize() == 0u);
    }
    return 0;
}

int CInfixToPostfixTest()
{
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<CInfixToPostfix> converter(new CInfixToPostfix);
        if (int failed = CheckBasicOperators(*converter))
            return failed;
        // An unregistered name is expected to answer 0, the same value as + and -.
        VOSK_TEST_CHECK(converter->GetPrecedence("sin") == 0);  // not an operator yet
    }
    return 0;
}

int CPostfixTest()
{
    std::unique_ptr<CPostfix<int>> integers(new CPostfix<int>);
    VOSK_TEST_CHECK(integers->GetStackSize() == 0u);
    // The int evaluator is destroyed before the float ones are made and built anew after them, so
    // each kind is created again after a teardown.
    integers.reset();
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<CPostfix<float>> floats(new CPostfix<float>);
        VOSK_TEST_CHECK(floats->GetStackSize() == 0u);
    }
    integers.reset(new CPostfix<int>);
    VOSK_TEST_CHECK(integers->GetStackSize() == 0u);
    return 0;
}

int CPostfixAndInfixToPostfix()
{
    std::unique_ptr<CPostfix<float>> evaluator(new CPostfix<float>);
    std::unique_ptr<CInfixToPostfix> converter(new CInfixToPostfix);
    if (int failed = CheckBasicOperators(*converter))
        return failed;
    // Destroyed first on purpose of the order: the evaluator is checked afterwards, when it has to
    // stand without the converter.
    converter.reset();
    VOSK_TEST_CHECK(evaluator->GetStackSize() == 0u);
    evaluator.reset();
    return 0;
}

int CPostfixSinCosinTest()
{
    // Declared outside the blocks because the evaluators are given their addresses: each operand
    // outlives every evaluator that uses it, and sine, for one, serves two evaluators in turn.
    PostfixOperandSine<float> sine;
    PostfixOperandCosine<float> cosine;
    PostfixOperandTangent<float> tangent;
    PostfixOperandExponent<float> exponent;
    PostfixOperandSqrt<float> squareRoot;

    {
        CPostfix<float> evaluator;
        evaluator.AddOperand("sin", &sine);
        evaluator.AddOperand("cos", &cosine);
        evaluator.AddOperand("tan", &tangent);
    }
    {
        CInfixToPostfix converter;
        CPostfix<float> evaluator;
        evaluator.AddOperand("sin", &sine);
        evaluator.AddOperand("cos", &cosine);
        evaluator.AddOperand("tan", &tangent);
        // Evaluator and converter are registered separately, so each name goes to both. The 2 is
        // the precedence that CheckFunctions expects.
        for (const char* name : trigonometry)
            converter.AddOperator(name, 2);
        if (int failed = CheckFunctions(converter, trigonometry, 3))
            return failed;
    }
    {
        CPostfix<float> evaluator;
        evaluator.AddOperand("^", &exponent);
        evaluator.AddOperand("sqrt", &squareRoot);
    }
    {
        CInfixToPostfix converter;
        CPostfix<float> evaluator;
        evaluator.AddOperand("^", &exponent);
        evaluator.AddOperand("sqrt", &squareRoot);
        for (const char* name : powers)
            converter.AddOperator(name, 2);
        if (int failed = CheckFunctions(converter, powers, 2))
            return failed;
    }
    return 0;
}

}  // namespace test
}  // namespace vosk
