// The game's data generator. Writes every picture, sprite file, brush file, sound, music
// track and shipped level of the data set under the given folder (the repository's game/ when regenerating),
// and optionally one contact-sheet picture of all the pictures.
//
//   pindle_datagen --out <folder> [--contact-sheet <file.png>] [--list]

#include <cstdio>
#include <cstring>
#include <string>

#include "audio.h"
#include "content.h"
#include "output.h"
#include "text.h"

int main(int argc, char** argv)
{
    std::string folder, sheet;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            folder = argv[++i];
        else if (std::strcmp(argv[i], "--contact-sheet") == 0 && i + 1 < argc)
            sheet = argv[++i];
        else if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else {
            std::fprintf(stderr, "usage: %s --out <folder> [--contact-sheet <file.png>] [--list]\n", argv[0]);
            return 2;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: %s --out <folder> [--contact-sheet <file.png>] [--list]\n", argv[0]);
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

    if (!sheet.empty() && !datagen::WritePng(sheet, out.ContactSheet(), true))
        return 1;
    datagen::CloseFonts();
    if (list)
        for (const std::string& name : out.Written())
            std::printf("%s\n", name.c_str());
    return out.Ok() ? 0 : 1;
}
