/*
 * Creates the relative folder "temp" if it is missing; the result comes from a second look at the
 * path, so a failed creation yields false.
 */
#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/utils/files/fileutils.h"

namespace vosk {
namespace test {

bool MakeTempFolder()
{
    if (!PathExists("temp"))
        CreateFolders("temp");
    return PathExists("temp");
}

}  // namespace test
}  // namespace vosk
