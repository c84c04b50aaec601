/*
 * Checks that layout expressions such as "parent.w / 2" give the right integers, and that the
 * compiled path agrees with the literal evaluator, which serves as the reference. Fixed tables pin
 * down number reading, the calculator's rules and which texts compile; after that, hand-picked and
 * random texts are run both ways and compared. Evaluation takes the text and the two widgets
 * behind "this" and "parent", either of which may be null. Whether compilation is used is a global
 * switch, and leftovers of one evaluation must not reach the next, so the order of calls matters
 * in places.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "vosk/ui/layoutexpression.h"
#include "vosk/ui/widget.h"

using vosk::CRect;
using vosk::ui::CWidget;
using vosk::ui::EvaluateLayoutExpression;
using vosk::ui::IsLayoutExpression;
namespace impl = vosk::ui::impl;

namespace {

// The literal path is the reference; switching compilation off forces it.
class CLiteralOnly
{
public:
    // The switch is global, and the destructor turns it on rather than restoring the earlier
    // state. Two of these must therefore not be nested: the inner one would end the effect of the
    // outer.
    CLiteralOnly() { impl::SetLayoutCompilation(false); }
    ~CLiteralOnly() { impl::SetLayoutCompilation(true); }
};

// Goes straight to the literal evaluator without touching the switch, so both paths can be
// compared within one expression.
int Literal(const std::string& text, const CWidget* widget, const CWidget* parent)
{
    return impl::EvaluateLayoutExpressionLiterally(text, widget, parent);
}

}  // namespace

TEST(LayoutExpression, TellsExpressionsFromPlainNumbers)
{
    // Plain means one optional sign directly before decimal digits, perhaps with a fraction, and
    // blanks around it; an empty or blank text counts as plain too. A lone sign, a doubled sign,
    // an exponent or a hex prefix makes it an expression.
    const struct
    {
        const char* text;
        bool expression;
    } cases[] = {
        {"10", false},         {"-5", false},       {"+20", false},     {"12.7", false},   {"", false},
        {"  \t", false},       {" 42 \r", false},   {"-", true},        {"+", true},       {"--5", true},
        {"- 5", true},         {"1e5", true},       {"parent.w", true}, {"10 - 2", true}, {"0x10", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLayoutExpression(c.text), c.expression) << '"' << c.text << '"';
}

TEST(LayoutExpression, ReadsPlainNumbersLikeTheLayoutDoes)
{
    // The fraction is dropped, reading stops at the first character that does not fit (3abc gives
    // 3), a text without digits gives 0, and values beyond int are held at its limits.
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        {"10", 10},   {"-5", -5},         {"+20", 20},          {"12.7", 12},           {"  7", 7},
        {"", 0},      {".", 0},           {"-", 0},             {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
        {"3abc", 3},  {"\t-8", -8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vosk::ui::ReadLayoutNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(LayoutExpression, EvaluatesWithTheCalculatorsRules)
{
    CWidget parent(nullptr, CRect<int>(10, 20, 400, 200), false, "", "");
    // Declared after its parent and therefore destroyed before it, so the parent never outlives
    // its usefulness to an attached child.
    CWidget child(&parent, CRect<int>(30, 40, 50, 60), false, "", "");
    // Values are computed as fractions and cut to int at the end: parent.x + parent.w / 2 - this.w
    // / 2 is 10 + 200 - 25 = 185. Division by zero and NaN give 0, too large results stop at the
    // int limits, and an unknown word counts as 0. The root binds tighter than the plus: sqrt 16 +
    // 1 is 5.
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        {"7 / 2", 3},
        {"0 - 7 / 2", -3},  // truncation toward zero
        {"5 / 0", 0},
        {"-", 0},
        {"", 0},
        {"2 ^ 10", 1024},
        {"sqrt 16 + 1", 5},
        {"sqrt ( 0 - 1 )", 0},  // NaN
        {"10 ^ 20", INT_MAX},
        {"0 - 10 ^ 20", INT_MIN},
        {"parent.x + 2", 12},
        {"parent.w - this.w / 2", 375},
        {"parent.x + parent.w / 2 - this.w / 2", 185},
        {"this.x + this.y + this.w + this.h", 180},
        {"parent.h * 0.9", 180},
        {"unknown + 3", 3},
    };
    for (const auto& c : cases) {
        // Both paths are held to a written-down value here; the comparison tests further down
        // would not notice an error the two have in common.
        EXPECT_EQ(EvaluateLayoutExpression(c.text, &child, &parent), c.value) << c.text;
        EXPECT_EQ(Literal(c.text, &child, &parent), c.value) << c.text;
    }
}

TEST(LayoutExpression, NamesWithoutAWidgetStayInTheText)
{
    // "parent.w" is then an unknown token: "- 4" works on 0.
    EXPECT_EQ(EvaluateLayoutExpression("parent.w - 4", nullptr, nullptr), -4);
    CWidget parent(nullptr, CRect<int>(0, 0, 100, 50), false, "", "");
    // Only the missing widget's name turns into 0: 0 + 100 = 100.
    EXPECT_EQ(EvaluateLayoutExpression("this.w + parent.w", nullptr, &parent), 100);
}

TEST(LayoutExpression, LeftoversOfAMalformedTextDoNotReachTheNext)
{
    CWidget parent(nullptr, CRect<int>(0, 0, 100, 50), false, "", "");
    // "10 20" leaves 10 below its result; a lone "-" must still see an empty stack.
    EXPECT_EQ(EvaluateLayoutExpression("10 20", nullptr, &parent), 20);
    EXPECT_EQ(EvaluateLayoutExpression("-", nullptr, &parent), 0);
    // The same pair on the literal path. The malformed text has to run first, or there would be no
    // leftover to detect.
    EXPECT_EQ(Literal("10 20", nullptr, &parent), 20);
    EXPECT_EQ(Literal("-", nullptr, &parent), 0);
}

TEST(LayoutExpression, CompilesBlankSeparatedNamesOnly)
{
    // A text that is refused still has a value, which then comes from the literal path. The sign
    // cases depend on the widget: with parent.x = -3, "2 parent.x" reads as "2 -3", a subtraction,
    // while a positive value leaves two separate numbers. One fixed program could not serve both.
    // Parentheses may touch a name, other operators may not.
    const struct
    {
        const char* text;
        bool compiled;
    } cases[] = {
        {"parent.x + parent.w / 2 - this.w / 2", true},
        {"( parent.w - 4 ) / 2", true},
        {"(parent.w - 4)", true},
        {"parent.w * 0.9", true},
        {"12", true},
        {"parent.w-4", false},         // names glued to operators
        {"grandparent.x + 1", false},  // a name inside a longer word
        {"parent.xx", false},
        {"- parent.x", false},  // a sign would merge with a negative value
        {"2 parent.x", false},  // a negative value would turn into a subtraction
        {"# + 1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(impl::CompileLayoutExpression(c.text) != nullptr, c.compiled) << c.text;
}

// Every text, compiled or not, gives the literal path's value, with positive, negative and
// zero rectangles, including texts whose tokenizing depends on the sign of a value.
TEST(LayoutExpression, CompiledProgramsMatchTheLiteralPath)
{
    // Beside ordinary layouts these include misplaced operators, division by zero, roots of
    // negative numbers and constant parts, where a compiled program could most easily drift from
    // the reference.
    const char* texts[] = {
        "parent.x + parent.w / 2 - this.w / 2",
        "parent.y + parent.h - this.h - 4",
        "parent.x + ( parent.w / 2 - ( parent.w * 0.9 / 2 ) )",
        "parent.w * 0.9",
        "parent.w - parent.x",
        "0 - parent.x",
        "parent.x * - 1",
        "- parent.x",
        "+ parent.x",
        "2 parent.x",
        "( parent.x ) this.w",
        "parent.w-parent.x",
        "sin parent.x + cos this.y",
        "sqrt parent.w",
        "parent.w ^ 2 / this.h",
        "this.x / 0",
        "parent.w parent.h",
        "* parent.w",
        "parent.w *",
        "/ 3",
        "parent.h + + this.h",
        "parent.h - - this.h",
        "1.5 * this.w - 0.25",
        "parent.w / 3 * 3",
        "tan this.x",
        "2 * 3 + parent.w",                // constant parts folded when compiling
        "sin 0.5 * this.w",
        "parent.w / ( 4 - 4 )",
        "sqrt ( 0 - 4 ) + this.h",
        "1 / 3 * 3 * parent.h",
        "parent.x / 4 + this.w / -2",      // powers of two divide as exact multiplications
        "parent.w / 0.25 - parent.h / 3",
        "this.x / 1024 / 1024 / 1024 / 1024",
        "parent.x + parent.y + parent.w + parent.h + this.x + this.y + this.w + this.h",
    };
    // An ordinary rectangle, one of world-space size, all zeros for divisions, mixed signs, and
    // the int limits, where sums leave the int range. Each serves as parent and as widget, giving
    // 25 pairs for every text.
    const CRect<int> rects[] = {
        CRect<int>(10, 20, 400, 200), CRect<int>(-10240, -7680, 20480, 15360), CRect<int>(0, 0, 0, 0),
        CRect<int>(-3, 7, -5, 9),     CRect<int>(INT_MIN, INT_MAX, 1, -1),
    };
    for (const CRect<int>& pr : rects) {
        for (const CRect<int>& wr : rects) {
            CWidget parent(nullptr, pr, false, "", "");
            // Not attached to the parent above: the evaluator is handed both widgets as arguments.
            CWidget child(nullptr, wr, false, "", "");
            for (const char* text : texts) {
                EXPECT_EQ(EvaluateLayoutExpression(text, &child, &parent), Literal(text, &child, &parent))
                    << text << " parent (" << pr.x << ", " << pr.y << ", " << pr.w << ", " << pr.h << ") this ("
                    << wr.x << ", " << wr.y << ", " << wr.w << ", " << wr.h << ")";
            }
        }
    }
}

// Random texts over the names, numbers, operators and parentheses, blank-separated or not.
TEST(LayoutExpression, RandomTextsMatchTheLiteralPath)
{
    // "-3" is in the list because a number with its own sign may be read differently depending on
    // what stands before it.
    const char* pieces[] = {"parent.x", "parent.y", "parent.w", "parent.h", "this.x", "this.y", "this.w",
                            "this.h",   "+",        "-",        "*",        "/",        "^",      "(",
                            ")",        "sin",      "sqrt",     "2",        "0.5",      "-3",     "7"};
    // The fixed seed makes a failing text come back on the next run. The distributions are left to
    // the standard library, so another library may produce other texts.
    std::mt19937 random(1234);
    // Both bounds are inclusive, hence the - 1: the 21 pieces have indices 0 to 20.
    std::uniform_int_distribution<int> pick(0, sizeof pieces / sizeof pieces[0] - 1);
    std::uniform_int_distribution<int> length(1, 9);
    std::uniform_int_distribution<int> value(-500, 500);
    std::uniform_int_distribution<int> glue(0, 5);
    int compiled = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            // About one gap in six gets no blank, which glues names to operators or to each other
            // and yields texts the compiler has to refuse.
            if (!text.empty())
                text += glue(random) == 0 ? "" : " ";
            text += pieces[pick(random)];
        }
        CWidget parent(nullptr, CRect<int>(value(random), value(random), value(random), value(random)), false, "",
                       "");
        CWidget child(nullptr, CRect<int>(value(random), value(random), value(random), value(random)), false, "",
                      "");
        // Compiled here only to count; the evaluation below does not use this result.
        if (impl::CompileLayoutExpression(text))
            ++compiled;
        // An assertion that ends the test at the first mismatch, so the log shows one text and not
        // thousands.
        ASSERT_EQ(EvaluateLayoutExpression(text, &child, &parent), Literal(text, &child, &parent)) << text;
    }
    // For a text that does not compile, the comparison is literal against literal and proves
    // little. This floor keeps the test from passing that way.
    EXPECT_GT(compiled, 1000);  // most texts take the compiled path
}

TEST(LayoutExpression, SwitchingCompilationOffTakesTheLiteralPath)
{
    CWidget parent(nullptr, CRect<int>(0, 0, 300, 100), false, "", "");
    // Lasts to the end of the test, so the evaluation below runs with compilation off.
    CLiteralOnly literal;
    EXPECT_FALSE(impl::GetLayoutCompilation());
    // 300 / 2 is 150 on either path; the getter above is what shows that the switch took effect.
    EXPECT_EQ(EvaluateLayoutExpression("parent.w / 2", nullptr, &parent), 150);
}
