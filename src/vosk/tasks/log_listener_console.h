#pragma once
// The developer console's log view.
//
// vosk::ILotsATextDrawer: a long text that draws the part of itself inside a view.
//
// vosk::CLogListenerForConsole: the one log listener of the developer console. It is made
// and added to the log before main, by the engine core's first static initializers (ahead
// of the self-tests' registrations), and removed at exit, so it holds every line of level 0
// and up (the log's indent control lines are not kept) with the pixel height each takes in
// its font, laid out within the width of the last drawn view, stacked from top 0. It keeps
// the newest kMaxLines lines; older ones go and the rest move up.
//
// The log calls listeners from any thread, under the log's lock. Lines from the main thread
// (the thread that made the listener) are measured at once; lines from other threads, and
// lines logged while the listener itself draws or measures, wait in a queue under the
// listener's own lock, and the main thread takes them in order before it measures, reads
// or draws (fonts are main-thread only). Nothing is called while that lock is held.
//
// Measuring: the font's alignment, if it has one, breaks a line into whole words within the
// width (a word wider than the width is broken at its edge); without one only line feeds
// break it, and what passes the width is cut off when drawn. A line takes
// its line count times the font's line step; without a font it takes 1 pixel.
// Everything but OnLogMessage is main thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vosk/tasks/log_listener.h"
#include "vosk/utils/math/rect.h"

namespace vosk {

class CFont;
class IPixel;

class ILotsATextDrawer
{
public:
    virtual ~ILotsATextDrawer() = default;
    virtual int GetTotalHeight() = 0;
    // Draws the text inside the view (x, y, w, h) onto the target, from the target's top-left
    // corner; true when it drew (something changed, the view moved, or force).
    virtual bool Draw(IPixel* target, int x, int y, int w, int h, bool force) = 0;
};

class CLogListenerForConsole : public ILogListener, public ILotsATextDrawer
{
public:
    static constexpr std::size_t kMaxLines = 20000;

    struct SLine
    {
        int level;
        std::string text;
        int top;  // pixels from the top of all text
        int height;
    };

    // The listener made before main; null after exit.
    static CLogListenerForConsole* GetSingleton();

    CLogListenerForConsole();
    ~CLogListenerForConsole() override;
    CLogListenerForConsole(const CLogListenerForConsole&) = delete;
    CLogListenerForConsole& operator=(const CLogListenerForConsole&) = delete;

    // Any thread.
    void OnLogMessage(const std::string& text, int level) override;

    // Not owned; null for none. Every line is measured again.
    void SetFont(CFont* font);
    CFont* GetFont() const { return defaultFont; }
    // A font for the lines of one level (not owned; null removes it).
    void SetLevelFont(int level, CFont* font);

    int GetTotalHeight() override;
    bool Draw(IPixel* target, int x, int y, int w, int h, bool force) override;

    // Takes in the lines other threads queued.
    void TakeQueuedLines();
    std::size_t GetLineCount();
    SLine GetLine(std::size_t index);
    bool IsChanged() const { return changed; }
    CRect<int> GetLastView() const { return lastView; }

private:
    struct SKeptLine
    {
        int level;
        std::string text;
        int64_t top;  // absolute: tops stay put when old lines go
        int height;
    };
    struct SQueued
    {
        std::string text;
        int level;
    };

    void Keep(const std::string& text, int level);
    void MeasureAll();
    int Measure(const std::string& text, int level);
    CFont* FontOf(int level) const;
    int64_t FirstTop() const { return lines.empty() ? total : lines.front().top; }

    int lowestLevel;
    bool changed;
    CRect<int> lastView;
    CFont* defaultFont;
    std::map<int, CFont*> levelFonts;
    std::deque<SKeptLine> lines;
    int64_t total;  // absolute bottom of the last line

    std::thread::id mainThread;
    bool busy;  // measuring or drawing: lines logged meanwhile wait in the queue
    std::mutex queueLock;
    std::deque<SQueued> queue;
};

// Lays a text out as the console's log view does and draws it at (x, y) when the target is
// not null; answers its height (1 without a font).
int LayOutConsoleText(CFont* font, IPixel* target, const std::string& text, int x, int y, int width);

}  // namespace vosk
