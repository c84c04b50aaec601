#pragma once
// Test helper: a stand-in "xdg-open" first in PATH while the object lives, made in a folder
// of the test's own (its "bin", the record beside it). Each run writes what the recording
// command prints (by default its first argument as given) to the record, whole or not at all.
// PATH is restored when the object goes away. WithStandInOpener gives a test fixture one in
// the working folder for each test.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "support/read_file.h"
#include "support/wait_until.h"

namespace testsupport {

class CStandInOpener
{
public:
    explicit CStandInOpener(const std::string& folder, const std::string& recorder = "printf '%s' \"$1\"")
        : bin(folder.empty() ? "" : folder + "/bin"), record(folder.empty() ? "" : folder + "/opened.txt")
    {
        if (folder.empty())
            return;  // no folder of the test's own: nothing made, PATH left alone
        ::mkdir(bin.c_str(), 0700);
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\n"
                                         << recorder << " > \"" << record << ".part\"\n"
                                         << "mv \"" << record << ".part\" \"" << record << "\"\n";
        ready = ::chmod((bin + "/xdg-open").c_str(), 0700) == 0;
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    }
    ~CStandInOpener()
    {
        if (!bin.empty())
            ::setenv("PATH", oldPath.c_str(), 1);
    }
    CStandInOpener(const CStandInOpener&) = delete;
    CStandInOpener& operator=(const CStandInOpener&) = delete;

    // Whether the stand-in could be made runnable.
    bool Ready() const { return ready; }

    // What the opener recorded once it has run (waiting up to 5 s); "" when it did not run in
    // time. The record is removed, so a later run records afresh.
    std::string Opened() const
    {
        WaitUntil([this] { return ::access(record.c_str(), F_OK) == 0; }, 5);
        const std::string text = ReadFile(record);
        std::remove(record.c_str());
        return text;
    }

    // Whether the opener has run (and left a record) after waiting 100 ms for it.
    bool Ran() const
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return ::access(record.c_str(), F_OK) == 0;
    }

    const std::string bin, record;

private:
    std::string oldPath;
    bool ready = false;
};

// The fixture Base with a stand-in opener made in the working folder after Base's set-up and
// gone before Base's tear-down.
template <class Base>
class WithStandInOpener : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        opener.reset(new CStandInOpener(cwd));
        ASSERT_TRUE(opener->Ready());
    }
    void TearDown() override
    {
        opener.reset();
        Base::TearDown();
    }

    std::unique_ptr<CStandInOpener> opener;
};

}  // namespace testsupport
