/*
 * Plays a list of pictures as a pop-up, one after another, and runs a console line after the last.
 * The constructor fills the list and the closing line from an XML file through Load and Serialize;
 * a load that fails leaves both empty. Each Update then works on the front slide only: it drops
 * the slide once its time is over, restarts the shared timer, and loads the picture of the slide
 * now in front. The show is done when the list is empty.
 */
#include "pindle_full/ui/cslideshow.h"

#include <sys/stat.h>

#include <limits>
#include <new>

#include "pindle_full/gameutils.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

namespace {

const char* const kSampleFile = "temp/slideshow.xml";

// Creators() builds its map on first use, so this row can be added whatever the order in which
// static objects are constructed.
CPopUpRegistration registerSlideShow(5, &MakeSlideShow);

// Decimal digits only; a value beyond 32 bits stands at the largest one. False for anything
// else, which leaves the slide's time as it was.
bool ReadWaitTime(const std::string& text, std::uint32_t& value)
{
    if (text.empty())
        return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + unsigned(c - '0');
        // Clamping at every digit keeps the 64-bit product from overflowing on long texts:
        // 4294967296 becomes 4294967295, and further digits leave it there.
        if (v > std::numeric_limits<std::uint32_t>::max())
            v = std::numeric_limits<std::uint32_t>::max();
    }
    value = std::uint32_t(v);
    return true;
}

void Warn(const std::string& text)
{
    vosk::CLog::GetSingleton()->Warning() << "CSlideShow - " << text << std::endl;
}

bool FolderExists(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

CSlideShow::CSlideShow(const std::string& fileName)
    : IPopUpWindow(Position(0, 0), Position(0, 0)), done(false), slideTimer(vosk::CGlobalAppTimer::GetSingleton())
{
    // This default slide gives the sample file one Slide node to show; reading clears it again.
    if (auto* placeholder = new (std::nothrow) CSlide)
        slides.emplace_back(placeholder);
    if (FolderExists("temp"))
        vosk::SaveXmlFile(*this, kSampleFile, "SlideShow");
    // Load can fail before or after Serialize has filled the fields, so both are emptied here.
    // Update then finishes at once without running a closing line.
    if (!Load(fileName)) {
        slides.clear();
        commandAtEnd.clear();
    }
}

CSlideShow::~CSlideShow() = default;

bool CSlideShow::Load(const std::string& fileName)
{
    if (!IsSafeDataPath(fileName)) {
        Warn("refused the show file " + LoggableName(fileName));
        return false;
    }
    vosk::CXmlNode* root = vosk::XmlReadFile(fileName);
    if (!root) {
        Warn("cannot read the show file " + LoggableName(fileName));
        return false;
    }
    vosk::CXmlFileSys fs(root, vosk::CXmlFileSys::MODE_READ, true);
    Serialize(fs);
    vosk::CXmlNode::FreeNode(root);
    // One refused path rejects the whole show, not just that slide.
    for (const auto& slide : slides) {
        if (!IsSafeDataPath(slide->filename)) {
            Warn("refused the slide " + LoggableName(slide->filename) + " of " + LoggableName(fileName));
            return false;
        }
    }
    return true;
}

void CSlideShow::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ELEMENT(fs, "CommandAtEnd", commandAtEnd);
    if (fs.IsWriting()) {
        for (const auto& slide : slides) {
            if (!fs.BeginNode("Slide"))
                continue;
            VOSK_XML_ATTRIBUTE(fs, "filename", slide->filename);
            std::string waitTime = std::to_string(slide->wait_time);
            VOSK_XML_ATTRIBUTE(fs, "wait_time", waitTime);
            fs.EndNode("Slide");
        }
        return;
    }
    slides.clear();
    if (!fs.current)
        return;
    // Slide nodes repeat under one name, so the children are walked by index and others, such as
    // CommandAtEnd, are skipped.
    for (int i = 0; i < fs.current->GetChildCount(); ++i) {
        const vosk::CXmlNode* node = fs.current->GetChild(unsigned(i));
        if (!node || node->GetName() != "Slide")
            continue;
        auto* slide = new (std::nothrow) CSlide;
        if (!slide)
            return;
        slides.emplace_back(slide);
        const int nameIndex = node->FindAttribute("filename");
        if (nameIndex >= 0)
            slide->filename = node->GetAttributeText(nameIndex);
        const int timeIndex = node->FindAttribute("wait_time");
        if (timeIndex >= 0 && !ReadWaitTime(node->GetAttributeText(timeIndex), slide->wait_time))
            Warn("a wait_time that is not a number of milliseconds: " +
                 LoggableName(node->GetAttributeText(timeIndex)));
    }
}

void CSlideShow::Update()
{
    if (done)
        return;
    if (slides.empty()) {
        done = true;
        return;
    }
    // The comparison is strict: a wait_time of 3000 ends at a reading of 3001. At most one slide
    // is dropped per Update, and its successor's time counts from the reset.
    if (slides.front()->wait_time < slideTimer.GetTime()) {
        slides.erase(slides.begin());
        slideTimer.Reset();
        if (slides.empty()) {
            done = true;
            // The line may delete this show: nothing of it is touched afterwards.
            const std::string line = commandAtEnd;
            if (!line.empty())
                ExecuteConsoleLine(line);
            return;
        }
    }
    ShowFirstSlide();
}

void CSlideShow::ShowFirstSlide()
{
    // Needs a non-empty list, which Update ensures. A sprite that is still null is requested again
    // on the next Update.
    CSlide& slide = *slides.front();
    if (!slide.sprite.IsNull())
        return;
    slide.sprite = vosk::CSmartPtr<vosk::CSprite>(vosk::CSpriteFactory::GetSingleton()->LoadSprite(slide.filename));
    if (!slide.sprite.IsNull())
        slide.sprite->SetUseCamera(false);
}

// Arguments after the first are ignored. A failed allocation gives null, which OpenPopUp treats as
// nothing opened.
IPopUpWindow* MakeSlideShow(const std::vector<std::string>& args)
{
    return new (std::nothrow) CSlideShow(args.empty() ? std::string() : args[0]);
}

}  // namespace pindle
