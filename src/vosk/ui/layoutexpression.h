#pragma once
// Layout expressions: a widget's x, y, w or h given as infix text over its parent's and its
// own rectangle, such as "parent.x + parent.w / 2 - this.w / 2".
//
// Evaluation: "parent.x", "parent.y", "parent.w", "parent.h" are replaced by the parent's
// values (when there is a parent), then "this.x" .. "this.h" by the widget's (when there is
// one), written as decimal ints; the text goes through the library's one shared double
// calculator (+ - * / ^, sin cos tan sqrt in radians; x / 0 gives 0; unknown tokens are
// skipped) starting from an empty value stack, and the result is truncated toward zero to
// an int (NaN gives 0, values beyond the int range are clamped).
//
// Each distinct text is compiled once into a postfix program that reads the eight values
// from slots, doing the same double operations in the same order as the calculator. Texts
// whose names do not stand as blank-separated tokens, or whose meaning could depend on the
// sign of a value, keep the literal path above. Main thread only.

#include <string>

namespace vosk {
namespace ui {

class CWidget;

// False for an empty (or blank) text and for plain numbers with an optional leading sign:
// "10", "-5", "+20", "12.7". A lone sign is an expression.
bool IsLayoutExpression(const std::string& text);

// widget and parent may be null; their names then stay in the text (and are skipped).
int EvaluateLayoutExpression(const std::string& text, const CWidget* widget, const CWidget* parent);

// A plain layout number: leading blanks skipped, an optional sign and digits, stopping at
// the first character that cannot continue the number; 0 without a number, clamped to int.
int ReadLayoutNumber(const std::string& text);

// Truncation toward zero; NaN gives 0, values beyond the int range are clamped.
int TruncateToInt(double value);

namespace impl {

// A text's compiled program, shared by every layout that uses the text; lives until the
// program ends. Null from CompileLayoutExpression means the literal path.
class CLayoutProgram;

const CLayoutProgram* CompileLayoutExpression(const std::string& text);
// One text with its program (null: the literal path).
int EvaluateLayoutProgram(const CLayoutProgram* program, const std::string& text, const CWidget* widget,
                          const CWidget* parent);

// Up to four texts evaluated together against the same rectangles, read once: when every
// text compiles, their programs run as one.
class CLayoutEvaluator
{
public:
    enum
    {
        kMaxTexts = 4
    };

    CLayoutEvaluator(const std::string* const* texts, int count);
    ~CLayoutEvaluator();
    CLayoutEvaluator(const CLayoutEvaluator&) = delete;
    CLayoutEvaluator& operator=(const CLayoutEvaluator&) = delete;

    // texts: the same texts as at construction.
    void Evaluate(const std::string* const* texts, const CWidget* widget, const CWidget* parent, int* results) const;

private:
    int count;
    const CLayoutProgram* programs[kMaxTexts];
    CLayoutProgram* combined;  // owned
};
// The literal path: replacement in the text and the shared calculator.
int EvaluateLayoutExpressionLiterally(const std::string& text, const CWidget* widget, const CWidget* parent);

// Whether compiled programs are used (true by default); off, every text takes the literal
// path. For comparing both paths.
void SetLayoutCompilation(bool on);
bool GetLayoutCompilation();

}  // namespace impl

}  // namespace ui
}  // namespace vosk
