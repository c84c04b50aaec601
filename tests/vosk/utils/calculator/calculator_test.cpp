#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "vosk/utils/calculator/calculator.h"
#include "vosk/utils/calculator/infixtopostfix.h"
#include "vosk/utils/calculator/postfix.h"

namespace {

struct CalcCase
{
    const char* infix;
    double expected;
};

// Each case runs on a fresh calculator, so no value is left over from an earlier one.
const CalcCase kCalcCases[] = {
    {"1+2*3", 7},
    {"(1+2)*3", 9},
    {"2^3^2", 64},  // left-associative
    {"8-2-1", 5},
    {"8/2/2", 2},
    {"-5+2", -3},
    {"2*-3", -6},
    {"-(2+3)", -5},   // the sign stays an operator; a lone value is negated
    {"+(2+3)", 5},
    {"sin(0)", 0},
    {"cos(0)*2+3", 5},
    {"tan(0)", 0},
    {"sqrt(16)+1", 5},
    {"2*sqrt(9)", 6},
    {"2*sqrt(4)^2", 8},  // ^ and functions bind tighter than *
    {"2^sqrt(4)", 2},    // left-associative functions too: ^ pops before sqrt and drops its lone 2
    {"5/0", 0},
    {" 1 + 2 ", 3},
    {"0.5*4", 2},
    {"", 0},
    {"   ", 0},
    // Broken input ends with some value and never reads past the text.
    {"- 5", -5},
    {"- 5+2", -3},
    {"((", 0},
    {"(((1", 1},
    {"1)))", 1},
    {"sqrt(", 0},
    {"sqrt", 0},
    {")", 0},
    {"+", 0},
    {"-", 0},
    {"*", 0},
    {"1+", 1},
    {"1*", 0},  // a lone value is dropped by *
    {"2 ^", 0},
    {"abc", 0},
    {"1e3", 0},  // not a number text: skipped
    {".", 0},
    {"--5", 0},  // reads as no number
    {"1\r", 1},
    {"\r+2", 2},
};

}  // namespace

TEST(Calculator, TableFloatAndDouble)
{
    for (const CalcCase& c : kCalcCases) {
        vosk::CCalculator<double> d;
        vosk::CCalculator<float> f;
        EXPECT_DOUBLE_EQ(d.Calculate(c.infix), c.expected) << "'" << c.infix << "'";
        EXPECT_FLOAT_EQ(f.Calculate(c.infix), static_cast<float>(c.expected)) << "'" << c.infix << "'";
    }
}

TEST(Calculator, ConvertsToPostfixText)
{
    struct
    {
        const char* infix;
        const char* postfix;
    } cases[] = {
        {"1+2*3", "1 2 3 * +"},
        {"(1+2)*3", "1 2 + 3 *"},
        {"-5+2", "-5 2 +"},
        {"2*-3", "2 -3 *"},
        {"-(2+3)", "2 3 + -"},
        {"8-2-1", "8 2 - 1 -"},
        {"", ""},
        {"  \t ", ""},
        {"((", "( ("},  // an unmatched "(" is output like an operator
        {"1 2+3", "1 2 3 +"},  // an operand keeps its inner blanks
    };
    vosk::CInfixToPostfix converter;
    for (const auto& c : cases)
        EXPECT_EQ(converter.Convert(c.infix), c.postfix) << c.infix;

    vosk::CCalculator<double> calc;
    EXPECT_EQ(calc.GetConverter().Convert("sqrt(16)+2^3"), "16 sqrt 2 3 ^ +");
    EXPECT_EQ(calc.GetConverter().Convert("sin(0)*2+3"), "0 sin 2 * 3 +");
}

TEST(Calculator, ValueStackOutlivesACalculation)
{
    vosk::CCalculator<double> calc;
    EXPECT_DOUBLE_EQ(calc.Calculate("2(3)"), 3);  // 2 stays below
    EXPECT_EQ(calc.GetPostfix().GetStackSize(), 1u);
    EXPECT_DOUBLE_EQ(calc.GetPostfix().Evaluate("5 +"), 7);

    vosk::CCalculator<double> inner;
    EXPECT_DOUBLE_EQ(inner.Calculate("1 2+3"), 5);  // "1 2" splits into 1 and 2
    EXPECT_DOUBLE_EQ(inner.GetPostfix().Evaluate(""), 1);
}

TEST(Calculator, HugeHostileInputEnds)
{
    vosk::CCalculator<double> calc;
    EXPECT_DOUBLE_EQ(calc.Calculate(std::string(200000, '-') + "5"), 0);  // no deep recursion
    EXPECT_DOUBLE_EQ(calc.Calculate(std::string(100000, '(') + "4"), 4);
    vosk::CCalculator<double> other;
    EXPECT_DOUBLE_EQ(other.Calculate(std::string(100000, ')')), 0);
}

// Found by fuzzing: every sign of a run that no number follows looked through the rest of the
// run again, so a few thousand signs took seconds and long runs practically never ended.
TEST(Calculator, SignRunWithoutNumberIsLookedThroughOnce)
{
    const int count = 100000;
    std::string expected;
    for (int i = 1; i < count; ++i)
        expected += "- ";
    expected += "( -";
    vosk::CInfixToPostfix converter;
    EXPECT_EQ(converter.Convert(std::string(count, '-') + "("), expected);

    std::string spaced = "2*";
    for (int i = 0; i < count; ++i)
        spaced += "- ";
    vosk::CCalculator<double> calc;
    EXPECT_DOUBLE_EQ(calc.Calculate(spaced + "(3)"), -3);  // "*" drops the lone 2; "-" negates 3
    EXPECT_EQ(converter.Convert("--(1) - -2"), "- 1 - -2 -");  // a later sign still merges
}

TEST(Calculator, OperatorTables)
{
    vosk::CInfixToPostfix converter;
    EXPECT_EQ(converter.GetPrecedence("*"), 1);
    EXPECT_EQ(converter.GetPrecedence("?"), 0);
    converter.AddOperator("+", 5);  // existing entries stay
    EXPECT_EQ(converter.GetPrecedence("+"), 0);
    converter.AddOperator("", 3);  // refused: it would match everywhere
    EXPECT_EQ(converter.Convert("1+2"), "1 2 +");

    converter.AddOperator("max", 2);
    EXPECT_EQ(converter.Convert("1 max 2*3"), "1 2 max 3 *");

    int kind = -1;
    EXPECT_EQ(converter.GetNextToken("  7 +1", kind), "7");
    EXPECT_EQ(kind, vosk::CInfixToPostfix::TOKEN_OPERAND);
    EXPECT_EQ(converter.GetNextToken("+1", kind), "+");  // after an operand a sign is an operator
    EXPECT_EQ(kind, vosk::CInfixToPostfix::TOKEN_OPERATOR);
    EXPECT_EQ(converter.GetNextToken("   ", kind), "");
    EXPECT_EQ(kind, vosk::CInfixToPostfix::TOKEN_NONE);
}

TEST(Postfix, IntEvaluatorHasOnlyTheFourOperators)
{
    struct
    {
        const char* postfix;
        int expected;
    } cases[] = {
        {"1 2 3 * +", 7},
        {"7 2 /", 3},
        {"-7 2 /", -3},  // toward zero
        {"5 0 /", 0},
        {"4 -", -4},
        {"4 *", 0},
        {"2 3 ^", 3},  // ^ is unknown here and skipped
        {"2 sqrt", 2},
        {"2147483647 1 +", INT_MIN},  // wraps, no overflow
        {"-2147483648 -1 /", INT_MIN},
        {"65536 65536 *", 0},
        {"1.9", 1},
        {"", 0},
    };
    for (const auto& c : cases) {
        vosk::CPostfix<int> p;
        EXPECT_EQ(p.Evaluate(c.postfix), c.expected) << c.postfix;
    }
}

TEST(Postfix, RegisteredOperandsAreUsedNotOwned)
{
    vosk::PostfixOperandSqrt<float> root;
    vosk::PostfixOperandSqrt<float> other;
    vosk::CPostfix<float> p;
    p.AddOperand("sqrt", &root);
    p.AddOperand("sqrt", &other);  // the first stays
    p.AddOperand("nil", nullptr);  // refused
    EXPECT_FLOAT_EQ(p.Evaluate("2 nil 9 sqrt *"), 6.f);
}
