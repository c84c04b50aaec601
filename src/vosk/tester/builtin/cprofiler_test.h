#pragma once
// vosk::test::CProfileTestHandler: a profile sink for tests. While it lives it is the
// installed sink; it puts back the sink it found when it goes. It remembers the last line
// given to BeginScope and the last value given to EndScope.

#include <string>

#include "vosk/utils/profiler/profiler.h"

namespace vosk {
namespace test {

class CProfileTestHandler : public IProfileHandler
{
public:
    CProfileTestHandler();
    ~CProfileTestHandler() override;

    CProfileTestHandler(const CProfileTestHandler&) = delete;
    CProfileTestHandler& operator=(const CProfileTestHandler&) = delete;

    // Stores line as the last line; answers 0.
    int BeginScope(const std::string& file, int line, const std::string& function,
                   const std::string& extra) override;
    // Stores value.
    void EndScope(int scopeId, int value) override;

    std::string file;
    int line;
    std::string function;
    std::string tag;
    int lastLine;
    int value;
    int total;
    IProfileHandler* previousHandler;
};

}  // namespace test
}  // namespace vosk
