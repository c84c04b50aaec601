#pragma once
// vosk::CPostfix<T>: evaluates postfix text (tokens separated by blanks) on a value stack.
// Known operator texts apply their operand object; tokens made only of "0123456789.+-" are
// read as numbers and pushed; anything else is skipped. The result is the top of the stack
// (0 when empty); values below it stay for later evaluations.
// "+", "-", "*" and "/" are built in; further operands are registered and not owned.
// Depends on the string utilities. Never fails; a number text that does not read pushes 0.

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "vosk/utils/calculator/postfixoperand.h"
#include "vosk/utils/string/vosk_string.h"

namespace vosk {

template <class T>
class CPostfix
{
public:
    CPostfix() : separator(" ")
    {
        AddOperand("+", &addition);
        AddOperand("-", &subtraction);
        AddOperand("*", &multiplication);
        AddOperand("/", &division);
    }
    CPostfix(const CPostfix&) = delete;
    CPostfix& operator=(const CPostfix&) = delete;

    // An existing entry stays unchanged; null operands and empty texts are refused.
    void AddOperand(const std::string& text, IPostfixOperand<T>* operand)
    {
        if (text.empty() || !operand)
            return;
        operands.insert(std::make_pair(text, operand));
    }

    T Evaluate(const std::string& postfix)
    {
        const std::vector<std::string> pieces = Split(separator, postfix);
        for (const std::string& piece : pieces)
            ProcessToken(TrimString(piece));
        T result = T();
        PopValue(result);
        return result;
    }

    void ProcessToken(const std::string& token)
    {
        if (ApplyOperand(token))
            return;
        if (!token.empty() && token.find_first_not_of("0123456789.+-") == std::string::npos)
            PushNumber(token);
    }

    // Applies the operand registered under the text; false when there is none.
    bool ApplyOperand(const std::string& token)
    {
        typename std::map<std::string, IPostfixOperand<T>*>::iterator it = operands.find(token);
        if (it == operands.end())
            return false;
        it->second->Apply(*this);
        return true;
    }

    void PushNumber(const std::string& token)
    {
        T value = T();
        stl::stringstream in(token);
        in >> value;
        PushValue(value);
    }

    // The value stack, for operands.
    void PushValue(T value) { values.push_back(value); }
    bool PopValue(T& out)
    {
        if (values.empty())
            return false;
        out = values.back();
        values.pop_back();
        return true;
    }
    std::size_t GetStackSize() const { return values.size(); }
    void ClearStack() { values.clear(); }

private:
    std::deque<T> values;
    std::map<std::string, IPostfixOperand<T>*> operands;
    PostfixOperandAddition<T> addition;
    PostfixOperandSubtract<T> subtraction;
    PostfixOperandMultiply<T> multiplication;
    PostfixOperandDivide<T> division;
    std::string separator;
};

}  // namespace vosk
