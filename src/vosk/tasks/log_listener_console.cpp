/*
 * Holds the newest log lines, each with a pixel height and a top on one running axis, and draws
 * the slice a view covers. Log calls end in Keep, either directly or through the queue that the
 * main thread empties before it reads, measures or draws. LayOutConsoleText both measures (null
 * target) and draws, so a stored height matches what is drawn while font and width stay the same.
 * When either changes, MeasureAll restacks the lines. The busy flag spans measuring and drawing,
 * so a line logged from inside them cannot alter the list being walked.
 */
#include "vosk/tasks/log_listener_console.h"

#include <algorithm>
#include <utility>

#include "vosk/gfx/font.h"
#include "vosk/gfx/pixel.h"
#include "vosk/tasks/log.h"

namespace vosk {

namespace {

CLogListenerForConsole* theListener = nullptr;

// Made before main, so the view holds every line from the program's start.
struct CConsoleListenerRegistration
{
    CConsoleListenerRegistration()
    {
        theListener = new CLogListenerForConsole;
        CLog::GetSingleton()->AddListener(theListener);
    }
    // Leaves the log before the delete, since the log would otherwise call a freed listener. At
    // exit the log may already be gone, hence the null check.
    ~CConsoleListenerRegistration()
    {
        if (CLog* log = CLog::GetExisting())
            log->RemoveListener(theListener);
        delete theListener;
        theListener = nullptr;
    }
} registration;

// Sets a flag for the lifetime of a scope and puts back what it was.
class CBusy
{
public:
    // Restoring the old value rather than false matters when scopes nest: MeasureAll called from
    // Draw must leave busy set for the rest of Draw.
    explicit CBusy(bool& flag) : flag(flag), old(flag) { flag = true; }
    ~CBusy() { flag = old; }
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;

private:
    bool& flag;
    bool old;
};

}  // namespace

int LayOutConsoleText(CFont* font, IPixel* target, const std::string& original, int x, int y, int width)
{
    if (!font)
        return 1;
    std::string text = original;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    // The search resumes past the four spaces just put in: a tab at 1 becomes spaces 1 to 4 and
    // the next search starts at 5. Tabs are a fixed width, not column stops.
    for (std::size_t at = text.find('\t'); at != std::string::npos; at = text.find('\t', at + 4))
        text.replace(at, 1, "    ");

    // At least one pixel per row keeps the tops strictly rising, which the binary search in Draw
    // relies on.
    const int step = std::max(font->GetLineStep(), 1);
    math::CVector2<int> ignored;
    int count = 0;
    // Counts the row before deciding whether to draw it, so the returned height is the same with a
    // null target, an empty row or a row outside the target.
    const auto place = [&](const std::string& line) {
        const int lineY = y + count * step;
        ++count;
        if (!target || line.empty() || lineY < 0 || lineY >= target->GetHeight())
            return;
        // Only whole glyphs inside the target: the surfaces refuse copies that leave them.
        const int room = target->GetWidth() - x;
        std::size_t fits = line.size();
        if (font->GetTextWidth(line) > room) {
            // Finds the longest prefix that fits, taking width to grow with length. The middle
            // rounds up so that each step narrows the range: with low 3 and high 4, rounding down
            // would test 3 forever.
            std::size_t low = 0, high = line.size();
            while (low < high) {
                const std::size_t middle = (low + high + 1) / 2;
                if (font->GetTextWidth(line.substr(0, middle)) <= room)
                    low = middle;
                else
                    high = middle - 1;
            }
            fits = low;
        }
        if (fits > 0)
            font->DrawText(ignored, target, line.substr(0, fits), x, lineY);
    };

    const int length = int(text.size());
    IFontAlign* align = font->GetAlignment();
    // Before the first Draw the stored width is 0, so lines are then broken at line feeds only.
    if (align && width > 0) {
        const CRect<int> rect(0, 0, width, step);
        int off = 0;
        do {
            int n = align->LineFit(font, text, rect, off);
            // A word wider than the view is broken where it meets the edge.
            if (n <= 0) {
                // One character is taken even when it is wider than the view; otherwise off would
                // not advance and the loop would not end.
                n = 1;
                while (off + n < length && text[std::size_t(off + n)] != '\n' &&
                       font->GetTextWidth(text.substr(std::size_t(off), std::size_t(n + 1))) <= width)
                    ++n;
            }
            std::string line = text.substr(std::size_t(off), std::size_t(n));
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            place(line);
            off += n;
        } while (off < length);
    } else {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = text.find('\n', start);
            place(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    return count * step;
}

CLogListenerForConsole* CLogListenerForConsole::GetSingleton()
{
    return theListener;
}

CLogListenerForConsole::CLogListenerForConsole()
    : lowestLevel(LOG_DEBUG),
      changed(true),
      lastView(0, 0, 0, 0),
      defaultFont(nullptr),
      total(0),
      mainThread(std::this_thread::get_id()),
      busy(false)
{
}

CLogListenerForConsole::~CLogListenerForConsole() = default;

void CLogListenerForConsole::OnLogMessage(const std::string& text, int level)
{
    if (level < lowestLevel)
        return;
    // The thread is tested first so that only the main thread reads busy, which no lock guards.
    if (std::this_thread::get_id() == mainThread && !busy) {
        // Lines other threads queued come first: the order is the log's.
        TakeQueuedLines();
        Keep(text, level);
        return;
    }
    std::lock_guard<std::mutex> guard(queueLock);
    queue.push_back(SQueued{text, level});
    // The view keeps no more than that many anyway.
    if (queue.size() > kMaxLines)
        queue.pop_front();
}

void CLogListenerForConsole::TakeQueuedLines()
{
    // Taking lines in now would change the deque under a running Draw or MeasureAll; they stay
    // queued for a later call.
    if (busy)
        return;
    std::deque<SQueued> taken;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        // Swapped out so the lock is free while Keep measures: a line logged during measuring
        // comes back to OnLogMessage and takes this same non-recursive lock.
        taken.swap(queue);
    }
    for (const SQueued& line : taken)
        Keep(line.text, line.level);
}

void CLogListenerForConsole::Keep(const std::string& text, int level)
{
    int height = 0;
    {
        CBusy measuring(busy);
        height = Measure(text, level);
    }
    // Lines that reach the visible part of the text call for a redraw.
    const int64_t bottom = total - FirstTop();
    // Here bottom is where the new line will start, counted from the oldest kept line. With a view
    // at y 100 and height 50, a start of 150 still asks for a redraw, 151 does not.
    if (bottom >= lastView.y && bottom <= int64_t(lastView.y) + lastView.h)
        changed = true;
    lines.push_back(SKeptLine{level, text, total, height});
    total += height;
    if (lines.size() > kMaxLines) {
        while (lines.size() > kMaxLines)
            lines.pop_front();
        // The stored tops stay, but FirstTop has grown, so every remaining line has moved up
        // relative to the view.
        changed = true;
    }
}

void CLogListenerForConsole::SetFont(CFont* font)
{
    TakeQueuedLines();
    defaultFont = font;
    MeasureAll();
}

void CLogListenerForConsole::SetLevelFont(int level, CFont* font)
{
    TakeQueuedLines();
    if (font)
        levelFonts[level] = font;
    else
        levelFonts.erase(level);
    MeasureAll();
}

CFont* CLogListenerForConsole::FontOf(int level) const
{
    const auto found = levelFonts.find(level);
    return found != levelFonts.end() ? found->second : defaultFont;
}

int CLogListenerForConsole::Measure(const std::string& text, int level)
{
    return LayOutConsoleText(FontOf(level), nullptr, text, 0, 0, lastView.w);
}

void CLogListenerForConsole::MeasureAll()
{
    CBusy measuring(busy);
    // Restacks from 0, so the distance left by dropped lines disappears from the axis and FirstTop
    // becomes 0.
    int64_t top = 0;
    for (SKeptLine& line : lines) {
        line.height = Measure(line.text, line.level);
        line.top = top;
        top += line.height;
    }
    total = top;
    changed = true;
}

int CLogListenerForConsole::GetTotalHeight()
{
    TakeQueuedLines();
    return int(std::min<int64_t>(total - FirstTop(), INT32_MAX));
}

std::size_t CLogListenerForConsole::GetLineCount()
{
    TakeQueuedLines();
    return lines.size();
}

CLogListenerForConsole::SLine CLogListenerForConsole::GetLine(std::size_t index)
{
    TakeQueuedLines();
    if (index >= lines.size())
        return SLine{0, std::string(), 0, 0};
    const SKeptLine& line = lines[index];
    return SLine{line.level, line.text, int(line.top - FirstTop()), line.height};
}

bool CLogListenerForConsole::Draw(IPixel* target, int x, int y, int w, int h, bool force)
{
    TakeQueuedLines();
    const CRect<int> view(x, y, w, h);
    // A new width can change every line break, so heights are redone before the tops are used to
    // find the visible lines.
    if (w != lastView.w) {
        lastView.w = w;
        MeasureAll();
    }
    if (!changed && view == lastView && !force)
        return false;
    CBusy drawing(busy);
    if (target)
        target->Clean(CRect<int>(0, 0, target->GetWidth(), target->GetHeight()));
    lastView = view;

    // The first line whose top is at or below the view's top, by the stored tops.
    const int64_t first = FirstTop();
    // Turns the view into absolute tops: if the oldest line starts at 5000, a view at y 100 begins
    // at 5100.
    const int64_t viewTop = first + y, viewBottom = viewTop + h;
    auto line = std::lower_bound(lines.begin(), lines.end(), viewTop,
                                 [](const SKeptLine& l, int64_t top) { return l.top < top; });
    bool heightsChanged = false;
    for (; line != lines.end() && line->top < viewBottom; ++line) {
        const int drawn =
            LayOutConsoleText(FontOf(line->level), target, line->text, 0, int(line->top - viewTop), w);
        if (drawn != line->height) {
            line->height = drawn;
            heightsChanged = true;
        }
    }
    // Restacked only after the walk, which still compares the old tops with viewBottom.
    if (heightsChanged)
        MeasureAll();
    // Must follow MeasureAll, which sets changed; in the other order the next call would redraw
    // for nothing. Lines queued during the drawing can set it again when they are taken in.
    changed = false;
    return true;
}

}  // namespace vosk
