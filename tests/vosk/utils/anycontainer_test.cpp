/*
 * Checks a container that holds one value of some type and gives it back either directly or by way
 * of its text. The pointer cast needs the exact type and otherwise returns null, while the value
 * cast converts through text when the types differ. Copies share one held value, which lives until
 * the last container holding it lets go. A counting type makes that lifetime visible, and the last
 * tests change a shared value and keep containers in standard collections.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "vosk/utils/anycontainer/anycontainer.h"
#include "vosk/utils/color/color.h"

using vosk::CAnyContainer;
using vosk::CAnyContainerCast;
using vosk::CAnyContainerPtrCast;

namespace {

// Counts live instances, so double deletion or leaks of held values show.
struct CCounted
{
    static int alive;
    int id;
    explicit CCounted(int id) : id(id) { ++alive; }
    // Copies must be counted too: the destructor counts down for each instance, so an uncounted
    // copy would push the total below the true number.
    CCounted(const CCounted& other) : id(other.id) { ++alive; }
    ~CCounted() { --alive; }
};
int CCounted::alive = 0;

}  // namespace

TEST(AnyContainer, EmptyContainer)
{
    CAnyContainer empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.ToString(), "");
    EXPECT_EQ(empty.GetTypeName(), "");
    // An empty container reports the type void, so its type can be asked for without checking for
    // emptiness first.
    EXPECT_TRUE(empty.GetTypeInfo() == typeid(void));
    EXPECT_EQ(CAnyContainerCast<std::string>(empty), "");
    EXPECT_EQ(CAnyContainerCast<int>(empty), 0);
    EXPECT_EQ(CAnyContainerPtrCast<int>(empty), nullptr);
    EXPECT_TRUE(CAnyContainer::IsReleased(empty));
}

TEST(AnyContainer, ExactTypeGivesValueOtherTypesGoThroughText)
{
    CAnyContainer seven(7);
    EXPECT_FALSE(seven.IsEmpty());
    EXPECT_FALSE(CAnyContainer::IsReleased(seven));
    EXPECT_EQ(seven.ToString(), "7");
    EXPECT_EQ(seven.GetTypeName(), "int");
    ASSERT_NE(CAnyContainerPtrCast<int>(seven), nullptr);
    EXPECT_EQ(*CAnyContainerPtrCast<int>(seven), 7);
    // Same size and a fitting value are not enough for the pointer cast; only the held type itself
    // matches. The value cast below still gets 7u, from the text "7".
    EXPECT_EQ(CAnyContainerPtrCast<unsigned int>(seven), nullptr);
    EXPECT_EQ(CAnyContainerPtrCast<long>(seven), nullptr);
    EXPECT_EQ(CAnyContainerCast<unsigned int>(seven), 7u);
    EXPECT_EQ(CAnyContainerCast<std::string>(seven), "7");
    EXPECT_EQ(CAnyContainerCast<double>(seven), 7.0);

    // The types match here, so the string comes back whole, with its blank. As an int, the same
    // text has no leading number and gives 0.
    EXPECT_EQ(CAnyContainerCast<std::string>(CAnyContainer(std::string("two words"))), "two words");
    EXPECT_EQ(CAnyContainerCast<int>(CAnyContainer(std::string("two words"))), 0);
    EXPECT_EQ(CAnyContainerCast<int>(CAnyContainer(std::string("12"))), 12);
    EXPECT_EQ(CAnyContainer(true).ToString(), "1");
    EXPECT_EQ(CAnyContainerCast<int>(CAnyContainer(true)), 1);
    EXPECT_EQ(CAnyContainerCast<bool>(CAnyContainer(std::string("1"))), true);
    // The float becomes the text "2.5", and reading an int from it stops at the point, which
    // leaves 2.
    EXPECT_EQ(CAnyContainerCast<int>(CAnyContainer(2.5f)), 2);
    EXPECT_EQ(CAnyContainerCast<short>(CAnyContainer(-4)), -4);
    EXPECT_EQ(CAnyContainer(0.1f).ToString(), "0.1");
    int selector = 0;
    // The second argument chooses the target type by being an int; the result is the 42 read from
    // the text, not its 0.
    EXPECT_EQ(vosk::CAnyContainerCastTo(CAnyContainer(std::string("42")), selector), 42);
}

TEST(AnyContainer, CStringsAreHeldAsStrings)
{
    CAnyContainer literal("literal");
    const char* none = nullptr;
    // A null C string must not be read as text; it ends up with empty text.
    CAnyContainer null(none);
    EXPECT_TRUE(literal.GetTypeInfo() == typeid(std::string));
    EXPECT_EQ(CAnyContainerCast<std::string>(literal), "literal");
    EXPECT_EQ(null.ToString(), "");
}

TEST(AnyContainer, ValueWithoutTextFormHasEmptyText)
{
    CAnyContainer colour(vosk::CColor<unsigned char>(10, 20, 30, 40));
    EXPECT_EQ(colour.ToString(), "");
    const auto* held = CAnyContainerPtrCast<vosk::CColor<unsigned char>>(colour);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(*held == vosk::CColor<unsigned char>(10, 20, 30, 40));
    std::ostringstream out;
    // Streaming writes the same text as ToString, so the colour adds nothing after the bar.
    out << CAnyContainer(3.5f) << "|" << colour;
    EXPECT_EQ(out.str(), "3.5|");
}

TEST(AnyContainer, CopiesShareTheValueAndSurviveTheSource)
{
    {
        CAnyContainer* source = new CAnyContainer(CCounted(1));
        // The temporary passed in is gone by now, so the one instance left is the container's own.
        EXPECT_EQ(CCounted::alive, 1);
        CAnyContainer copy(*source);
        // Copying marks the source as released although it still reaches the value, as the next
        // copy made from it shows.
        EXPECT_TRUE(CAnyContainer::IsReleased(*source));
        EXPECT_FALSE(CAnyContainer::IsReleased(copy));
        CAnyContainer copyOfReleased(*source);  // used to make a second owner
        delete source;
        EXPECT_EQ(CCounted::alive, 1);
        ASSERT_NE(CAnyContainerPtrCast<CCounted>(copy), nullptr);
        EXPECT_EQ(CAnyContainerPtrCast<CCounted>(copy)->id, 1);
        EXPECT_EQ(CAnyContainerPtrCast<CCounted>(copyOfReleased)->id, 1);

        copy = CCounted(2);
        EXPECT_FALSE(CAnyContainer::IsReleased(copy));
        EXPECT_EQ(CCounted::alive, 2);  // the first value lives on in copyOfReleased
        // This was the last holder of the first value, so that value is destroyed and only the
        // second remains, now shared by both containers.
        copyOfReleased = copy;
        EXPECT_EQ(CCounted::alive, 1);
        EXPECT_EQ(CAnyContainerPtrCast<CCounted>(copyOfReleased)->id, 2);
        // Self-assignment must not drop the value before taking it over again.
        copy = copy;
        EXPECT_EQ(CAnyContainerPtrCast<CCounted>(copy)->id, 2);
        // Emptying one holder leaves the value alive, because copyOfReleased still has it.
        copy = CAnyContainer();
        EXPECT_TRUE(copy.IsEmpty());
        EXPECT_EQ(CCounted::alive, 1);
    }
    EXPECT_EQ(CCounted::alive, 0);
}

TEST(AnyContainer, ChangingTheHeldValueShowsInItsTextAndInCopies)
{
    CAnyContainer number(5);
    // The copy is taken before the change, so the new text in it proves that the value is shared
    // and not duplicated.
    CAnyContainer copy = number;
    *CAnyContainerPtrCast<int>(number) = 8;
    EXPECT_EQ(number.ToString(), "8");
    EXPECT_EQ(copy.ToString(), "8");
}

TEST(AnyContainer, StoredInMapsAndVectorsByValue)
{
    std::map<std::string, CAnyContainer> attributes;
    std::vector<CAnyContainer> values;
    for (int i = 0; i < 200; ++i) {
        attributes["key" + std::to_string(i)] = CAnyContainer(i);
        // The growing vector moves its elements to new storage and destroys the old ones, so the
        // values must survive that as they survive the deleted source above.
        values.push_back(CAnyContainer(std::to_string(i)));
    }
    std::vector<CAnyContainer> copies = values;
    values.clear();
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(CAnyContainerCast<int>(attributes["key" + std::to_string(i)]), i);
        // These elements hold strings, so each number is read back from text, while the map's ints
        // match exactly.
        EXPECT_EQ(CAnyContainerCast<int>(copies[i]), i);
    }
}
