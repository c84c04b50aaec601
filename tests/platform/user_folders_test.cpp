/*
 * Checks that an absolute HOME is used as it stands, and that a relative or unset one gives way to
 * a single fallback, on which the data folder is then built.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/user_folders.h"
#include "support/temp_home.h"

TEST(PlatformUserFolders, HomeFallsBackToThePasswordDatabase)
{
    testsupport::CTempHome home;
    EXPECT_EQ(platform::GetHomeFolder(), home.Root() + "/home");

    ::setenv("HOME", "relative", 1);
    const std::string fromDatabase = platform::GetHomeFolder();
    ::unsetenv("HOME");
    EXPECT_EQ(platform::GetHomeFolder(), fromDatabase);
    // Whatever the database says, it is absolute or nothing.
    EXPECT_TRUE(fromDatabase.empty() || fromDatabase[0] == '/') << fromDatabase;

    ::unsetenv("XDG_DATA_HOME");
    const std::string data = platform::GetUserFolder(platform::EUserFolder::ApplicationData);
    // A home of "/" is dropped before joining, to avoid "//.local/share".
    EXPECT_EQ(data, fromDatabase.empty() ? std::string() : (fromDatabase == "/" ? "" : fromDatabase) + "/.local/share");
}
