/*
 * Turns infix text into postfix tokens separated by blanks, using a stack of operators: "1+2*3"
 * becomes "1 2 3 * +". Convert takes tokens from NextToken, which relies on Scan to split the text
 * and joins leading signs to the operand after them. The kind of the previous token and the bounds
 * of the last failed sign run are members carried from one token to the next, so Convert resets
 * them before it starts. Operators and their precedence come from a table that AddOperator
 * extends.
 */
#include "vosk/utils/calculator/infixtopostfix.h"

#include <vector>

#include "vosk/utils/string/vosk_string.h"

namespace vosk {

namespace {

const std::string::size_type npos = std::string::npos;

bool IsSign(const std::string& token)
{
    return token == "+" || token == "-";
}

// True at the start, after an operator and after "(", the places where + or - can be a sign
// instead of an operation.
bool ExpectsOperand(int previousKind)
{
    return previousKind == CInfixToPostfix::TOKEN_NONE || previousKind == CInfixToPostfix::TOKEN_OPERATOR ||
           previousKind == CInfixToPostfix::TOKEN_OPEN;
}

}  // namespace

CInfixToPostfix::CInfixToPostfix()
    : openParenthesis("("),
      closeParenthesis(")"),
      separator(" "),
      previousKind(TOKEN_NONE),
      signRunStart(npos),
      signRunEnd(npos)
{
    AddOperator("+", 0);
    AddOperator("-", 0);
    AddOperator("/", 1);
    AddOperator("*", 1);
}

void CInfixToPostfix::AddOperator(const std::string& text, int precedence)
{
    if (text.empty())
        return;  // an empty operator would match everywhere and never consume input
    // Insert keeps an existing entry: adding "+" again with precedence 2 leaves it at 0.
    operators.insert(std::make_pair(text, precedence));
}

int CInfixToPostfix::GetPrecedence(const std::string& text) const
{
    std::map<std::string, int>::const_iterator it = operators.find(text);
    return it == operators.end() ? 0 : it->second;
}

std::string CInfixToPostfix::GetNextToken(const std::string& text, int& kind)
{
    // Only the sign run is cleared. The previous kind carries over from the last token read, so
    // "-3" gives the operand "-3" after an operator but the operator "-" after an operand.
    signRunStart = signRunEnd = npos;
    Token token = NextToken(text, 0);
    kind = token.kind;
    return token.text;
}

// The earliest operator, "(" or ")" at or after `start` wins (at one position: operators in
// table order, then "(", then ")"); non-blank text before it is an operand. Scanning position
// by position keeps a whole conversion linear in the length of the text.
CInfixToPostfix::Token CInfixToPostfix::Scan(const std::string& text, std::string::size_type start) const
{
    Token t{std::string(), TOKEN_NONE, start};
    std::string::size_type best = npos;
    for (std::string::size_type pos = start; pos < text.size() && best == npos; ++pos) {
        // The map is sorted by text, so if one operator begins with another, the shorter one comes
        // first and wins.
        for (const auto& entry : operators) {
            if (text.compare(pos, entry.first.size(), entry.first) == 0) {
                t.text = entry.first;
                t.kind = TOKEN_OPERATOR;
                break;
            }
        }
        if (t.kind == TOKEN_NONE && text.compare(pos, openParenthesis.size(), openParenthesis) == 0) {
            t.text = openParenthesis;
            t.kind = TOKEN_OPEN;
        } else if (t.kind == TOKEN_NONE && text.compare(pos, closeParenthesis.size(), closeParenthesis) == 0) {
            t.text = closeParenthesis;
            t.kind = TOKEN_CLOSE;
        }
        if (t.kind != TOKEN_NONE)
            best = pos;
    }
    std::string::size_type first = text.find_first_not_of(" \t", start);
    // Text in front of the operator is returned first, and the operator is left for the next call:
    // "12 + 3" finds "+" at 3 but yields "12" with end 3. If only blanks remain, the kind stays
    // TOKEN_NONE, which ends the conversion.
    if (first != npos && first < best) {
        const std::string::size_type stop = (best == npos) ? text.size() : best;
        t.text = TrimString(text.substr(start, stop - start));
        t.kind = TOKEN_OPERAND;
        t.end = stop;
    } else if (t.kind != TOKEN_NONE) {
        t.end = best + t.text.size();
    }
    return t;
}

// A sign where an operand is expected swallows the operand after it (and any signs between
// them); otherwise it stays an operator, and so does every later sign of the same run.
CInfixToPostfix::Token CInfixToPostfix::NextToken(const std::string& text, std::string::size_type start)
{
    Token token = Scan(text, start);
    // Signs in a run that reached no operand are not tried again; otherwise a long run would be
    // scanned anew from each of its signs. In "--(3)" the first sign fails at "(" and marks 0 to
    // 2, so the second becomes an operator at once.
    const bool inFailedRun = signRunStart != npos && start >= signRunStart && start < signRunEnd;
    if (token.kind == TOKEN_OPERATOR && IsSign(token.text) && ExpectsOperand(previousKind) &&
        token.end < text.size() && !inFailedRun) {
        std::string signs = token.text;
        std::string::size_type pos = token.end;
        for (;;) {
            Token next = Scan(text, pos);
            if (next.kind == TOKEN_OPERAND) {
                // "2*-3" thus gives the tokens "2", "*" and "-3", and the result "2 -3 *".
                token.text = signs + next.text;
                token.kind = TOKEN_OPERAND;
                token.end = next.end;
                break;
            }
            if (next.kind != TOKEN_OPERATOR || !IsSign(next.text) || next.end >= text.size()) {
                signRunStart = start;  // the first sign stays an operator
                signRunEnd = pos;
                break;
            }
            signs += next.text;
            pos = next.end;
        }
    }
    previousKind = token.kind;
    return token;
}

std::string CInfixToPostfix::Convert(const std::string& infix)
{
    previousKind = TOKEN_NONE;
    signRunStart = signRunEnd = npos;
    std::string output;
    std::vector<std::string> stack;

    const std::string input = TrimString(infix);
    Token token = NextToken(input, 0);
    while (token.kind != TOKEN_NONE) {
        switch (token.kind) {
        case TOKEN_OPERATOR:
            // Popping equal precedence too makes operators left-associative: "8-3-2" becomes "8 3
            // - 2 -". With a plain greater-than it would be "8 3 2 - -", which means 8-(3-2).
            while (!stack.empty() && stack.back() != openParenthesis &&
                   GetPrecedence(stack.back()) >= GetPrecedence(token.text)) {
                output += stack.back() + separator;
                stack.pop_back();
            }
            stack.push_back(token.text);
            break;
        case TOKEN_OPEN:
            stack.push_back(token.text);
            break;
        case TOKEN_CLOSE:
            // Sends out what was stacked since the matching "(" and drops both parentheses. A ")"
            // without a partner empties the stack.
            while (!stack.empty()) {
                std::string top = stack.back();
                stack.pop_back();
                if (top == openParenthesis)
                    break;
                output += top + separator;
            }
            break;
        case TOKEN_OPERAND:
            if (!token.text.empty())
                output += token.text + separator;
            break;
        default:
            break;
        }
        if (token.end >= input.size())
            break;
        token = NextToken(input, token.end);
    }
    while (!stack.empty()) {
        output += stack.back() + separator;
        stack.pop_back();
    }
    // Each piece was written with a one-character separator after it, so one character is cut. The
    // test matters for blank input: size() - 1 would wrap around and erase would throw.
    if (!output.empty())
        output.erase(output.size() - 1);
    return output;
}

}  // namespace vosk
