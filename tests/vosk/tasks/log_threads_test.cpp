/*
 * Lets four threads write numbered lines to the one log at the same time, then checks what a
 * recording listener and a file listener received. Both are registered before the threads start
 * and removed after all have been joined, so the results are read only when no writer is left. The
 * recorder has no lock of its own, so the test also relies on the log calling it for one line at a
 * time.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "log_test_support.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/log_listener_file.h"

// Four threads write lines built from several pieces each; thread 0 writes errors. Every
// line must arrive whole, once, with its own thread's level, in the listener and the file.
TEST(LogThreads, LinesFromFourThreadsNeverMixOrTear)
{
    constexpr int threadCount = 4;
    constexpr int linesPerThread = 2500;
    logtest::CScratchFolder folder;
    const std::string file = folder.File("threads.txt");
    logtest::CRecordingListener recorder;
    vosk::CLogListenerForFile fileListener(file, vosk::ENGINE_VERSION_TEXT, false);
    vosk::CLog& log = *vosk::CLog::GetSingleton();
    log.AddListener(&recorder);
    log.AddListener(&fileListener);

    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t] {
            // Forty equal letters, 'a' for thread 0 up to 'd' for thread 3, so a piece from
            // another thread breaks the pattern.
            const std::string payload(40, static_cast<char>('a' + t));
            for (int n = 0; n < linesPerThread; ++n) {
                vosk::CLog& l = *vosk::CLog::GetSingleton();
                // The level is set in a call of its own, before the text. It must stay with this
                // thread, or another thread's line could take it.
                if (t == 0)
                    l.Error();
                // Odd lines are built from several stream pieces, even ones by a single Printf, so
                // both ways compete.
                if (n % 2)
                    l << "thread " << t << " line " << n << " " << payload << std::endl;
                else
                    l.Printf("thread %d line %d %s\n", t, n, payload.c_str());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    log.RemoveListener(&fileListener);
    log.RemoveListener(&recorder);

    const std::regex whole(R"(thread ([0-3]) line ([0-9]+) (a{40}|b{40}|c{40}|d{40})\n)");
    std::set<std::pair<int, int>> seen;
    for (const auto& [text, level] : recorder.lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, whole)) << text;
        int t = std::stoi(m[1]);
        EXPECT_EQ(m[3].str()[0], 'a' + t);
        EXPECT_EQ(level, t == 0 ? vosk::LOG_ERROR : vosk::LOG_NORMAL);
        // The insertion fails for a repeated pair of thread and line number. Together with the
        // count of 4 * 2500 = 10000 below, this shows that no line is lost or doubled.
        EXPECT_TRUE(seen.emplace(t, std::stoi(m[2])).second) << text;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(threadCount * linesPerThread));

    // The file listener is still open, so its lines must already be on disk.
    std::vector<std::string> lines = logtest::ReadLines(file);
    ASSERT_EQ(lines.size(), 5u + threadCount * linesPerThread);
    const std::regex written(R"((<!> thread 0 line [0-9]+ a{40})|(\( \) thread [1-3] line [0-9]+ (b{40}|c{40}|d{40})))");
    for (std::size_t i = 5; i < lines.size(); ++i)
        ASSERT_TRUE(std::regex_match(lines[i], written)) << lines[i];
}
