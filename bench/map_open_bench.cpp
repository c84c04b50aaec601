// The world map opening after a finished level, to its first presented frame, beside the raw
// layers doing the same work.
//
// The game: the platform tasks of the shipped start-up script (window 1024 x 768, events,
// graphics, audio, keyboard, mouse, interface; the sprites drawn as quads by the device) and
// level play started on the second level of island 1 ('starttask(pindle, Game, "Game",
// level)'), in the program's own loop on the shipped data and the built thumbnails and fonts,
// with a clock that moves 17 ms a kernel pass, the player's list holding the tutorial
// completed. One run: the level is picked (level play's OnLevelSelected, as the map calls it)
// and plays, the level's script ends it, level play waits, fades to black, completes the level
// and opens the map at it (CPindleLevelMap::Load(true), with the star animation, under the fade
// from black); timed from the start of Load to the end of the device's Present of the next
// frame. The link wraps Load, Present, the device's drawing calls, the file opens and the
// decoding of pictures into textures (see CMakeLists.txt) to record what happens in between.
// Two untimed runs come first: from the second on, the map has been shown before in this level
// play, as after every level picked on the map, so its document caches are warm. The second
// run is recorded; every timed run must open, decode and draw what it did.
//
// The raw layers on the same work: libpng decoding each picture the run decoded (once, into
// BGRA memory; a picture it only opened, its header), pugixml parsing each XML file it opened,
// other files read whole, and the device drawing that frame: a texture made and filled for
// each decoded picture and for each texture the engine made without a file in the run, then
// the recorded quads sent with their textures (SetTexture per quad, the other states once, the
// same clear, scene and present). Textures the engine already held before Load are copied once
// beforehand, untimed. One drawing thread for both.
//
// The two sides' runs are interleaved (Google Benchmark's random interleaving, manual times).
// Printed: the medians, their ratio (goal: at most 2; an unmet goal is printed as "GOAL NOT
// MET", the exit status stays 0), the first opening (cold caches) for comparison, what a run
// opens, decodes and draws. Exit status 1 when the map is not shown at the finished level with
// its ball and boxes after a run; when a run opens no picture or no XML file or draws no quad,
// or opens, decodes or draws something else than the recorded run; when a drawn picture's
// texture holds other texels than libpng decodes, the raw side's first frame differs from the
// engine's in a pixel, or half a second later less than half of the screen is painted; or when
// the raw layers fail.
// --benchmark_min_time=0 (the smoke run) measures one run of each.

#include <png.h>

#include <SDL/SDL.h>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "goals.h"
#include "interleaved_runs.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cpindlelevelmap.h"
#include "pindle_full/cpindlemanagertask.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindletask.h"
#include "pindle_full/cpindletaskimpl.h"
#include "pindle_full/ui/clevelmapwidget.h"
#include "platform/file_system.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image_file.h"
#include "platform/gfx/texture.h"
#include "support/bench_support.h"
#include "support/draw_recorder.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/gfx/texturemanager.h"
#include "vosk/tasks/taskfactory.h"

using platform::gfx::CDevice;
using platform::gfx::CTexture;
using platform::gfx::EResult;

// The program's own functions that the link puts this file's wrappers in front of (the
// drawing calls: support/draw_recorder.h).
extern "C" {
EResult __real__ZN8platform3gfx7CDevice7PresentEv(CDevice* device);
void __real__ZN6pindle15CPindleLevelMap4LoadEb(pindle::CPindleLevelMap* map, bool afterFinishedLevel);
platform::EOpenResult __real__ZN8platform15OpenRegularFileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERP8_IO_FILE(
    const std::string& path, std::FILE*& file);
EResult __real__ZN8platform3gfx21CreateTextureFromFileEPNS0_7CDeviceERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPNS0_10SImageInfoEPPNS0_8CTextureE(
    CDevice* device, const std::string& path, platform::gfx::SImageInfo* info, CTexture** out);
bool __real__ZN8platform15ReadRegularFileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERS5_PNS_11EOpenResultE(
    const std::string& path, std::string& contents, platform::EOpenResult* why);
bool __real__ZN8platform15ReadRegularFileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERNS_10CFileBytesEPNS_11EOpenResultE(
    const std::string& path, platform::CFileBytes& contents, platform::EOpenResult* why);
}

namespace {

const char* const kTutorial = "data/levels/tutorial_draw_a_box.xml";
const char* const kLevel = "data/levels/down_the_ramp.xml";
const double kGoalRatio = 2.0;
const uint32_t kClearColor = 0xff000000u;

typedef std::chrono::steady_clock Clock;

// What happens from the start of the map's Load to the end of the next Present.
struct SProbe
{
    bool armed = false;      // the next Load starts a recording
    bool loading = false;    // between Load's start and the next Present
    bool presented = false;  // that Present has ended
    Clock::time_point loadAt, presentAt;
    std::vector<std::string> files;      // in the order of their first open
    std::size_t opens = 0, missing = 0;  // opened; asked for but not there
    std::vector<std::string> decoded;    // pictures decoded into textures, in order
    std::size_t decodes = 0;
    std::set<CTexture*> heldBefore;  // the textures of the texture records at Load's start

    void Arm()
    {
        armed = true;
        loading = presented = false;
        bench::recorder.Clear();
        files.clear();
        opens = missing = decodes = 0;
        decoded.clear();
        heldBefore.clear();
    }
    void Opened(const std::string& path, bool there)
    {
        if (!loading)
            return;
        if (!there) {
            ++missing;
            return;
        }
        ++opens;
        if (std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    }
};
SProbe probe;

}  // namespace

extern "C" EResult __wrap__ZN8platform3gfx7CDevice7PresentEv(CDevice* device)
{
    const EResult result = __real__ZN8platform3gfx7CDevice7PresentEv(device);
    if (probe.loading) {
        probe.presentAt = Clock::now();
        probe.loading = bench::recorder.recording = false;
        probe.presented = true;
    }
    return result;
}

extern "C" void __wrap__ZN6pindle15CPindleLevelMap4LoadEb(pindle::CPindleLevelMap* map, bool afterFinishedLevel)
{
    if (probe.armed) {
        probe.armed = false;
        if (std::list<vosk::CD3DTexture*>* records = vosk::CD3DTexture::GetExistingList())
            for (vosk::CD3DTexture* record : *records)
                probe.heldBefore.insert(record->texture);
        probe.loading = bench::recorder.recording = true;
        probe.loadAt = Clock::now();
    }
    __real__ZN6pindle15CPindleLevelMap4LoadEb(map, afterFinishedLevel);
}

extern "C" platform::EOpenResult
__wrap__ZN8platform15OpenRegularFileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERP8_IO_FILE(
    const std::string& path, std::FILE*& file)
{
    const platform::EOpenResult result =
        __real__ZN8platform15OpenRegularFileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERP8_IO_FILE(path,
                                                                                                          file);
    probe.Opened(path, result == platform::EOpenResult::kOpened);
    return result;
}

extern "C" EResult
__wrap__ZN8platform3gfx21CreateTextureFromFileEPNS0_7CDeviceERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPNS0_10SImageInfoEPPNS0_8CTextureE(
    CDevice* device, const std::string& path, platform::gfx::SImageInfo* info, CTexture** out)
{
    if (probe.loading) {
        ++probe.decodes;
        if (std::find(probe.decoded.begin(), probe.decoded.end(), path) == probe.decoded.end())
            probe.decoded.push_back(path);
    }
    return __real__ZN8platform3gfx21CreateTextureFromFileEPNS0_7CDeviceERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPNS0_10SImageInfoEPPNS0_8CTextureE(
        device, path, info, out);
}

namespace {

// A whole-file read of either form, counted as an open.
template <class TContents>
bool ProbedRead(bool (*read)(const std::string&, TContents&, platform::EOpenResult*), const std::string& path,
                TContents& contents, platform::EOpenResult* why)
{
    const bool done = read(path, contents, why);
    probe.Opened(path, done);
    return done;
}

}  // namespace

extern "C" bool
__wrap__ZN8platform15ReadRegularFileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERS5_PNS_11EOpenResultE(
    const std::string& path, std::string& contents, platform::EOpenResult* why)
{
    return ProbedRead(
        &__real__ZN8platform15ReadRegularFileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERS5_PNS_11EOpenResultE,
        path, contents, why);
}

// The XML reader's whole-file read.
extern "C" bool
__wrap__ZN8platform15ReadRegularFileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERNS_10CFileBytesEPNS_11EOpenResultE(
    const std::string& path, platform::CFileBytes& contents, platform::EOpenResult* why)
{
    return ProbedRead(
        &__real__ZN8platform15ReadRegularFileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERNS_10CFileBytesEPNS_11EOpenResultE,
        path, contents, why);
}

namespace {

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

bool EndsWith(const std::string& text, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The game in its loop.
struct SGame
{
    bench::CGameLoop* loop = nullptr;
    CDevice* device = nullptr;

    void Step() { loop->Step(); }
    static pindle::CPindleTask::CPindleTaskImpl* LevelPlay()
    {
        auto* manager =
            dynamic_cast<pindle::CPindleManagerTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
        auto* task = manager ? dynamic_cast<pindle::CPindleTask*>(manager->GetSubTask()) : nullptr;
        return task ? task->GetImpl() : nullptr;
    }
};
SGame game;

// One run of the game's side: the level picked and played, ended by its script, the map
// opened after it; false (with the reason) when something is not as it should be.
bool EngineRun(std::string& why)
{
    pindle::CPindleTask::CPindleTaskImpl* play = SGame::LevelPlay();
    if (!play || !play->GetMap()) {
        why = "no level play with a map";
        return false;
    }
    if (play->GetMap()->IsShown())
        play->OnLevelSelected(kLevel);
    game.Step();
    pindle::CPhysicsTask* physics = play->GetPhysicsTask();
    if (play->GetMap()->IsShown() || !physics || !physics->FindBall()) {
        why = std::string("the level ") + kLevel + " is not played";
        return false;
    }
    physics->SetLevelFinished(true);
    probe.Arm();
    for (int i = 0; i < 2000 && !probe.presented; ++i)
        game.Step();
    if (!probe.presented) {
        why = "the map did not open after the finished level";
        return false;
    }
    pindle::CPindleLevelMap* map = play->GetMap();
    pindle::CPindleLevelMap::CPindleLevelMapImpl* shown = map->GetImplementation();
    if (!shown || shown->GetBall().IsNull() || !shown->GetIslandView() ||
        shown->GetIslandView()->GetBoxManager().GetWidgets().empty() || shown->GetCurrentLevel() != kLevel) {
        why = "the map is not shown at the finished level with its ball and boxes";
        return false;
    }
    return true;
}

// What the raw side redoes: the pictures and XML files a run opened and the frame it drew,
// each drawing call's texture made from a picture (by index), from texels taken once
// (made in every run: a texture the engine made without a file), or held (copied beforehand).
struct SRawWork
{
    std::vector<std::string> pictures, headers, xmlFiles, otherFiles;  // headers: pictures only looked at
    std::size_t opens = 0, missing = 0, decodes = 0;
    std::vector<bench::SDraw> draws;
    struct STextureSource
    {
        int picture = -1;  // index into pictures
        int made = -1;     // index into madeTexels
        CTexture* held = nullptr;
    };
    std::vector<STextureSource> sources;  // one per draw
    std::vector<std::vector<uint32_t>> madeTexels;
    std::vector<std::pair<int, int>> madeSizes;
    std::vector<CTexture*> heldCopies;
    std::size_t quads = 0, lines = 0;
    std::size_t comparedPictures = 0;  // drawn pictures whose engine texels equal libpng's
    std::vector<uint32_t> enginePixels;
};
SRawWork raw;

std::vector<uint32_t> Texels(CTexture* texture)
{
    std::vector<uint32_t> texels;
    platform::gfx::SLockedRect locked;
    if (!texture || texture->LockRect(0, locked, nullptr, 0) != EResult::Ok)
        return texels;
    const int w = texture->Width(), h = texture->Height();
    texels.resize(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(&texels[std::size_t(y) * std::size_t(w)], static_cast<const char*>(locked.bits) + std::size_t(y) * std::size_t(locked.pitch),
                    std::size_t(w) * 4);
    texture->UnlockRect(0);
    return texels;
}

CTexture* MakeTexture(CDevice* device, int w, int h, const void* texels)
{
    CTexture* texture = nullptr;
    if (device->CreateTexture(w, h, 1, &texture) != EResult::Ok || !texture)
        return nullptr;
    platform::gfx::SLockedRect locked;
    if (texture->LockRect(0, locked, nullptr, platform::gfx::kLockDiscard) != EResult::Ok) {
        texture->Release();
        return nullptr;
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<char*>(locked.bits) + std::size_t(y) * std::size_t(locked.pitch),
                    static_cast<const char*>(texels) + std::size_t(y) * std::size_t(w) * 4, std::size_t(w) * 4);
    texture->UnlockRect(0);
    return texture;
}

struct SDecoded
{
    int width = 0, height = 0;
    std::vector<unsigned char> bgra;  // the device's texel order
};

bool Decode(const std::string& file, SDecoded& out)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.bgra.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.bgra.data(), 0, nullptr) != 0;
}

std::size_t ReadWhole(const std::string& file)
{
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return 0;
    std::string text;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, got);
    std::fclose(in);
    return text.size();
}

// The recorded run as the raw side's work.
bool TakeRawWork(std::string& why)
{
    raw = SRawWork();
    raw.opens = probe.opens;
    raw.missing = probe.missing;
    raw.pictures = probe.decoded;
    raw.decodes = probe.decodes;
    for (const std::string& file : probe.files) {
        if (std::find(raw.pictures.begin(), raw.pictures.end(), file) != raw.pictures.end())
            continue;
        if (EndsWith(file, ".png"))
            raw.headers.push_back(file);
        else if (EndsWith(file, ".xml"))
            raw.xmlFiles.push_back(file);
        else
            raw.otherFiles.push_back(file);
    }
    std::map<CTexture*, std::string> fileOf;
    if (std::list<vosk::CD3DTexture*>* records = vosk::CD3DTexture::GetExistingList())
        for (vosk::CD3DTexture* record : *records)
            if (record->texture)
                fileOf[record->texture] = record->fileName;
    std::map<CTexture*, SRawWork::STextureSource> known;
    raw.draws = bench::recorder.draws;
    for (const bench::SDraw& draw : raw.draws) {
        (draw.line ? raw.lines : raw.quads) += 1;
        SRawWork::STextureSource source;
        if (!draw.line && draw.texture) {
            auto found = known.find(draw.texture);
            if (found != known.end()) {
                source = found->second;
            } else {
                const std::string file = fileOf.count(draw.texture) ? fileOf[draw.texture] : std::string();
                auto picture = std::find(raw.pictures.begin(), raw.pictures.end(), file);
                if (!file.empty() && picture != raw.pictures.end()) {
                    source.picture = int(picture - raw.pictures.begin());
                } else if (probe.heldBefore.count(draw.texture)) {
                    source.held = MakeTexture(game.device, draw.texture->Width(), draw.texture->Height(),
                                              Texels(draw.texture).data());
                    if (!source.held) {
                        why = "a held texture could not be copied";
                        return false;
                    }
                    raw.heldCopies.push_back(source.held);
                } else {
                    source.made = int(raw.madeTexels.size());
                    raw.madeTexels.push_back(Texels(draw.texture));
                    raw.madeSizes.emplace_back(draw.texture->Width(), draw.texture->Height());
                }
                known[draw.texture] = source;
            }
        }
        raw.sources.push_back(source);
    }
    // The engine's textures hold what libpng decodes.
    for (const auto& entry : known) {
        if (entry.second.picture < 0)
            continue;
        SDecoded decoded;
        const std::vector<uint32_t> texels = Texels(entry.first);
        if (!Decode(raw.pictures[std::size_t(entry.second.picture)], decoded) ||
            texels.size() * 4 != decoded.bgra.size() ||
            std::memcmp(texels.data(), decoded.bgra.data(), decoded.bgra.size()) != 0) {
            why = "the engine's texture of " + raw.pictures[std::size_t(entry.second.picture)] +
                  " is not what libpng decodes";
            return false;
        }
        ++raw.comparedPictures;
    }
    int w = 0, h = 0;
    game.device->ReadBackBuffer(raw.enginePixels, w, h);
    if (raw.pictures.empty() || raw.xmlFiles.empty() || raw.quads == 0) {
        why = "the run opened no picture or no XML file, or drew no quad";
        return false;
    }
    return true;
}

// The raw side's run: decoding, parsing, textures, the frame; its time in ms, or a negative
// value on failure. The back buffer after it when asked for.
double RawRun(std::vector<uint32_t>* pixels)
{
    CDevice* device = game.device;
    bool ok = true;
    const Clock::time_point start = Clock::now();
    std::vector<SDecoded> decoded(raw.pictures.size());
    for (std::size_t i = 0; i < raw.pictures.size() && ok; ++i)
        ok = Decode(raw.pictures[i], decoded[i]);
    for (const std::string& file : raw.headers) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        ok = ok && png_image_begin_read_from_file(&image, file.c_str());
        png_image_free(&image);
    }
    for (const std::string& file : raw.xmlFiles) {
        pugi::xml_document document;
        ok = ok && document.load_file(file.c_str());
    }
    for (const std::string& file : raw.otherFiles)
        ok = ok && ReadWhole(file) > 0;
    std::vector<CTexture*> pictureTextures(decoded.size(), nullptr), madeTextures(raw.madeTexels.size(), nullptr);
    for (std::size_t i = 0; i < decoded.size() && ok; ++i) {
        pictureTextures[i] = MakeTexture(device, decoded[i].width, decoded[i].height, decoded[i].bgra.data());
        ok = pictureTextures[i] != nullptr;
    }
    for (std::size_t i = 0; i < raw.madeTexels.size() && ok; ++i) {
        madeTextures[i] = MakeTexture(device, raw.madeSizes[i].first, raw.madeSizes[i].second, raw.madeTexels[i].data());
        ok = madeTextures[i] != nullptr;
    }
    if (ok) {
        bench::ReplayFrame(device, raw.draws, [&](std::size_t i) {
            const SRawWork::STextureSource& source = raw.sources[i];
            return source.picture >= 0 ? pictureTextures[std::size_t(source.picture)]
                   : source.made >= 0  ? madeTextures[std::size_t(source.made)]
                                       : source.held;
        });
        device->SetTexture(0, nullptr);
    }
    const double ms = Ms(start, Clock::now());
    if (ok && pixels) {
        int w = 0, h = 0;
        device->ReadBackBuffer(*pixels, w, h);
    }
    for (CTexture* texture : pictureTextures)
        if (texture)
            texture->Release();
    for (CTexture* texture : madeTextures)
        if (texture)
            texture->Release();
    return ok ? ms : -1.0;
}

bool failed = false;
std::string failure;

void BM_MapOpen(benchmark::State& state)
{
    for (auto _ : state) {
        std::string why;
        bool ok = EngineRun(why);
        if (ok && (probe.files.size() != raw.pictures.size() + raw.headers.size() + raw.xmlFiles.size() + raw.otherFiles.size() ||
                   probe.opens != raw.opens || probe.missing != raw.missing || probe.decodes != raw.decodes || bench::recorder.draws.size() != raw.draws.size())) {
            why = "a run opened other files or drew another frame than the recorded run";
            ok = false;
        }
        if (!ok) {
            failed = true;
            failure = why;
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(Ms(probe.loadAt, probe.presentAt) / 1e3);
    }
}

void BM_RawLayers(benchmark::State& state)
{
    for (auto _ : state) {
        const double ms = RawRun(nullptr);
        if (ms < 0) {
            failed = true;
            failure = "the raw layers failed";
            state.SkipWithError(failure.c_str());
            break;
        }
        state.SetIterationTime(ms / 1e3);
    }
}

int Measure(int repetitions, bench::CMedianReporter& reporter)
{
    std::string why;
    // The first opening meets cold caches; the second is the one every later run repeats.
    if (!EngineRun(why)) {
        std::fprintf(stderr, "FAILED: %s\n", why.c_str());
        return 1;
    }
    const double firstMs = Ms(probe.loadAt, probe.presentAt);
    const std::size_t firstFiles = probe.files.size();
    if (!EngineRun(why) || !TakeRawWork(why)) {
        std::fprintf(stderr, "FAILED: %s\n", why.c_str());
        return 1;
    }
    std::vector<uint32_t> rawPixels;
    if (RawRun(&rawPixels) < 0) {
        std::fprintf(stderr, "FAILED: the raw layers could not redo the run\n");
        return 1;
    }
    std::size_t differing = 0, painted = 0;
    for (std::size_t i = 0; i < raw.enginePixels.size(); ++i) {
        painted += raw.enginePixels[i] != kClearColor ? 1 : 0;
        differing += i >= rawPixels.size() || raw.enginePixels[i] != rawPixels[i] ? 1 : 0;
    }
    // The first frame is under the fade from black; half a second later the map shows through it.
    for (int i = 0; i < 30; ++i)
        game.Step();
    std::vector<uint32_t> later;
    int w = 0, h = 0;
    game.device->ReadBackBuffer(later, w, h);
    const std::size_t shown = std::size_t(std::count_if(later.begin(), later.end(), [](uint32_t p) { return p != kClearColor; }));
    if (differing != 0 || shown < later.size() / 2) {
        std::fprintf(stderr, "FAILED: the raw frame differs in %zu pixels, or the map does not show a second later "
                     "(%zu of %zu pixels painted)\n", differing, shown, later.size());
        return 1;
    }

    benchmark::RegisterBenchmark("BM_MapOpen", BM_MapOpen)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RawLayers", BM_RawLayers)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (failed) {
        std::fprintf(stderr, "FAILED: %s\n", failure.c_str());
        return 1;
    }

    const double engineMs = reporter.Median("BM_MapOpen"), rawMs = reporter.Median("BM_RawLayers");
    std::printf("\nThe map opening at %s after it was finished, to its first presented frame;\n"
                "one drawing thread; medians of %zu and %zu runs, interleaved\n",
                kLevel, reporter.Count("BM_MapOpen"), reporter.Count("BM_RawLayers"));
    std::printf("  a run opens %zu files %zu times (%zu opens found no file; the first opening, with cold caches, "
                "opened %zu files):\n    %zu pictures decoded (%zu decodes), %zu only looked at, %zu XML files, %zu "
                "others\n",
                probe.files.size(), raw.opens, raw.missing, firstFiles, raw.pictures.size(), raw.decodes,
                raw.headers.size(), raw.xmlFiles.size(), raw.otherFiles.size());
    std::printf("  the frame: %zu quads, %zu lines; textures made from texels: %zu, held before Load: %zu\n", raw.quads,
                raw.lines, raw.madeTexels.size(), raw.heldCopies.size());
    std::printf("  engine: Load(true) to the first presented frame     %8.2f ms (the first opening: %.2f ms)\n",
                engineMs, firstMs);
    std::printf("  raw layers: libpng, pugixml, textures, the frame    %8.2f ms\n", rawMs);
    bench::PrintRatioGoal("ratio engine / raw layers", engineMs, rawMs, bench::EGoal::kAtMost, kGoalRatio);
    std::printf("  back buffers of the first frame: identical, %zu of %zu pixels not black under the fade; half a\n"
                "  second later %zu are; %zu drawn pictures hold in the engine's textures what libpng decodes\n",
                painted, raw.enginePixels.size(), shown, raw.comparedPictures);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::CInterleavedArguments arguments(argc, argv);
    if (!bench::Initialize(arguments))
        return 1;
    const int repetitions = bench::IsQuickRun(argc, argv) ? 1 : 15;

    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // "cache": the level thumbnails that the build makes there.
    bench::CWorkFolder folder("map_open_bench", {"temp"}, {"data", "cache"});
    folder.Write("start.txt",
                 std::string(bench::kPlatformStartLines) + "starttask(pindle, Game, \"Game\", \"" + kLevel + "\")\n");
    if (!folder.Enter())
        return 1;
    // The player has completed the tutorial.
    pindle::CPindleLevelList::GetSingleton()->SetLevelCompleted(kTutorial, true);
    pindle::CPindleLevelList::GetSingleton()->SavePlayerList();
    pindle::CPindleLevelList::Delete();

    int status = 0;
    {
        bench::CGameLoop loop("start.txt", true);
        game.loop = &loop;
        auto* gfx = dynamic_cast<vosk::CTaskGfxD3D*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx"));
        for (int i = 0; i < 20; ++i)
            game.Step();
        if (!gfx || !gfx->GetDevice() || !SGame::LevelPlay()) {
            std::fprintf(stderr, "FAILED: no graphics task or no level play (log: %s)\n",
                         (folder.path / "log.txt").c_str());
            status = 1;
        } else {
            game.device = gfx->GetDevice();
            game.device->SetRasterThreads(1);
            bench::CMedianReporter reporter(bench::CMedianReporter::kRealTime);
            status = Measure(repetitions, reporter);
        }
        for (CTexture* texture : raw.heldCopies)
            texture->Release();
        raw = SRawWork();
        bench::recorder.Clear();
    }
    SDL_Quit();
    benchmark::Shutdown();
    return status;
}
