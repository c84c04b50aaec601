/*
 * Replays a recorded run into a mouse controller step by step, and reads and writes such runs.
 * Open picks a reader by the end of the file name; each reader fills the level file name and the
 * event list. Update counts steps, looks only at the front of that list and replays what is due;
 * before a stroke it can show a slowly drawn preview, whose sprite Replay hands to the controller
 * with the stroke. SaveSolution goes the other way: level text, then sealed checksum, then the XML
 * from Serialize. ReadSolutionFile rebuilds the same text with GetChecksumText to compare it with
 * the stored checksum.
 */
#include "pindle_full/cplaybackplayer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cmousepath.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/solutionchecksum.h"
#include "vosk/tasks/log.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/xml/xml.h"

namespace pindle {

namespace {

// Part of the format: GetChecksumText uses this length, so another value would make solutions
// saved earlier fail the comparison.
const int kLevelDataChecksumLength = 32;
const float kSmallStroke = 30.0f;           // pixels: smaller strokes get no preview
const std::uint32_t kSmallStrokeDelay = 1000;  // steps until the next preview check
const float kStepMs = 16.666666f;
const int kLeastPreviewGap = 2;
const int kMostPreviewGap = 120;

using playback::EAction;
using playback::kLeftClick;
using playback::kNextLevel;
using playback::kReset;
using playback::kRightClick;
using playback::kStroke;

const int kLeftButton = 1;
const int kRightButton = 4;

// One line of a file without its line end.
bool ReadLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    // The files are opened in binary mode, so a "\r\n" line end leaves its '\r' here; it would
    // otherwise stick to the level file name or the last number.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The whole piece as a number of the base within [low, high]; no blanks, no sign for
// unsigned ranges.
bool ParseNumber(const std::string& piece, int base, long long low, long long high, long long& out)
{
    // strtoll would skip leading blanks and take a plus sign, and for an empty piece it would give
    // 0 with the end pointer at the end of the text, which the test below would accept.
    if (piece.empty() || piece[0] == ' ' || piece[0] == '\t' || piece[0] == '+')
        return false;
    if (low >= 0 && piece[0] == '-')
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(piece.c_str(), &end, base);
    // The end pointer must reach the end of the piece: "12x" stops at the x and is refused. On
    // failure the caller's value is left untouched.
    if (errno != 0 || end != piece.c_str() + piece.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

std::unique_ptr<CMousePath> ReadStrokeFile(const std::string& fileName)
{
    // The result is never null: a refused name returns this new, empty path.
    std::unique_ptr<CMousePath> stroke(new CMousePath);
    if (!IsSafeDataPath(fileName)) {
        vosk::CLog::GetSingleton()->Error() << "Recording names a stroke file outside the data folder: "
                                            << LoggableName(fileName) << std::endl;
        return stroke;
    }
    vosk::LoadXmlFile(*stroke, fileName, "MousePath");
    return stroke;
}

// Makes the event of one recording line; false when a number does not read.
bool ParseRecordingLine(const std::vector<std::string>& pieces, CPlaybackEvent& event)
{
    // Needs at least four pieces, which the caller checks: action, time, x, y, then optionally
    // stroke file and colour. All numbers are parsed before the event is touched, so a refused
    // line changes nothing and loads no stroke file. The ranges make the narrowing casts below
    // lossless.
    long long action = 0, time = 0, x = 0, y = 0;
    const long long intMin = -2147483647LL - 1, intMax = 2147483647LL;
    if (!ParseNumber(pieces[0], 10, intMin, intMax, action) || !ParseNumber(pieces[1], 10, 0, 4294967295LL, time) ||
        !ParseNumber(pieces[2], 10, intMin, intMax, x) || !ParseNumber(pieces[3], 10, intMin, intMax, y))
        return false;
    long long colour = 0;
    if (pieces.size() > 5 && !ParseNumber(pieces[5], 16, 0, 4294967295LL, colour))
        return false;
    event.action = static_cast<int>(action);
    event.time = static_cast<std::uint32_t>(time);
    event.x = static_cast<int>(x);
    event.y = static_cast<int>(y);
    // The lowest byte comes first: "ff804020" passes 0x20, 0x40, 0x80 and 0xff, in that order.
    // Without a sixth piece the event keeps its initial colour.
    if (pieces.size() > 5)
        event.colour = vosk::CColor<unsigned char>(
            static_cast<unsigned char>(colour & 0xff), static_cast<unsigned char>((colour >> 8) & 0xff),
            static_cast<unsigned char>((colour >> 16) & 0xff), static_cast<unsigned char>((colour >> 24) & 0xff));
    if (pieces.size() > 4 && !pieces[4].empty())
        event.stroke = ReadStrokeFile(pieces[4]);
    return true;
}

std::string WithoutIndent(const std::string& line)
{
    // A line of blanks only has no first character to keep and becomes empty.
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : line.substr(first);
}

}  // namespace

// Events ----------------------------------------------------------------------------------

CPlaybackEvent::CPlaybackEvent() = default;
// The destructor and the moves are defaulted in this file, where CMousePath is a complete type, as
// destroying the owned stroke requires.
CPlaybackEvent::~CPlaybackEvent() = default;
CPlaybackEvent::CPlaybackEvent(CPlaybackEvent&&) noexcept = default;
CPlaybackEvent& CPlaybackEvent::operator=(CPlaybackEvent&&) noexcept = default;

// One function serves both directions. The position goes through a temporary vector, so reading
// has to copy it back into x and y, while the colour binder points at the field itself. A child
// that is missing leaves its field as it was.
void CPlaybackEvent::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "time", time);
    VOSK_XML_ATTRIBUTE(fs, "action", action);
    vosk::math::CVector2<int> position(x, y);
    CColorSerializer colourBinder{&colour};
    if (fs.IsWriting()) {
        VOSK_XML_KEY(fs);
        fs.WriteValue(position, "Position");
        if (stroke) {
            VOSK_XML_KEY(fs);
            fs.WriteValue(*stroke, "MousePath");
        }
        VOSK_XML_KEY(fs);
        fs.WriteValue(colourBinder, "Color");
        return;
    }
    if (fs.HasChild("Position")) {
        VOSK_XML_KEY(fs);
        fs.ReadValue(position, "Position");
        x = position.x;
        y = position.y;
    }
    if (fs.HasChild("MousePath")) {
        std::unique_ptr<CMousePath> read(new CMousePath);
        VOSK_XML_KEY(fs);
        fs.ReadValue(*read, "MousePath");
        // An empty path is dropped and the pointer left alone, so that the null tests in
        // ShowPreview and Replay can stand for "no stroke".
        if (!read->IsEmpty())
            stroke = std::move(read);
    }
    if (fs.HasChild("Color")) {
        VOSK_XML_KEY(fs);
        fs.ReadValue(colourBinder, "Color");
    }
}

// Player ----------------------------------------------------------------------------------

const char* const CPlaybackPlayer::kSolutionVersion = "1.2.0";

CPlaybackPlayer::CPlaybackPlayer() = default;

CPlaybackPlayer::~CPlaybackPlayer()
{
    // The events' strokes and the statistics go with their owners; the drawing before its
    // sprite, so that a drawer still painting finishes first.
    previewDrawing.reset();
    previewSprite.Release();
}

// With the next preview step at 0, the next Update may preview a stroke at the front at once
// instead of waiting out the gap left from the level before.
void CPlaybackPlayer::OnNextLevel()
{
    IPlayback::OnNextLevel();
    nextPreviewStep = 0;
    previewShown = false;
    previewDrawing.reset();
    previewSprite.Release();
}

void CPlaybackPlayer::Update()
{
    ++stepCounter;
    if (events.empty())
        return;
    // The preview check runs before the due events are replayed, since it needs the stroke while
    // it is still at the front.
    if (!previewShown && stepCounter > nextPreviewStep && events.front().action == kStroke)
        ShowPreview();
    // Events with the same time are all replayed in one step. Each is moved out and popped first,
    // so Replay works on an event that no longer depends on the list.
    while (!events.empty() && events.front().time <= stepCounter) {
        CPlaybackEvent event = std::move(events.front());
        events.pop_front();
        Replay(event);
    }
}

void CPlaybackPlayer::ShowPreview()
{
    const CPlaybackEvent& event = events.front();
    const CMousePath* stroke = event.stroke.get();
    if (stroke) {
        const CMousePath::Vec2f size = stroke->RectMax - stroke->RectMin;
        // Both sides must be small: a 20 by 20 stroke gets no preview, a 10 by 40 one does. Moving
        // the next check on keeps the same stroke from being measured again at every step.
        if (size.x < kSmallStroke && size.y < kSmallStroke) {
            nextPreviewStep += kSmallStrokeDelay;
            return;
        }
    }
    // Set even when there is no stroke to draw, so that Update does not come back here until
    // EndPreview clears it.
    previewShown = true;
    const std::uint32_t steps = event.time - stepCounter;
    // The drawing is meant to last until the stroke is due: 100 steps ahead gives 1666 ms, the
    // fraction being cut off.
    const unsigned int ms = static_cast<unsigned int>(static_cast<float>(steps) * kStepMs);
    previewTime = ms;
    if (!stroke)
        return;
    const CMousePath::Vec2f middle = stroke->RectMin + (stroke->RectMax - stroke->RectMin) * 0.5f;
    const vosk::math::CVector2<int> centre(static_cast<int>(middle.x), static_cast<int>(middle.y));
    previewDrawing.reset(new CPindleDrawingData(stroke->PathPoints, event.colour.r, event.colour.g,
                                                event.colour.b, event.colour.a, centre));
    // Slow drawing is a setting shared with other drawings, so it is changed only around this one
    // CreateDrawing call and then put back as it was.
    const bool wasOn = IsSlowDrawingOn();
    const unsigned int wasDuration = GetSlowDrawingDuration();
    SetSlowDrawing(true, ms);
    previewSprite = CreateDrawing(previewDrawing.get(), 0, 1.0f);
    SetSlowDrawing(wasOn, wasDuration);
}

// Update has already taken the event off the list, so without a controller it is used up with no
// effect. A click is a move, a press and a release within one step.
void CPlaybackPlayer::Replay(CPlaybackEvent& event)
{
    if (!mouseController)
        return;
    const vosk::math::CVector2<float> point(static_cast<float>(event.x), static_cast<float>(event.y));
    switch (event.action) {
    case kRightClick:
    case kLeftClick: {
        const int button = event.action == kLeftClick ? kLeftButton : kRightButton;
        mouseController->MoveMouseTo(point);
        mouseController->OnMouseButtonDown(button);
        mouseController->OnMouseButtonUp(button);
        break;
    }
    case kStroke:
        // An alpha of 0 counts as "no colour recorded": the controller keeps its current one.
        if (event.colour.a != 0)
            mouseController->SetCurrentColor(event.colour);
        if (event.stroke)
            mouseController->ReplayMousePath(*event.stroke, previewSprite);
        break;
    case kNextLevel:
        ExecuteConsoleLine("Game::LoadNextLevel()");
        break;
    case kReset:
        ExecuteConsoleLine("Game::Reset()");
        break;
    default:
        break;
    }
    // Must come after the switch, because the stroke case still passes the preview sprite to the
    // controller and EndPreview releases it.
    EndPreview();
}

void CPlaybackPlayer::EndPreview()
{
    previewShown = false;
    previewDrawing.reset();
    previewSprite.Release();
    // The random gap varies the pause before the next preview. A preview ended at step 500 with a
    // gap of 30 sets 530, and as Update tests for greater, step 531 is the first that can show
    // one.
    nextPreviewStep = stepCounter + static_cast<std::uint32_t>(vosk::Random(kLeastPreviewGap, kMostPreviewGap));
}

// Parses the level text anew at each call. The caller owns the returned tree and has to free it
// with CXmlNode::FreeNode; null means no level text or an incomplete one.
vosk::CXmlNode* CPlaybackPlayer::GetLevelXml()
{
    if (levelData.empty())
        return nullptr;
    vosk::CXmlParser parser;
    vosk::CXmlHandler handler;
    parser.ParseLines(levelData, handler);
    // A text cut short gives a tree of what came before the cut: no level at all, rather
    // than a level with parts missing.
    if (!handler.IsComplete()) {
        vosk::CXmlNode::FreeNode(handler.GetRootNode());
        return nullptr;
    }
    return handler.GetRootNode();
}

// Only the last three characters decide, in lower case; a name with another ending changes
// nothing.
void CPlaybackPlayer::Open(const std::string& fileName)
{
    if (EndsWith(fileName, "tmp"))
        ReadTemporaryRecording(fileName);
    else if (EndsWith(fileName, "xml"))
        ReadSolutionFile(fileName);
}

// Copies the values, so the caller's object need not outlive the call; null keeps the statistics
// already held.
void CPlaybackPlayer::SetLevelStats(const CLevelStats* stats)
{
    if (!stats)
        return;
    if (!levelStats)
        levelStats.reset(new CLevelStats);
    *levelStats = *stats;
}

void CPlaybackPlayer::ReadTemporaryRecording(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::in | std::ios::binary);
    std::string line;
    // Nothing has been changed yet, so a file that does not open or has an empty first line leaves
    // the earlier recording in place.
    if (!file || !ReadLine(file, line) || line.empty())
        return;
    levelFileName = line;
    events.clear();
    while (ReadLine(file, line)) {
        const std::vector<std::string> pieces = vosk::Split("|", line);
        // Too few pieces end the reading, whereas a number that does not read costs only its own
        // line.
        if (pieces.size() < 4)
            break;
        CPlaybackEvent event;
        if (!ParseRecordingLine(pieces, event)) {
            vosk::CLog::GetSingleton()->Error() << "Recording line skipped, a number does not read: "
                                                << LoggableName(line) << std::endl;
            continue;
        }
        events.push_back(std::move(event));
    }
    // Update waits for the front event, so times must rise. The sort is stable to keep events of
    // the same step in their recorded order.
    std::stable_sort(events.begin(), events.end(),
                     [](const CPlaybackEvent& a, const CPlaybackEvent& b) { return a.time < b.time; });
}

void CPlaybackPlayer::ReadSolutionFile(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::in | std::ios::binary);
    std::string document;
    std::string data;
    bool tooLong = false;
    // 1 is before the level text, 2 inside it, 3 after it. The level text is collected apart and
    // the two tag lines are dropped, so the XML parser sees only the rest of the document. Once
    // phase 3 is reached, the tags are no longer looked for.
    int phase = 1;
    std::string line;
    while (file && ReadLine(file, line)) {
        if (phase < 3 && line.find("<LevelData>") != std::string::npos) {
            phase = 2;
            data.clear();
            continue;
        }
        if (phase < 3 && line.find("</LevelData>") != std::string::npos) {
            phase = 3;
            continue;
        }
        if (phase == 2) {
            // The writer's indent is not text: blanks of the text itself are escaped.
            vosk::AppendXmlDecoded(data, WithoutIndent(line));
        } else {
            document += line;
            document += '\n';
        }
        // Checked after every line, so reading stops soon after either part passes the limit; the
        // root then stays null and nothing of the file is taken over.
        if (data.size() > kMaxLevelTextSize || document.size() > kMaxLevelTextSize) {
            tooLong = true;
            break;
        }
    }
    // The one line end the writer adds after the level text.
    if (!data.empty() && data.back() == '\n')
        data.pop_back();

    vosk::CXmlNode* root = nullptr;
    vosk::CXmlHandler handler;
    if (!tooLong && !document.empty()) {
        vosk::CXmlParser parser;
        parser.ParseLines(document, handler);
        root = handler.GetRootNode();
    }
    if (tooLong)
        vosk::CLog::GetSingleton()->Error() << "Solution file too large: " << LoggableName(fileName) << std::endl;
    if (root) {
        // Serialize does not read the level text back, so it is stored here, before
        // GetChecksumText needs it.
        levelData = data;
        vosk::XmlConvertTo(root, *this);
        vosk::CXmlNode::FreeNode(root);
    }
    // Has to follow the conversion, which fills the checksum, level name, statistics and events
    // compared here. A file that gave no tree logs this line as well.
    if (OpenSolutionChecksum(checksum) != GetChecksumText() || !root)
        vosk::CLog::GetSingleton()->Error() << "Solution, checksum mismatch" << std::endl;
}

void CPlaybackPlayer::Serialize(vosk::CXmlFileSys& fs)
{
    // A local: the version is written to the file, but a version that is read has no effect.
    std::string version = kSolutionVersion;
    VOSK_XML_ATTRIBUTE(fs, "version", version);
    VOSK_XML_ELEMENT(fs, "Level", levelFileName);
    if (fs.IsWriting()) {
        if (levelStats) {
            VOSK_XML_KEY(fs);
            fs.WriteValue(*levelStats, "LevelStats");
        }
        // The line end goes on a copy, so levelData and the checksum made from it stay the same:
        // "abc" is written as "abc" plus a line end and read back as "abc".
        std::string data = levelData + "\n";
        VOSK_XML_ELEMENT(fs, "LevelData", data);
        VOSK_XML_ELEMENT(fs, "Checksum", checksum);
        if (fs.current)
            for (const CPlaybackEvent& event : events)
                fs.current->AddChild(vosk::XmlConvertFrom(event, "PlaybackData"));
        return;
    }
    // The statistics take part in the checksum.
    if (fs.HasChild("LevelStats")) {
        if (!levelStats)
            levelStats.reset(new CLevelStats);
        VOSK_XML_KEY(fs);
        fs.ReadValue(*levelStats, "LevelStats");
    }
    VOSK_XML_ELEMENT(fs, "Checksum", checksum);
    // Reading replaces the events rather than adding to them, so a player can be filled again.
    events.clear();
    if (!fs.current)
        return;
    const int count = fs.current->GetChildCount();
    for (int i = 0; i < count; ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        // The other children, such as the level name and the statistics, are siblings of the
        // events and are passed over.
        if (child->GetName() != "PlaybackData")
            continue;
        CPlaybackEvent event;
        vosk::XmlConvertTo(child, event);
        events.push_back(std::move(event));
    }
}

// Saving and reading both build their text here, so the order and the choice of fields are part of
// the file format. Numbers are joined without separators: action 2 at time 15 adds "215".
std::string CPlaybackPlayer::GetChecksumText() const
{
    std::string text = levelFileName + vosk::GetStringChecksum(levelData, kLevelDataChecksumLength);
    if (levelStats) {
        const CLevelStats& s = *levelStats;
        text += std::to_string(s.time) + std::to_string(s.drawn_objects) + std::to_string(s.drawn_ropes) +
                std::to_string(s.clicked_ball) + std::to_string(s.drawn_pins) + std::to_string(s.erased_objects) +
                std::to_string(s.drawing_under_the_ball);
    }
    for (const CPlaybackEvent& event : events)
        text += std::to_string(event.action) + std::to_string(event.time);
    return text;
}

bool CPlaybackPlayer::SaveSolution(const std::string& path)
{
    // The level text is part of the sealed checksum, so it is read first.
    levelData = ReadSolutionLevelData(levelFileName);
    // Sealed before the conversion below, because Serialize writes the checksum field as it
    // stands.
    checksum = SealSolutionChecksum(GetChecksumText());
    vosk::CXmlNode* root = vosk::XmlConvertFrom(*this, "Playback");
    const bool saved = root && vosk::XmlWriteFile(root, path);
    vosk::CXmlNode::FreeNode(root);
    return saved;
}

}  // namespace pindle
