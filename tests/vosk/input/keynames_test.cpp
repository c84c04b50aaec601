/*
 * Checks the mapping between key names and key codes in both directions.
 */
#include <gtest/gtest.h>

#include "vosk/input/keynames.h"

// Names match exactly, case included, and an unknown one gives 0. Two names may share a code:
// "backquote" and "`" both give 96, which maps back to "backquote".
TEST(KeyNames, Table)
{
    struct Case
    {
        const char* name;
        int code;
    } cases[] = {
        {"a", 97}, {"A", 0}, {"return", 13}, {"enter", 271}, {"[0]", 256}, {"page_up", 280},
        {"page up", 0}, {"world_95", 255}, {"backquote", 96}, {"`", 96}, {"\t", 9}, {" ", 32},
        {"\"", 34}, {"'", 39}, {"\\", 92}, {"f15", 296}, {"undo", 322}, {"unknown key", 0}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vosk::GetKeyCodeFromName(c.name), c.code) << c.name;

    EXPECT_EQ(vosk::GetKeyNameFromCode(255), "world_95");
    EXPECT_EQ(vosk::GetKeyNameFromCode(96), "backquote");
    EXPECT_EQ(vosk::GetKeyNameFromCode(37), "unknown key");
    EXPECT_EQ(vosk::GetKeyNameFromCode(323), "unknown key");
}

TEST(KeyNames, WholeTableRoundTrips)
{
    int named = 0;
    // Runs past 322, the highest named code, so that stray names beyond it would be counted too.
    for (unsigned int code = 0; code < 400; ++code) {
        std::string name = vosk::GetKeyNameFromCode(code);
        if (name == "unknown key")
            continue;
        ++named;
        EXPECT_EQ(vosk::GetKeyCodeFromName(name), static_cast<int>(code)) << name;
    }
    // Must change whenever a named code is added or removed.
    EXPECT_EQ(named, 231);
}
