/*
 * Plays lists of frames on a sprite and reads and writes them as XML. The manager asks a sprite
 * when it is next due, brings its clock forward with UpdateClock and then calls Update, which lets
 * the current animation apply one frame and stores the index it answers. Start and Stop keep the
 * manager's list in step with the playing flag. A sprite deletes its animations, an animation its
 * frames, and a frame the frame it wraps. On reading, frames are made by type name through the
 * frame factory, so both frame classes must be registered before a file is read.
 */
#include "vosk/gfx/animatedsprite.h"

#include <cmath>

#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_serialize.h"

namespace vosk {

namespace {

CSpriteMakerRegistration<CAnimatedSprite> registerAnimatedSprite(kSpriteAnimated);
const bool registeredRect = CFrameFactory::GetSingleton()->Register<CFrameRect>(IFrame::frame_rect);
const bool registeredSound = CFrameFactory::GetSingleton()->Register<CFrameSound>(IFrame::frame_sound);

// Wrapped frames read inside each other; a file can nest them without end.
constexpr int kMaxWrapDepth = 16;
// Wrapped reads in progress, shared by the nested CFrameRect::Serialize calls; it is back at 0
// once the outermost frame is read.
int wrapDepth = 0;

// A frame of the element's "type", read from the element; none without "type".
IFrame* ReadFrame(CXmlNode* element)
{
    if (!element || element->FindAttribute("type") < 0)
        return nullptr;
    std::string typeName;
    element->ReadAttribute("type", typeName);
    // Create may answer null, so the callers test the result as well; a frame that is returned
    // belongs to the caller.
    IFrame* frame = CFrameFactory::GetSingleton()->Create(IFrame::GetTypeOfName(typeName));
    if (frame)
        XmlConvertTo<IFrame>(element, *frame);
    return frame;
}

void WriteTypeName(CXmlFileSys& fs, int type)
{
    std::string name = IFrame::GetTypeName(type);
    VOSK_XML_ATTRIBUTE(fs, "type", name);
}

// The clock's step for `elapsed` ms of manager time at the multiplier.
uint32_t ScaledStep(uint32_t elapsed, float multiplier)
{
    // A negated test, so that a NaN multiplier gives 0 too.
    if (!(multiplier > 0))
        return 0;
    const double step = double(elapsed) * double(multiplier);
    // 40 ms at 1.5 give 60; fractions are cut off. The cap keeps the conversion inside uint32_t
    // and the step below half its range.
    return step >= 2147483647.0 ? 0x7fffffffu : uint32_t(step);
}

}  // namespace

// Frames

std::string IFrame::GetTypeName(int type)
{
    switch (type) {
    case frame_rect:
        return "frame_rect";
    case frame_sound:
        return "frame_sound";
    default:
        return "";
    }
}

IFrame::frame_type IFrame::GetTypeOfName(const std::string& name)
{
    return name == "frame_sound" ? frame_sound : frame_rect;
}

CFrameRect::CFrameRect(IFrame* wrapped) : wrapped(wrapped) {}

CFrameRect::CFrameRect(IFrame* wrapped, uint32_t length, const CRect<int>& rect)
    : rect(rect), frameLength(length), wrapped(wrapped)
{
}

CFrameRect::CFrameRect(uint32_t length, const CRect<int>& rect) : rect(rect), frameLength(length) {}

CFrameRect::~CFrameRect() { delete wrapped; }

bool CFrameRect::Update(CSprite* sprite, uint32_t elapsed)
{
    // The outer rectangle is set before the wrapped frame runs, so a wrapped rectangle replaces
    // it, while a wrapped sound leaves it on the sprite.
    if (sprite)
        sprite->SetClipRect(rect);
    // With a wrapped frame, this frame's own length no longer counts: being done, the delay and
    // the length come from the inner frame.
    if (wrapped)
        return wrapped->Update(sprite, elapsed);
    return elapsed >= frameLength;
}

uint32_t CFrameRect::GetUpdateDelay() const { return wrapped ? wrapped->GetUpdateDelay() : GetLength(); }

uint32_t CFrameRect::GetLength() const { return wrapped ? wrapped->GetLength() : frameLength; }

void CFrameRect::Serialize(CXmlFileSys& fs)
{
    if (fs.IsWriting()) {
        WriteTypeName(fs, GetType());
        VOSK_XML_ELEMENT(fs, "Rect", rect);
        VOSK_XML_ELEMENT(fs, "FrameLength", frameLength);
        if (wrapped && fs.current)
            fs.current->AddChild(XmlConvertFrom<IFrame>(*wrapped, "Wrapped"));
        return;
    }
    VOSK_XML_ELEMENT(fs, "Rect", rect);
    VOSK_XML_ELEMENT(fs, "FrameLength", frameLength);
    if (!fs.HasChild("Wrapped"))
        return;
    // The outermost frame sees depth 0. The sixteenth frame wrapped inside it sees 16; it is kept
    // itself and loses only what it wraps.
    if (wrapDepth >= kMaxWrapDepth) {
        CLog::GetSingleton()->Warning() << "[WARNING] CFrameRect: wrapped frames nested more than " << kMaxWrapDepth
                                        << " deep; the deeper ones are left out" << std::endl;
        return;
    }
    ++wrapDepth;
    IFrame* frame = ReadFrame(fs.FindChild("Wrapped"));
    --wrapDepth;
    if (!frame)
        return;
    // The old wrapped frame goes only after a new one has been read, so a failed read keeps it and
    // a repeated read does not leak.
    delete wrapped;
    wrapped = frame;
}

CFrameSound::CFrameSound(IFrame* wrapped) : wrapped(wrapped) {}

CFrameSound::~CFrameSound() { delete wrapped; }

// Answers true on each path, even when nothing is played, so an unusable name cannot hold the
// animation on this frame. The wrapped frame is not updated.
bool CFrameSound::Update(CSprite*, uint32_t)
{
    if (soundFile.empty())
        return true;
    // The name is one quoted argument, so it can never run a command of its own.
    const std::string argument = QuoteConsoleArgument(soundFile);
    if (argument.empty())
        return true;
    CApplicationFactory::GetSingleton()->GetConsole()->Execute("Audio::PlayEffect( " + argument + " );");
    return true;
}

uint32_t CFrameSound::GetUpdateDelay() const { return wrapped ? wrapped->GetUpdateDelay() : GetLength(); }

uint32_t CFrameSound::GetLength() const { return wrapped ? wrapped->GetLength() : 0; }

void CFrameSound::Serialize(CXmlFileSys& fs)
{
    if (fs.IsWriting())
        WriteTypeName(fs, GetType());
    VOSK_XML_ATTRIBUTE(fs, "sound_file", soundFile);
}

// Animations

CAnimatedSprite::CAnimation::~CAnimation()
{
    for (IFrame* frame : frames)
        delete frame;
}

void CAnimatedSprite::CAnimation::AddFrame(IFrame* frame)
{
    if (frame)
        frames.push_back(frame);
}

// Applies the frame and usually moves on in the same visit. With looping frames A (100 ms) and B
// (200 ms), a first visit at 1000 applies A and points at B, so the next is due at 1200; that one
// applies B, points at A again and makes 1300 the next.
uint32_t CAnimatedSprite::CAnimation::Update(CSprite* sprite, uint32_t at, uint32_t time)
{
    if (frames.empty())
        return at;
    // An index past the end starts over.
    if (at >= frames.size())
        at = 0;
    // The caller's index wins: after PlayAnimation or Rewind the sprite passes 0 while index may
    // still stand on a later frame. The frame's time then counts from now.
    if (at != index) {
        frameStart = time;
        index = at;
    }

    // Apply the frame; stay on it while it runs.
    const IFrame* frame = frames[index];
    const bool done = frames[index]->Update(sprite, time - lastUpdate);
    // Both conditions must hold to stay: a frame is left when it reports done or when its length
    // has run since frameStart. The unsigned subtraction stays right when the clock wraps.
    if (!done && uint32_t(time - frameStart) < frame->GetLength()) {
        lastUpdate = time;
        return index;
    }

    // Move on: to the next frame, to the first again, or stay on the last one and stop.
    frameStart = lastUpdate = time;
    if (size_t(index) + 1 < frames.size())
        return ++index;
    if (loop) {
        index = 0;
        return 0;
    }
    // Stop takes the sprite out of the manager, which also ends the manager's running pass over
    // the sprites. index stays on the last frame.
    if (sprite && sprite->GetType() == 4)
        if (auto* animated = dynamic_cast<CAnimatedSprite*>(sprite))
            animated->Stop();
    return index;
}

void CAnimatedSprite::CAnimation::Serialize(CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "name", name);
    VOSK_XML_ATTRIBUTE(fs, "loop", loop);
    if (!fs.current)
        return;
    if (fs.IsWriting()) {
        for (IFrame* frame : frames)
            fs.current->AddChild(XmlConvertFrom<IFrame>(*frame, "Frame"));
        return;
    }
    const int count = fs.current->GetChildCount();
    for (int i = 0; i < count; ++i) {
        CXmlNode* child = fs.current->GetChild(unsigned(i));
        if (child->GetName() == "Frame")
            AddFrame(ReadFrame(child));
    }
}

// The sprite

CAnimatedSprite::CAnimatedSprite(IPixel* image) : CSprite(image) {}

CAnimatedSprite::~CAnimatedSprite()
{
    // The manager holds plain pointers and reads the animations to plan visits, so the sprite has
    // to leave it before they are deleted.
    if (CAnimationUpdator* manager = CAnimationUpdator::GetExisting())
        manager->RemoveAnimatedSprite(this);
    for (CAnimation* animation : animations)
        delete animation;
    animations.clear();
    current = nullptr;
}

void CAnimatedSprite::Resize(int w, int h) { CSprite::Resize(w, h); }

void CAnimatedSprite::SetAngle(float degrees) { CSprite::SetAngle(degrees); }

void CAnimatedSprite::PlayAnimation(const std::string& name)
{
    // A stopped sprite restarts even under the same name, because a finished animation rests on
    // its last frame.
    if (!current || current->GetName() != name || !playing) {
        for (CAnimation* animation : animations)
            if (animation->GetName() == name) {
                current = animation;
                break;
            }
        currentFrame = 0;
        // Clock 0 makes the next UpdateClock adopt the manager's time. The reset comes before
        // Start, where the manager asks for the due time to place the sprite.
        clock = 0;
    }
    Start();
}

void CAnimatedSprite::Update()
{
    if (Playable() && playing)
        currentFrame = current->Update(this, currentFrame, clock);
}

void CAnimatedSprite::Start()
{
    playing = true;
    // Calling Start while already playing is harmless to the list: the manager takes the sprite
    // out before inserting it, so it is listed once.
    if (CAnimationUpdator* manager = CAnimationUpdator::GetSingleton())
        manager->AddAnimatedSprite(this);
}

void CAnimatedSprite::Stop()
{
    playing = false;
    if (CAnimationUpdator* manager = CAnimationUpdator::GetExisting())
        manager->RemoveAnimatedSprite(this);
}

void CAnimatedSprite::Rewind()
{
    Stop();
    // No frame is applied here, so the sprite keeps showing its last rectangle until it plays
    // again.
    currentFrame = 0;
    clock = 0;
}

void CAnimatedSprite::AddAnimation(CAnimation* animation)
{
    if (!animation)
        return;
    animations.push_back(animation);
    if (!current)
        current = animation;
}

const CAnimatedSprite::CAnimation* CAnimatedSprite::Playable() const
{
    return current && !current->GetFrames().empty() ? current : nullptr;
}

uint32_t CAnimatedSprite::GetNextUpdateTime() const
{
    uint32_t due = lastClock + minimumUpdateTime;
    if (const CAnimation* animation = Playable())
        due = animation->GetLastUpdate() + animation->GetFrames()[animation->GetIndex()]->GetUpdateDelay();
    if (timeMultiplier == 1.0f || clock == 0)
        return due;

    // A scaled clock: the manager's time at which the clock reaches `due`.
    const uint32_t ahead = due - clock;
    // The difference is unsigned, so a due time behind the clock shows up as a huge number: due
    // 4900 at clock 5000 gives 4294967196.
    if (ahead >= 0x80000000u)
        return lastManagerTime;  // already passed
    if (!(timeMultiplier > 0))
        return lastManagerTime + minimumUpdateTime;  // the clock stands still
    // Rounded up so that the visit does not come early: 100 ms ahead at multiplier 3 waits 34 ms,
    // in which the clock moves 102; 33 ms would move it only 99.
    const double wait = std::ceil(double(ahead) / double(timeMultiplier));
    return lastManagerTime + (wait >= 2147483647.0 ? 0x7fffffffu : uint32_t(wait));
}

void CAnimatedSprite::UpdateClock(uint32_t now)
{
    if (clock == 0) {
        clock = lastClock = lastManagerTime = now;
        return;
    }
    // clock and lastClock are equal here, so at multiplier 1 the clock simply becomes `now`.
    if (timeMultiplier == 1.0f)
        clock += now - lastClock;
    else
        clock += ScaledStep(now - lastManagerTime, timeMultiplier);
    lastClock = clock;
    lastManagerTime = now;
}

void CAnimatedSprite::Serialize(CXmlFileSys& fs)
{
    CSprite::Serialize(fs);
    if (fs.IsWriting()) {
        std::string currentName = current ? current->GetName() : std::string();
        VOSK_XML_ELEMENT(fs, "CurrentAnimation", currentName);
        VOSK_XML_ELEMENT(fs, "CurrentFrame", currentFrame);
        VOSK_XML_ELEMENT(fs, "MiniumUpdateTime", minimumUpdateTime);
        VOSK_XML_ELEMENT(fs, "Play", playing);
        VOSK_XML_ELEMENT(fs, "TimeMultiply", timeMultiplier);
        if (fs.current)
            for (CAnimation* animation : animations)
                fs.current->AddChild(XmlConvertFrom<CAnimation>(*animation, "Animation"));
        return;
    }

    std::string currentName;
    VOSK_XML_ELEMENT(fs, "CurrentAnimation", currentName);
    VOSK_XML_ELEMENT(fs, "CurrentFrame", currentFrame);
    VOSK_XML_ELEMENT(fs, "MiniumUpdateTime", minimumUpdateTime);
    VOSK_XML_ELEMENT(fs, "Play", playing);
    VOSK_XML_ELEMENT(fs, "TimeMultiply", timeMultiplier);
    if (fs.current) {
        const int count = fs.current->GetChildCount();
        for (int i = 0; i < count; ++i) {
            CXmlNode* child = fs.current->GetChild(unsigned(i));
            if (child->GetName() != "Animation")
                continue;
            auto* animation = new CAnimation;
            XmlConvertTo<CAnimation>(child, *animation);
            animations.push_back(animation);
        }
    }
    // The animations were pushed without AddAnimation and current is cleared, so PlayAnimation
    // takes its restart branch. It must follow the loop above, or the name would find nothing.
    current = nullptr;
    if (!currentName.empty())
        PlayAnimation(currentName);
}

}  // namespace vosk
