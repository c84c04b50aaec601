/*
 * Translates between SDL 1.2 key codes and script key names in both directions. One table, built
 * on first use and constant from then on, holds two maps that are filled together, so a listed
 * name and its code lead back to each other. Both lookups only read it; the one by name first
 * handles three aliases that the maps do not contain.
 */
#include "vosk/input/keynames.h"

#include <unordered_map>
#include <vector>

namespace vosk {

namespace {

struct CKeyTable
{
    std::unordered_map<unsigned int, std::string> names;
    std::unordered_map<std::string, int> codes;

    // A repeated code or name would overwrite one map's entry and leave the other's, so both must
    // stay unique across the constructor. Names must also be free of blanks, because the keyboard
    // task splits combinations there.
    void Add(unsigned int code, const std::string& name)
    {
        names[code] = name;
        codes[name] = static_cast<int>(code);
    }

    // Codes count up from first: in the run from 266, "enter" is sixth and gets 271.
    void AddRun(unsigned int first, const std::vector<std::string>& run)
    {
        for (const std::string& name : run)
            Add(first++, name);
    }

    CKeyTable()
    {
        Add(8, "backspace");
        Add(9, "tab");
        Add(12, "clear");
        Add(13, "return");
        Add(19, "pause");
        Add(27, "escape");
        Add(32, "space");
        for (unsigned int c = 33; c <= 64; ++c)
            if (c != 37)
                Add(c, std::string(1, static_cast<char>(c)));
        for (unsigned int c = 91; c <= 95; ++c)
            Add(c, std::string(1, static_cast<char>(c)));
        Add(96, "backquote");
        for (unsigned int c = 97; c <= 122; ++c)
            Add(c, std::string(1, static_cast<char>(c)));
        Add(127, "delete");
        // 160 becomes "world_0" and 255 "world_95".
        for (unsigned int c = 160; c <= 255; ++c)
            Add(c, "world_" + std::to_string(c - 160));
        for (unsigned int c = 256; c <= 265; ++c)
            Add(c, "[" + std::to_string(c - 256) + "]");
        AddRun(266, {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"});
        AddRun(273, {"up", "down", "right", "left", "insert", "home", "end", "page_up", "page_down"});
        for (unsigned int c = 282; c <= 296; ++c)
            Add(c, "f" + std::to_string(c - 281));
        AddRun(300, {"numlock", "caps_lock", "scroll_lock"});
        AddRun(303, {"right_shift", "left_shift", "right_ctrl", "left_ctrl", "right_alt", "left_alt",
                     "right_meta", "left_meta", "left_super", "right_super", "alt_gr"});
        AddRun(314, {"compose", "help", "print_screen", "sys_req", "break", "menu", "power", "euro", "undo"});
    }
};

const CKeyTable& Table()
{
    static const CKeyTable table;
    return table;
}

}  // namespace

std::string GetKeyNameFromCode(unsigned int code)
{
    const auto& names = Table().names;
    auto found = names.find(code);
    return found == names.end() ? std::string("unknown key") : found->second;
}

int GetKeyCodeFromName(const std::string& name)
{
    if (name == "\t")
        return 9;
    if (name == " ")
        return 32;
    if (name == "`")
        return 96;
    const auto& codes = Table().codes;
    auto found = codes.find(name);
    // 0 is free to mean unknown, as the lowest code added is 8.
    return found == codes.end() ? 0 : found->second;
}

}  // namespace vosk
