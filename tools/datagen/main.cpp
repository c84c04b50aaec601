// The game's data generator. Writes every picture, sprite file, brush file, sound, music
// track and shipped level of the data set under the given folder (the repository's game/ when regenerating),
// and optionally one contact-sheet picture of all the pictures, and the header of the
// known level hashes (the content hashes of the shipped levels, compiled into the game;
// src/pindle_full/knownlevelhashes.h when regenerating), and the shipped levels' stored
// solutions under a folder of their own (tests/data/solutions when regenerating).
//
//   pindle_datagen --out <folder> [--solutions <folder>] [--contact-sheet <file.png>]
//                  [--level-hashes <file.h>] [--list]

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "vosk/utils/crypt/checksum.h"

#include "audio.h"
#include "content.h"
#include "output.h"
#include "text.h"

namespace {

const char* const kUsage =
    "usage: %s --out <folder> [--solutions <folder>] [--contact-sheet <file.png>] [--level-hashes <file.h>] [--list]\n";

// The text as a C++ string literal.
std::string Literal(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The header of the known level hashes: the 32-character content hash of every level the
// generator wrote under data/levels/, in the order written.
bool WriteLevelHashes(const std::string& header, const std::string& folder, const std::vector<std::string>& written)
{
    std::string text =
        "#pragma once\n"
        "// Written by the data generator (pindle_datagen --level-hashes): the content hashes of the\n"
        "// shipped levels (vosk::GetFileChecksum, 32 characters, as the level loader stores them),\n"
        "// one per file under game/data/levels/. Regenerate with the levels; a test ties them.\n"
        "\n"
        "namespace pindle {\n"
        "namespace integrity {\n"
        "\n"
        "inline const char* const kKnownLevelHashes[] = {\n";
    int count = 0;
    for (const std::string& name : written) {
        if (name.rfind("data/levels/", 0) != 0)
            continue;
        std::ifstream in(folder + "/" + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string hash = vosk::GetStringChecksum(bytes, 32);
        if (hash.size() != 32) {
            std::fprintf(stderr, "pindle_datagen: cannot hash %s\n", name.c_str());
            return false;
        }
        text += "    " + Literal(hash) + ",  // " + name.substr(std::string("data/levels/").size()) + "\n";
        ++count;
    }
    text += "};\n\n}  // namespace integrity\n}  // namespace pindle\n";
    if (count == 0) {
        std::fprintf(stderr, "pindle_datagen: no levels to hash\n");
        return false;
    }
    std::string error;
    if (!platform::ReplaceFileContents(header, text, error)) {
        std::fprintf(stderr, "pindle_datagen: cannot write %s: %s\n", header.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string folder, solutions, sheet, hashes;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            folder = argv[++i];
        else if (std::strcmp(argv[i], "--solutions") == 0 && i + 1 < argc)
            solutions = argv[++i];
        else if (std::strcmp(argv[i], "--contact-sheet") == 0 && i + 1 < argc)
            sheet = argv[++i];
        else if (std::strcmp(argv[i], "--level-hashes") == 0 && i + 1 < argc)
            hashes = argv[++i];
        else if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else {
            std::fprintf(stderr, kUsage, argv[0]);
            return 2;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, kUsage, argv[0]);
        return 2;
    }
    if (!datagen::OpenFonts())
        return 1;

    datagen::CMusic music;
    datagen::COutput out(folder);
    datagen::MakeWorld(out);
    datagen::MakeScreens(out);
    datagen::MakeMenus(out);
    datagen::MakeMap(out);
    datagen::MakeEditor(out);
    datagen::MakeTutorials(out);
    datagen::MakeGui(out);
    datagen::MakeDevTools(out);
    datagen::MakeLevels(out);
    datagen::MakeSounds(out);
    music.Write(out);
    datagen::COutput solutionsOut(solutions);
    if (!solutions.empty())
        datagen::MakeSolutions(solutionsOut);

    if (!sheet.empty() && !datagen::WritePng(sheet, out.ContactSheet(), true))
        return 1;
    if (!hashes.empty() && !WriteLevelHashes(hashes, folder, out.Written()))
        return 1;
    datagen::CloseFonts();
    if (list)
        for (const std::string& name : out.Written())
            std::printf("%s\n", name.c_str());
    return out.Ok() && solutionsOut.Ok() ? 0 : 1;
}
