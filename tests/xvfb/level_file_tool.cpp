// Level files for the online program checks:
//   level_file_tool chunks <file.png>   prints every text chunk but the level text as
//                                       "key=text", one a line, and "PindleLevel=<n> bytes"
//   level_file_tool checksum <file>     prints the engine's 32-character checksum of the file
// Exit status 1 when the file cannot be read, 2 on bad use.
#include <cstdio>
#include <string>

#include "platform/png/png_codec.h"
#include "vosk/utils/crypt/checksum.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string mode = argv[1];
    const std::string file = argv[2];
    if (mode == "chunks") {
        platform::png::SImage image;
        if (platform::png::DecodeFile(file, image) != platform::png::kOk) {
            std::printf("%s: no picture\n", file.c_str());
            return 1;
        }
        for (const platform::png::STextChunk& chunk : image.texts) {
            if (chunk.key == "PindleLevel")
                std::printf("PindleLevel=%zu bytes\n", chunk.text.size());
            else
                std::printf("%s=%s\n", chunk.key.c_str(), chunk.text.c_str());
        }
        return 0;
    }
    if (mode == "checksum") {
        const std::string sum = vosk::GetFileChecksum(file, 32);
        if (sum.size() != 32)
            return 1;
        std::printf("%s\n", sum.c_str());
        return 0;
    }
    return 2;
}
