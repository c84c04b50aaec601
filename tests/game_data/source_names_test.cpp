// Every string literal in src/ that names a file under "data/" names a file of game/: the
// game must not ask for a picture, sprite, brush or sound that the data set lacks. Names
// that code completes at run time (a number or a colour appended) are expanded from the
// family table below; names of files the program writes, and of files that other tools or
// later work make, are listed apart.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace source_names_test {

namespace fs = std::filesystem;

namespace {

const std::string kSource = std::string(PINDLE_SOURCE_DIR) + "/src";
const std::string kGame = std::string(PINDLE_SOURCE_DIR) + "/game";

std::vector<std::string> Numbered(const std::string& head, int first, int last, const std::string& tail, int digits = 1)
{
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) {
        std::string number = std::to_string(n);
        while (int(number.size()) < digits)
            number = "0" + number;
        names.push_back(head + number + tail);
    }
    return names;
}

// A literal that code completes, and the names it completes to.
std::map<std::string, std::vector<std::string>> Families()
{
    std::map<std::string, std::vector<std::string>> f;
    f["data/gfx/pin_0"] = Numbered("data/gfx/pin_0", 1, 5, ".xml");
    f["data/gfx/game_pin_0"] = Numbered("data/gfx/game_pin_0", 0, 4, ".xml");
    f["data/gfx/title_fader_0"] = Numbered("data/gfx/title_fader_0", 0, 7, ".png");
    f["data/gfx/pindle_brush_0"] = Numbered("data/gfx/pindle_brush_0", 1, 6, ".png");
    f["data/gfx/smoke_0"] = Numbered("data/gfx/smoke_0", 1, 5, ".png");
    f["data/gfx/spark_0"] = Numbered("data/gfx/spark_0", 1, 5, ".png");
    f["data/gfx/rope_piece_0"] = Numbered("data/gfx/rope_piece_0", 1, 5, ".png");
    f["data/gfx/forcearrow_"] = Numbered("data/gfx/forcearrow_", 1, 10, ".xml", 2);
    f["data/sfx/hit_0"] = Numbered("data/sfx/hit_0", 2, 7, ".wav", 2);
    f["data/gfx/ui/main_menu_branch_0"] = Numbered("data/gfx/ui/main_menu_branch_0", 1, 4, ".xml");
    f["data/gfx/ui/main_menu_cloud_0"] = Numbered("data/gfx/ui/main_menu_cloud_0", 1, 4, ".xml");
    f["data/gfx/ui/island_text_"] = Numbered("data/gfx/ui/island_text_", 1, 4, ".xml");
    f["data/gfx/ui/map_island"] = Numbered("data/gfx/ui/map_island", 1, 4, "_background.xml");
    for (const char* menu : {"data/gfx/ui/mainmenu_text_button_", "data/gfx/ui/pause_text_button_"})
        for (const char* colour : {"blue", "green", "yellow", "red"})
            f[menu].push_back(std::string(menu) + colour + ".xml");
    return f;
}

// Files and folders the program writes itself.
const std::set<std::string> kWrittenByTheProgram = {
    "data/dev/debugoptions.xml",
    "data/dev/gameplayoptions.xml",
    "data/dev/gameoptions.xml",
    "data/solution_manager.xml",
    "data/player_level_list.xml",
    "data/recordings/temp/",
    "data/recordings/temp/current_recording.tmp",
    "data/recordings/temp/mouse_path_",
    "data/map/map_data.xml_out",
    "data/editor/drag_rocket.xml",
    "data/gfx/ui/map_island_button_",
};

// Files that other tools or later work make: the fonts, the widget library's pictures, the
// map's data files and the editor's object files. Each is checked like the
// others as soon as it exists.
const std::set<std::string> kMadeElsewhere = {
    "data/gfx/font_mirrel_green.ogf",
    "data/temp/font_arial.ogf",
    "data/temp/football.png",
    "data/dev/rotation_tester.xml",
    "data/gui/background.png",
    "data/gui/close.png",
    "data/gui/maximize.png",
    "data/gui/text_cursor.png",
    "data/gui/text_input.xml",
    "data/gui/titlebar.png",
    "data/editor/empty_level.xml",
    "data/editor/force_object.xml",
    "data/editor/rocket_object.xml",
    "data/map/map_data.xml",
    "data/map/island_data.xml",
    "data/map/islands_and_cameras.xml",
    "data/map/map_colors.xml",
    "data/map/sea_drawing.xml",
    "data/map/sea_routes.xml",
    "data/map/island0",
    "data/tutorials/map_hints.xml",
};

// The string literals of a C++ source, without those in comments or character literals.
std::vector<std::string> Literals(const std::string& code)
{
    std::vector<std::string> found;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
            i = code.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
            i = code.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            ++i;
        } else if (c == '\'') {
            for (++i; i < code.size() && code[i] != '\''; ++i)
                if (code[i] == '\\')
                    ++i;
        } else if (c == '"') {
            std::string text;
            for (++i; i < code.size() && code[i] != '"'; ++i) {
                if (code[i] == '\\' && i + 1 < code.size())
                    ++i;
                text += code[i];
            }
            found.push_back(text);
        }
    }
    return found;
}

// The "data/..." names among a source's literals (a literal may hold a name after a prefix,
// as a console line does).
std::vector<std::string> DataNames(const std::string& code)
{
    std::vector<std::string> names;
    for (const std::string& literal : Literals(code)) {
        size_t at = literal.find("data/");
        if (at == std::string::npos || (at > 0 && std::isalnum(static_cast<unsigned char>(literal[at - 1]))))
            continue;
        std::string name = literal.substr(at);
        const size_t end = name.find_first_of(" \t\",)(;");
        names.push_back(end == std::string::npos ? name : name.substr(0, end));
    }
    return names;
}

}  // namespace

TEST(GameDataNames, LiteralsAreFoundOutsideComments)
{
    const std::string code =
        "// \"data/comment.png\"\nconst char* a = \"data/gfx/a.png\"; /* \"data/b.png\" */\n"
        "char q = '\"'; auto line = \"Game::OpenPopUp(popup_slideshow,data/gfx/credits.xml)\";\n"
        "auto e = \"say \\\"data/gfx/e.xml\\\" now\"; auto other = \"mydata/x.png\";";
    const std::vector<std::string> expected = {"data/gfx/a.png", "data/gfx/credits.xml", "data/gfx/e.xml"};
    EXPECT_EQ(DataNames(code), expected);
}

TEST(GameDataNames, EveryNameInTheSourcesExists)
{
    const auto families = Families();
    std::set<std::string> checked;
    for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(entry.path());
        std::stringstream code;
        code << in.rdbuf();
        for (const std::string& name : DataNames(code.str())) {
            SCOPED_TRACE(entry.path().string() + ": " + name);
            if (kWrittenByTheProgram.count(name))
                continue;
            const auto family = families.find(name);
            std::vector<std::string> files = family != families.end() ? family->second : std::vector<std::string>{name};
            for (const std::string& file : files) {
                if (kMadeElsewhere.count(file) && !fs::exists(kGame + "/" + file))
                    continue;
                checked.insert(file);
                if (file.back() == '/' || fs::path(file).extension().empty())
                    EXPECT_TRUE(fs::is_directory(kGame + "/" + file)) << "no folder game/" << file;
                else
                    EXPECT_TRUE(fs::is_regular_file(kGame + "/" + file)) << "no file game/" << file;
            }
        }
    }
    // The sources name a few data files already; the list grows as code lands.
    EXPECT_GE(checked.size(), 3u);
}

// The family table names files that exist: an entry that drifts from the data set would
// otherwise only be noticed once code uses it.
TEST(GameDataNames, EveryFamilyMemberExists)
{
    for (const auto& [literal, files] : Families())
        for (const std::string& file : files)
            EXPECT_TRUE(fs::is_regular_file(kGame + "/" + file)) << literal << " -> " << file;
}

}  // namespace source_names_test
