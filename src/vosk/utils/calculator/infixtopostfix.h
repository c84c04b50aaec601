#pragma once
// vosk::CInfixToPostfix: turns an infix expression into postfix text with an
// operator-precedence table. Operators are any non-empty texts (function names included);
// "+" and "-" have precedence 0, "*" and "/" precedence 1. A "+" or "-" where an operand
// is expected merges with the operand that follows it ("-5", "2*-3").
// Depends on the string utilities only. Never fails: any input converts to some postfix text.
// Each converter keeps its own tokenizer state; one converter is not for concurrent use.

#include <map>
#include <string>

namespace vosk {

class CInfixToPostfix
{
public:
    enum TokenKind
    {
        TOKEN_NONE = 0,
        TOKEN_OPERATOR = 1,
        TOKEN_OPEN = 3,
        TOKEN_CLOSE = 4,
        TOKEN_OPERAND = 5
    };

    CInfixToPostfix();

    // An existing entry stays unchanged; an empty text is refused.
    void AddOperator(const std::string& text, int precedence);
    // 0 for texts not in the table.
    int GetPrecedence(const std::string& text) const;

    // The next token of `text` and its kind (TOKEN_NONE with an empty token when nothing is left).
    std::string GetNextToken(const std::string& text, int& kind);

    // Tokens joined by single blanks, no trailing blank; "" for an empty or blank input.
    std::string Convert(const std::string& infix);

private:
    struct Token
    {
        std::string text;
        int kind;
        std::string::size_type end;  // position just past the token in the scanned text
    };

    Token Scan(const std::string& text, std::string::size_type start) const;
    Token NextToken(const std::string& text, std::string::size_type start);

    std::map<std::string, int> operators;
    std::string openParenthesis;
    std::string closeParenthesis;
    std::string separator;
    int previousKind;
    // The run of signs last found to precede no operand: every sign in it stays an operator,
    // so a long run is looked through once, not once per sign.
    std::string::size_type signRunStart;
    std::string::size_type signRunEnd;
};

}  // namespace vosk
