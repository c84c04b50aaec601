// The content hash of a file, apart from the hash itself so that tools can build the hash
// without the engine's file layer.
#include "vosk/utils/crypt/checksum.h"

#include "vosk/utils/files/fileutils.h"

namespace vosk {

std::string GetFileChecksum(const std::string& path, int length)
{
    CBuffer buffer;
    if (!ReadWholeFile(path, buffer))
        return std::string();
    return GetChecksum(buffer, length);
}

}  // namespace vosk
