/*
 * Checks how a typed reference, used directly or through CVarRefBase, shows its variable as text
 * and sets it from text. Text that cannot be read leaves the variable as it was, and the kinds
 * that report IsConst() ignore text altogether. A bound reference writes straight to the variable,
 * so the tests look at the variable as well as at GetValueString().
 */
#include <gtest/gtest.h>

#include <memory>

#include "vosk/utils/color/color.h"
#include "vosk/utils/variables/varref.h"

using vosk::CVarRef;
using vosk::CVarRefBase;

TEST(VarRef, IntReadsLeadingNumberAndKeepsValueOnFailure)
{
    int value = 7;
    // Held by the base type, so the derived object is also destroyed through it.
    std::unique_ptr<CVarRefBase> ref(new CVarRef<int>("speed", &value));
    EXPECT_EQ(ref->GetName(), "speed");
    EXPECT_EQ(ref->GetTypeName(), "int");
    EXPECT_FALSE(ref->IsConst());
    EXPECT_EQ(ref->GetValueString(), "7");
    ref->SetFromString("12abc");
    EXPECT_EQ(value, 12);
    ref->SetFromString("abc");
    EXPECT_EQ(value, 12);
    ref->SetFromString("-3");
    EXPECT_EQ(ref->GetValueString(), "-3");
}

TEST(VarRef, TextFormsOfEachType)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // Six significant digits are kept: 1234567 comes out as 1.23457e+06.
    for (Case c : {Case{0.1f, "0.1"}, Case{2.5f, "2.5"}, Case{1234567.0f, "1.23457e+06"}, Case{0.00001f, "1e-05"},
                   Case{-100.0f, "-100"}}) {
        float f = c.value;
        EXPECT_EQ(CVarRef<float>("f", &f).GetValueString(), c.text);
    }
    unsigned int u = 4000000000u;
    // Needs a 64-bit long, as 5000000000 does not fit in 32 bits.
    long l = -5000000000L;
    short s = -7;
    EXPECT_EQ(CVarRef<unsigned int>("u", &u).GetValueString(), "4000000000");
    EXPECT_EQ(CVarRef<long>("l", &l).GetValueString(), "-5000000000");
    EXPECT_EQ(CVarRef<short>("s", &s).GetValueString(), "-7");
    const char* cText = "not shown as text";
    const char** pointer = &cText;
    // The address can change from run to run, so only its 0x prefix is compared.
    EXPECT_EQ(CVarRef<const char*>("p", pointer).GetValueString().substr(0, 2), "0x");
}

TEST(VarRef, BoolReadsOnlyOneAndZero)
{
    bool flag = false;
    CVarRef<bool> ref("flag", &flag);
    EXPECT_EQ(ref.GetValueString(), "0");
    ref.SetFromString("1");
    EXPECT_TRUE(flag);
    EXPECT_EQ(ref.GetValueString(), "1");
    // The flag is true here, so a failed read that cleared it would show.
    for (const char* ignored : {"true", "2", "", "yes"}) {
        ref.SetFromString(ignored);
        EXPECT_TRUE(flag) << ignored;
    }
    ref.SetFromString("0");
    EXPECT_FALSE(flag);
}

TEST(VarRef, StringTakesWholeTextAndPointerReadsNothing)
{
    std::string text;
    CVarRef<std::string> ref("name", &text);
    EXPECT_EQ(ref.GetTypeName(), "std::string");
    ref.SetFromString("  two words ");
    EXPECT_EQ(text, "  two words ");
    EXPECT_EQ(ref.GetValueString(), "  two words ");

    int target = 0;
    int* pointer = &target;
    CVarRef<int*> pointerRef("p", &pointer);
    // Even "0" is not taken as a null pointer.
    pointerRef.SetFromString("0");
    EXPECT_EQ(pointer, &target);
}

TEST(VarRef, ReadOnlyKindsIgnoreText)
{
    int value = 5;
    vosk::CVarRefConst<int> constRef("c", &value);
    constRef.SetFromString("9");
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(constRef.IsConst());
    EXPECT_EQ(constRef.GetValueString(), "5");

    vosk::CColor<unsigned char> colour(1, 2, 3, 4);
    const vosk::CColor<unsigned char> before = colour;
    vosk::CVarRefDummy<vosk::CColor<unsigned char>> dummy("colour", &colour);
    dummy.SetFromString("9 9 9 9");
    EXPECT_TRUE(colour == before);
    EXPECT_TRUE(dummy.IsConst());
    EXPECT_EQ(dummy.GetValueString(), "");
}

// No variable is bound: the object keeps the value itself, starting from an empty string or 0. The
// second constructor argument is what IsConst() returns; when it is true, text is ignored, so
// readOnly stays at 0.
TEST(VarRef, EmptyKindHoldsItsOwnValue)
{
    std::unique_ptr<CVarRefBase> writable(new vosk::CVarRefEmpty<std::string>("unbound", false));
    EXPECT_EQ(writable->GetValueString(), "");
    writable->SetFromString("some text");
    EXPECT_EQ(writable->GetValueString(), "some text");
    EXPECT_FALSE(writable->IsConst());

    vosk::CVarRefEmpty<int> readOnly("fixed", true);
    readOnly.SetFromString("4");
    EXPECT_EQ(readOnly.GetValueString(), "0");
    EXPECT_TRUE(readOnly.IsConst());
}
