// The game's data set under game/data: it is what the generator makes, every picture and
// sound opens, every file a data file or the program's sources name exists, and the few
// records with a meaning of their own read as what they are.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pindle_full/cpindledrawingdata.h"
#include "platform/png/png_codec.h"
#include "vosk/utils/xml/xml.h"

namespace fs = std::filesystem;

namespace {

const std::string kGame = std::string(PINDLE_SOURCE_DIR) + "/game";

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every regular file under a folder, as paths relative to it, sorted.
std::vector<std::string> FilesUnder(const fs::path& root)
{
    std::vector<std::string> files;
    if (!fs::exists(root))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Runs a program with its arguments and waits; its exit status, or -1.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The files git holds under a folder of the repository (paths from its root); empty when
// the sources are no git checkout.
std::vector<std::string> CommittedUnder(const std::string& folder)
{
    std::vector<std::string> files;
    int ends[2];
    if (pipe(ends) != 0)
        return files;
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
        execlp("git", "git", "-C", PINDLE_SOURCE_DIR, "ls-files", "-z", "--", folder.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; child > 0 && (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    close(ends[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return files;
    std::istringstream names(text);
    for (std::string name; std::getline(names, name, '\0');)
        files.push_back(name);
    return files;
}

// A picture's size, or (0, 0) when it does not decode.
std::pair<int, int> PictureSize(const std::string& path)
{
    platform::png::SImage image;
    if (platform::png::DecodeFile(path, image) != platform::png::kOk)
        return {0, 0};
    return {image.width, image.height};
}

// Every element of a tree, depth first.
void Walk(const vosk::CXmlNode* node, const std::function<void(const vosk::CXmlNode&)>& visit)
{
    if (!node)
        return;
    visit(*node);
    for (int i = 0; i < node->GetChildCount(); ++i)
        Walk(node->GetChild(unsigned(i)), visit);
}

std::string Attribute(const vosk::CXmlNode& node, const std::string& name)
{
    std::string value;
    node.ReadAttribute(name, value);
    return value;
}

const vosk::CXmlNode* Child(const vosk::CXmlNode& node, const std::string& name)
{
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (node.GetChild(unsigned(i))->GetName() == name)
            return node.GetChild(unsigned(i));
    return nullptr;
}

struct SRect
{
    int x = 0, y = 0, w = 0, h = 0;
};

SRect ReadRect(const vosk::CXmlNode* node)
{
    SRect r;
    if (node) {
        node->ReadAttribute("x", r.x);
        node->ReadAttribute("y", r.y);
        node->ReadAttribute("w", r.w);
        node->ReadAttribute("h", r.h);
    }
    return r;
}

// Made by the font tool at build time; checked like the rest as soon as it exists.
const std::set<std::string> kMadeElsewhere = {"data/gfx/font_mirrel_green.ogf", "data/gfx/font_mirrel_green_small.ogf",
                                               "data/gfx/font_map_ink.ogf"};

}  // namespace

// The generator, run again into an empty folder, writes exactly the files that are committed:
// pictures with the same pixels and text chunks, every other file byte for byte, and the
// levels' stored solutions under tests/data/solutions/ with them. The same run draws the
// contact sheet of all pictures into the build folder.
TEST(GameData, TheGeneratorMakesWhatIsCommitted)
{
    const fs::path out = fs::path(PINDLE_BINARY_DIR) / "datagen_check";
    const fs::path solutions = fs::path(PINDLE_BINARY_DIR) / "datagen_check_solutions";
    fs::remove_all(out);
    fs::remove_all(solutions);
    const std::string sheet = std::string(PINDLE_BINARY_DIR) + "/datagen_contact_sheet.png";
    const std::string hashes = std::string(PINDLE_BINARY_DIR) + "/datagen_knownlevelhashes.h";
    ASSERT_EQ(RunProgram(PINDLE_DATAGEN, {"--out", out.string(), "--solutions", solutions.string(), "--contact-sheet",
                                          sheet, "--level-hashes", hashes}),
              0);
    // The game's known level hashes are the generated ones.
    EXPECT_TRUE(ReadBytes(hashes) == ReadBytes(fs::path(PINDLE_SOURCE_DIR) / "src/pindle_full/knownlevelhashes.h"))
        << "the known level hashes differ; run: pindle_datagen --out game --level-hashes "
           "src/pindle_full/knownlevelhashes.h";

    const std::vector<std::string> made = FilesUnder(out);
    ASSERT_GT(made.size(), 400u);
    for (const std::string& name : made) {
        SCOPED_TRACE(name);
        const fs::path kept = fs::path(kGame) / name;
        ASSERT_TRUE(fs::exists(kept)) << "not committed; run: pindle_datagen --out game";
        if (EndsWith(name, ".png")) {
            platform::png::SImage a, b;
            ASSERT_EQ(platform::png::DecodeFile((out / name).string(), a), platform::png::kOk);
            ASSERT_EQ(platform::png::DecodeFile(kept.string(), b), platform::png::kOk);
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.height, b.height);
            EXPECT_TRUE(a.rgba == b.rgba) << "pixels differ";
            ASSERT_EQ(a.texts.size(), b.texts.size());
            for (size_t i = 0; i < a.texts.size(); ++i) {
                EXPECT_EQ(a.texts[i].key, b.texts[i].key);
                EXPECT_EQ(a.texts[i].text, b.texts[i].text);
            }
        } else {
            EXPECT_TRUE(ReadBytes(out / name) == ReadBytes(kept)) << "bytes differ";
        }
    }
    EXPECT_GT(PictureSize(sheet).first, 0) << "no contact sheet at " << sheet;
    fs::remove_all(out);

    // One solution folder a shipped level, each file byte for byte as committed.
    const fs::path keptSolutions = fs::path(PINDLE_SOURCE_DIR) / "tests/data/solutions";
    const std::vector<std::string> solved = FilesUnder(solutions);
    EXPECT_TRUE(std::count(solved.begin(), solved.end(), "tutorial_draw_a_box/recording.txt"));
    for (const std::string& name : solved) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ReadBytes(solutions / name) == ReadBytes(keptSolutions / name))
            << "differs or not committed; run: pindle_datagen --out game --solutions tests/data/solutions";
    }
    fs::remove_all(solutions);

    // Nothing is committed that the generator no longer makes (the developer data under
    // data/dev/ has its own generator and hand-kept files).
    const std::set<std::string> madeSet(made.begin(), made.end());
    const std::vector<std::string> committed = CommittedUnder("game/data");
    if (committed.empty())
        GTEST_SKIP() << "no git checkout: committed files not compared";
    for (const std::string& path : committed) {
        const std::string name = path.substr(std::string("game/").size());
        if (name.rfind("data/dev/", 0) != 0) {
            EXPECT_TRUE(madeSet.count(name)) << path << " is committed but no longer generated";
        }
    }
    // Under tests/data/solutions/ too.
    const std::set<std::string> solvedSet(solved.begin(), solved.end());
    for (const std::string& path : CommittedUnder("tests/data/solutions")) {
        const std::string name = path.substr(std::string("tests/data/solutions/").size());
        EXPECT_TRUE(solvedSet.count(name)) << path << " is committed but no longer generated";
    }
}

// Every picture decodes and stays under 512 KB.
TEST(GameData, EveryPictureDecodesAndIsSmall)
{
    int pictures = 0;
    for (const std::string& name : FilesUnder(kGame + "/data")) {
        if (!EndsWith(name, ".png"))
            continue;
        SCOPED_TRACE(name);
        const std::string path = kGame + "/data/" + name;
        EXPECT_GT(PictureSize(path).first, 0) << platform::png::LastErrorDetail();
        EXPECT_LE(fs::file_size(path), 512u * 1024u);
        ++pictures;
    }
    EXPECT_GT(pictures, 200);
}

// Every sound opens with SDL_mixer on the dummy driver, at 44.1 kHz, under 2 MB; the music
// tracks are Ogg Vorbis and open as music.
TEST(GameData, EverySoundLoadsWithTheMixer)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    int effects = 0, tracks = 0;
    for (const std::string& name : FilesUnder(kGame + "/data")) {
        const std::string path = kGame + "/data/" + name;
        if (!EndsWith(name, ".wav") && !EndsWith(name, ".ogg"))
            continue;
        SCOPED_TRACE(name);
        EXPECT_LE(fs::file_size(path), 2u * 1024u * 1024u);
        const std::vector<uint8_t> bytes = ReadBytes(path);
        if (EndsWith(name, ".wav")) {
            ASSERT_GE(bytes.size(), 44u);
            const uint32_t rate = bytes[24] | (bytes[25] << 8) | (bytes[26] << 16) | (uint32_t(bytes[27]) << 24);
            EXPECT_EQ(rate, 44100u);
            Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
            EXPECT_NE(chunk, nullptr) << Mix_GetError();
            if (chunk)
                Mix_FreeChunk(chunk);
            ++effects;
        } else {
            // The identification header: "\x01vorbis", version, channels, rate.
            const std::string text(bytes.begin(), bytes.end());
            const size_t at = text.find("\x01vorbis");
            ASSERT_NE(at, std::string::npos);
            const uint8_t* p = &bytes[at + 12];
            EXPECT_EQ(uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)), 44100u);
            Mix_Music* music = Mix_LoadMUS(path.c_str());
            EXPECT_NE(music, nullptr) << Mix_GetError();
            if (music)
                Mix_FreeMusic(music);
            ++tracks;
        }
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    EXPECT_EQ(effects, 8);
    EXPECT_EQ(tracks, 2);
}

// The collision sounds grow heavier with their number: longer, louder and lower (fewer zero
// crossings a second). The music tracks are stereo and exactly one minute long (the last
// Ogg page's sample position), so that they loop on the beat.
TEST(GameData, SoundsHaveTheirShape)
{
    struct SHit
    {
        double seconds, peak, crossingsPerSecond;
    };
    std::vector<SHit> hits;
    for (int n = 2; n <= 7; ++n) {
        const std::vector<uint8_t> bytes = ReadBytes(kGame + "/data/sfx/hit_00" + std::to_string(n) + ".wav");
        ASSERT_GT(bytes.size(), 44u);
        std::vector<int16_t> samples((bytes.size() - 44) / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(bytes[44 + 2 * i] | (bytes[45 + 2 * i] << 8));
        SHit hit{double(samples.size()) / 44100.0, 0, 0};
        int crossings = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            hit.peak = std::max(hit.peak, std::abs(double(samples[i])));
            if (i > 0 && (samples[i - 1] < 0) != (samples[i] < 0))
                ++crossings;
        }
        hit.crossingsPerSecond = crossings / hit.seconds;
        hits.push_back(hit);
    }
    for (size_t i = 1; i < hits.size(); ++i) {
        SCOPED_TRACE(i + 2);
        EXPECT_GT(hits[i].seconds, hits[i - 1].seconds);
        EXPECT_GT(hits[i].peak, hits[i - 1].peak);
        EXPECT_LT(hits[i].crossingsPerSecond, hits[i - 1].crossingsPerSecond);
    }
    for (const char* track : {"data/sfx/pindle_dreams.ogg", "data/sfx/pindle07.ogg"}) {
        SCOPED_TRACE(track);
        const std::vector<uint8_t> bytes = ReadBytes(kGame + "/" + track);
        const std::string text(bytes.begin(), bytes.end());
        const size_t id = text.find("\x01vorbis");
        ASSERT_NE(id, std::string::npos);
        EXPECT_EQ(bytes[id + 11], 2) << "channels";
        const size_t last = text.rfind("OggS");
        ASSERT_NE(last, std::string::npos);
        uint64_t granule = 0;
        for (int k = 7; k >= 0; --k)
            granule = (granule << 8) | bytes[last + 6 + size_t(k)];
        EXPECT_EQ(granule, 60u * 44100u);
    }
}

// Files named inside the data files exist: sprite images, parts of sliders, backdrops,
// brush images, sounds of frames, slides, brushes of drawings and the background pictures of
// levels. Frames and the shown part of a sprite lie inside its picture, and type names are
// the factory's.
TEST(GameData, WhatDataFilesNameExists)
{
    const std::set<std::string> spriteTypes = {"sprite_base",     "sprite_layer",    "sprite_screenlayer", "sprite_text",
                                               "sprite_animated", "sprite_slider",   "sprite_collection"};
    const std::set<std::string> brushTypes = {"brush_pindle", "brush_normal_alpha", "brush_eraser"};
    int files = 0, references = 0;
    for (const std::string& name : FilesUnder(kGame + "/data")) {
        if (!EndsWith(name, ".xml") || name.rfind("dev/", 0) == 0)
            continue;
        SCOPED_TRACE(name);
        vosk::CXmlNode* root = vosk::XmlReadFile(kGame + "/data/" + name);
        ASSERT_NE(root, nullptr) << "does not parse";
        ++files;
        auto exists = [&](const std::string& file) {
            ++references;
            if (kMadeElsewhere.count(file) && !fs::exists(kGame + "/" + file))
                return;
            EXPECT_TRUE(fs::is_regular_file(kGame + "/" + file)) << "names missing " << file;
        };
        Walk(root, [&](const vosk::CXmlNode& node) {
            const std::string& tag = node.GetName();
            if (tag == "ImageFilename" || tag == "TopSprite" || tag == "BottomSprite" || tag == "BackdropFile" ||
                tag == "SpriteFile" || tag == "FontFile" || tag == "BrushFile")
                exists(Trim(node.GetContent()));
            if (tag == "BackgroundFile" && !Trim(node.GetContent()).empty())
                exists(Trim(node.GetContent()));
            if (tag == "BrushImage")
                exists(Attribute(node, "image_file"));
            if (tag == "Wrapped" && Attribute(node, "type") == "frame_sound")
                exists(Attribute(node, "sound_file"));
            if (tag == "Slide")
                exists(Attribute(node, "filename"));
        });
        const std::string type = Attribute(*root, "type");
        if (root->GetName() == "Brush") {
            EXPECT_TRUE(brushTypes.count(type)) << type;
        } else if (root->GetName() == "Sprite") {
            EXPECT_TRUE(spriteTypes.count(type)) << type;
            const vosk::CXmlNode* file = Child(*root, "ImageFilename");
            if (file) {
                const auto [w, h] = PictureSize(kGame + "/" + Trim(file->GetContent()));
                auto inside = [&](const SRect& r) {
                    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= w && r.y + r.h <= h)
                        << r.x << "," << r.y << " " << r.w << "x" << r.h << " in " << w << "x" << h;
                };
                if (const vosk::CXmlNode* clip = Child(*root, "ClipRect"))
                    inside(ReadRect(clip));
                int frames = 0;
                Walk(root, [&](const vosk::CXmlNode& node) {
                    if (node.GetName() == "Frame") {
                        inside(ReadRect(Child(node, "Rect")));
                        ++frames;
                    }
                });
                if (type == "sprite_animated") {
                    EXPECT_GT(frames, 0);
                    const vosk::CXmlNode* current = Child(*root, "CurrentAnimation");
                    ASSERT_NE(current, nullptr);
                    bool known = Trim(current->GetContent()).empty();
                    Walk(root, [&](const vosk::CXmlNode& node) {
                        known = known || (node.GetName() == "Animation" && Attribute(node, "name") == Trim(current->GetContent()));
                    });
                    EXPECT_TRUE(known) << "starts on an animation it does not have";
                }
            }
        }
        vosk::CXmlNode::FreeNode(root);
    }
    EXPECT_GT(files, 150);
    EXPECT_GT(references, 200);
}

// Brush images carry their shape in alpha; an image without any cannot paint.
TEST(GameData, BrushImagesHaveAlpha)
{
    for (const std::string& name : FilesUnder(kGame + "/data/gfx")) {
        if (!(EndsWith(name, "_brush.png") || name.find("pindle_brush_") != std::string::npos))
            continue;
        SCOPED_TRACE(name);
        platform::png::SImage image;
        ASSERT_EQ(platform::png::DecodeFile(kGame + "/data/gfx/" + name, image), platform::png::kOk);
        int opaque = 0;
        for (size_t i = 3; i < image.rgba.size(); i += 4)
            opaque += image.rgba[i] > 128 ? 1 : 0;
        EXPECT_GT(opaque, 0);
    }
}

// The ball's and the star's drawings read as drawing collections of the ball's and the
// star's size, and the game's colour scheme offers at least six colours.
TEST(GameData, DrawingsAndColoursReadAsRecords)
{
    struct SCase
    {
        const char* file;
        float size;
    };
    for (const SCase& c : {SCase{"data/gfx/drawing_theball.xml", 46.0f}, SCase{"data/gfx/drawing_thestar.xml", 56.0f}}) {
        SCOPED_TRACE(c.file);
        pindle::CPindleDrawingDataCollection drawing;
        ASSERT_TRUE(vosk::LoadXmlFile(drawing, kGame + "/" + c.file, "DrawingData"));
        ASSERT_FALSE(drawing.IsEmpty());
        drawing.UpdateBounds();
        const auto corner = drawing.GetTopLeft();
        EXPECT_GE(corner.x, -1.0f);
        EXPECT_GE(corner.y, -1.0f);
        EXPECT_NEAR(drawing.boundsMax.x - drawing.boundsMin.x, c.size, 3.0f);
    }
    for (const char* scheme : {"data/gfx/game_colors.xml", "data/editor/editor_colors.xml"}) {
        SCOPED_TRACE(scheme);
        vosk::CXmlNode* root = vosk::XmlReadFile(kGame + "/" + scheme);
        ASSERT_NE(root, nullptr);
        int colours = 0;
        std::set<int> reds;
        Walk(root, [&](const vosk::CXmlNode& node) {
            if (node.GetName() == "Color") {
                ++colours;
                int red = -1;
                node.ReadAttribute("r", red);
                reds.insert(red);
            }
        });
        EXPECT_GE(colours, 6);
        if (std::string(scheme) == "data/gfx/game_colors.xml") {
            for (int red : {221, 55, 102})  // the colours that have user-pin pictures of their own
                EXPECT_TRUE(reds.count(red)) << red;
        }
        vosk::CXmlNode::FreeNode(root);
    }
}
