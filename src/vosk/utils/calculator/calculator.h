#pragma once
// vosk::CCalculator<T>: calculates infix text such as "sin(2)*2+3" for T = float or double.
// Operators: + and - (loosest), * and /, then ^ and the functions sin, cos, tan, sqrt
// (tightest); all left-associative. No variables: callers put numbers into the text.
// The evaluator's value stack outlives a calculation (see vosk::CPostfix).
// Depends on vosk::CInfixToPostfix and vosk::CPostfix<T>. Never fails; the empty text is 0.

#include <string>

#include "vosk/utils/calculator/infixtopostfix.h"
#include "vosk/utils/calculator/postfix.h"
#include "vosk/utils/calculator/postfixoperand.h"

namespace vosk {

template <class T>
class CCalculator
{
public:
    CCalculator()
    {
        Register("sin", &sine);
        Register("cos", &cosine);
        Register("tan", &tangent);
        Register("sqrt", &squareRoot);
        Register("^", &exponent);
    }
    CCalculator(const CCalculator&) = delete;
    CCalculator& operator=(const CCalculator&) = delete;

    T Calculate(const std::string& infix)
    {
        if (infix.empty())
            return T(0);
        return static_cast<T>(postfix.Evaluate(converter.Convert(infix)));
    }

    CPostfix<T>& GetPostfix() { return postfix; }
    CInfixToPostfix& GetConverter() { return converter; }

private:
    void Register(const std::string& text, IPostfixOperand<T>* operand)
    {
        postfix.AddOperand(text, operand);
        converter.AddOperator(text, 2);
    }

    CPostfix<T> postfix;
    CInfixToPostfix converter;
    PostfixOperandSine<T> sine;
    PostfixOperandCosine<T> cosine;
    PostfixOperandTangent<T> tangent;
    PostfixOperandSqrt<T> squareRoot;
    PostfixOperandExponent<T> exponent;
};

}  // namespace vosk
