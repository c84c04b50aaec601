// The dropped-file finder over "text/uri-list" data: the first local file URI,
// percent-decoded and whole; malformed lists give no file and a reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/sdl_window.h"

namespace {

// The rows test list order as well as decoding: comment lines, blank lines and URIs of another
// scheme or host are passed over until a local one is found, and nothing after it is used.
TEST(FileDrop, FindsTheFirstLocalFileUri)
{
    // The path is 609 bytes long, 5 + 600 + 4, and must come back uncut.
    const std::string longName = "/tmp/" + std::string(600, 'k') + ".png";
    const struct
    {
        std::string list;
        std::string path;
    } cases[] = {
        {"file:///tmp/drops/level%20one.png\r\n", "/tmp/drops/level one.png"},
        {"file:///tmp/a.png", "/tmp/a.png"},
        {"file:///tmp/a.png\nfile:///tmp/b.png\n", "/tmp/a.png"},
        {"# dragged from a file manager\r\nfile:///tmp/a.png\r\n", "/tmp/a.png"},
        {"http://example.invalid/x.png\r\nfile:///tmp/b.png\r\n", "/tmp/b.png"},
        {"\r\n\r\nFILE:///tmp/Case.png\r\n", "/tmp/Case.png"},
        {"file://localhost/tmp/host.png", "/tmp/host.png"},
        {"file://someotherhost/tmp/remote.png\r\nfile:///tmp/local.png", "/tmp/local.png"},
        {"file:///tmp/%c3%a9t%C3%A9%2Fx", "/tmp/\xc3\xa9t\xc3\xa9/x"},
        {"file:///tmp/100%25.png", "/tmp/100%.png"},
        {"file://" + longName, longName},
    };
    for (const auto& c : cases) {
        std::string path, reason;
        EXPECT_TRUE(platform::FindDroppedFile(c.list, path, reason)) << c.list << ": " << reason;
        EXPECT_EQ(path, c.path) << c.list;
    }
    // The machine's own name counts as local, just as localhost does. One byte less than the
    // buffer is offered, so the zero fill leaves a terminating NUL even if gethostname cuts the
    // name without writing one.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    std::string path, reason;
    EXPECT_TRUE(platform::FindDroppedFile(std::string("file://") + host + "/tmp/mine.png", path, reason));
    EXPECT_EQ(path, "/tmp/mine.png");
}

TEST(FileDrop, MalformedListsGiveNoFile)
{
    // Built from well-formed 22-byte entries until it passes the limit, so its length alone can be
    // the reason for the refusal.
    std::string endless;
    while (endless.size() <= platform::kMaxUriListBytes)
        endless += "file:///tmp/many.png\r\n";
    const struct
    {
        // The NUL row gives its length, 19, because a string built from the plain literal would
        // end at the NUL and hold a valid /tmp/a.
        std::string list;
        std::string reason;
    } cases[] = {
        {"", "no local file in the drop"},
        {"http://example.invalid/level.png\r\n", "no local file in the drop"},
        {"# only a comment\r\nfile:/tmp/one-slash.png\r\nfile:relative.png", "no local file in the drop"},
        {"file://", "no local file in the drop"},
        {"file://otherhost/tmp/x.png", "no local file in the drop"},
        {"file:///tmp/bad%2", "a bad escape in its file name"},
        {"file:///tmp/bad%zz.png", "a bad escape in its file name"},
        {"file:///tmp/bad%", "a bad escape in its file name"},
        {"file:///tmp/nul%00.png", "an escaped NUL in its file name"},
        {std::string("file:///tmp/a\0b.png", 19), "the file list holds a NUL byte"},
        {endless, "the file list is too long"},
    };
    for (const auto& c : cases) {
        // Starts non-empty to show that a failure clears the path.
        std::string path = "stale", reason;
        EXPECT_FALSE(platform::FindDroppedFile(c.list, path, reason)) << c.list.substr(0, 60);
        EXPECT_EQ(reason, c.reason) << c.list.substr(0, 60);
        EXPECT_EQ(path, "") << c.list.substr(0, 60);
    }
}

}  // namespace
