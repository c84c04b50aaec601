/*
 * Builds, loads and plays timed changes of the camera's zoom, angle and offset.
 * CCameraAnimator::Update turns stopwatch time into a capped step and hands it to one animation,
 * which passes it to its front step and so to that step's tracks; a track gets its progress from
 * Advance and writes the interpolated value straight to the CCamera. Ownership follows the same
 * chain, and finished parts are deleted on the way back up. Begin has to run before a step's first
 * Update, because that is where tracks take their start values.
 */
#include "pindle_full/ccameraanimator.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "pindle_full/ccamera.h"
#include "pindle_full/cnumericfilter.h"
#include "pindle_full/gameutils.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

namespace {

typedef vosk::math::CVector2<float> Vec2f;

const float kHalfTurn = 3.1415925f;
const float kWholeTurn = 6.283185f;

// Updates run at most this often; one update advances at most kMaxStep.
const unsigned int kMinInterval = 16;
const unsigned int kMaxStep = 350;

// The whole text as a number (blanks around it allowed); false for anything else.
bool ParseNumber(const std::string& text, double& value)
{
    // Trailing blanks have to go, because strtod skips only leading ones and the end check would
    // then reject the text.
    const std::string trimmed = vosk::TrimString(text);
    if (trimmed.empty())
        return false;
    const char* begin = trimmed.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtod(begin, &end);
    // Demanding that strtod stopped at the terminator rejects "1.5abc"; "inf" and "nan" still
    // pass, so callers test for those themselves.
    return end != begin && *end == '\0';
}

bool IsFiniteFloat(const std::string& text)
{
    double value = 0.0;
    if (!ParseNumber(text, value) || !std::isfinite(value))
        return false;
    // The targets are floats: 1e39 is a finite double but beyond the largest float.
    return std::fabs(value) <= 3.4028234663852886e38;
}

// The attribute's text when it exists.
bool AttributeText(const vosk::CXmlNode* node, const std::string& name, std::string& text)
{
    // When the attribute is absent, text keeps what it held, so a caller's initial value survives.
    const int index = node->FindAttribute(name);
    if (index < 0)
        return false;
    text = node->GetAttributeText(index);
    return true;
}

vosk::CXmlNode* ChildNamed(const vosk::CXmlNode* node, const std::string& name)
{
    for (int i = 0; i < node->GetChildCount(); ++i) {
        vosk::CXmlNode* child = node->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() == name)
            return child;
    }
    return nullptr;
}

// Why a "Translate" of a known type cannot be played; "" when it can.
std::string RefusalOf(const vosk::CXmlNode* node, int type)
{
    std::string text;
    double number = 0.0;
    // The negated comparison also catches NaN, for which >= is false. Text that is no number at
    // all, such as "abc", is not refused here; Serialize then leaves the length as it was.
    if (AttributeText(node, "length", text) && ParseNumber(text, number) && !(number >= 0.0))
        return "length \"" + text + "\" is negative or not a number";
    const vosk::CXmlNode* target = ChildNamed(node, "Target");
    if (!target)
        return std::string();
    if (type == ICameraAnimationUpdator::kOffset) {
        // An axis is checked only if present, so a target may name just one of them.
        for (const char* axis : {"x", "y"}) {
            if (AttributeText(target, axis, text) && !IsFiniteFloat(text))
                return std::string("target ") + axis + " \"" + text + "\" is not a finite number";
        }
    } else if (!vosk::TrimString(target->GetContent()).empty() && !IsFiniteFloat(target->GetContent())) {
        return "target \"" + target->GetContent() + "\" is not a finite number";
    }
    return std::string();
}

// "1", "true" and "0", "false" in any case; anything else keeps the flag.
void ReadFlag(const vosk::CXmlNode* node, const std::string& name, bool& flag)
{
    std::string text;
    if (!AttributeText(node, name, text))
        return;
    text = vosk::StringToLower(vosk::TrimString(text));
    if (text == "1" || text == "true")
        flag = true;
    else if (text == "0" || text == "false")
        flag = false;
}

}  // namespace

// Camera target ---------------------------------------------------------------------------

void CCameraTarget::Serialize(vosk::CXmlFileSys& fs)
{
    // The quoted names are the file format; after a change to one, values stored under the old
    // name are no longer found.
    VOSK_XML_ATTRIBUTE(fs, "angle_filter", angle_filter);
    VOSK_XML_ATTRIBUTE(fs, "scale_filter", scale_filter);
    VOSK_XML_ATTRIBUTE(fs, "offset_filter", offset_filter);
    VOSK_XML_ELEMENT(fs, "Angle", Angle);
    VOSK_XML_ELEMENT(fs, "Scale", Scale);
    VOSK_XML_ELEMENT(fs, "Offset", Offset);
}

// Tracks ----------------------------------------------------------------------------------

std::string GetCameraTrackTypeName(int type)
{
    // The names for scale, angle and offset must match those in CreateCameraTrackByName, which
    // reads back what is written here.
    switch (type) {
    case ICameraAnimationUpdator::kNone:
        return "none";
    case ICameraAnimationUpdator::kScale:
        return "scale";
    case ICameraAnimationUpdator::kAngle:
        return "angle";
    case ICameraAnimationUpdator::kOffset:
        return "offset";
    default:
        return std::string();
    }
}

void CCameraAnimationBasics::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    // The filter is not written, so an eased track that is saved and loaded again comes back
    // linear.
    if (fs.IsWriting()) {
        std::string type = GetCameraTrackTypeName(GetType());
        VOSK_XML_ATTRIBUTE(fs, "type", type);
        VOSK_XML_ATTRIBUTE(fs, "length", length);
        VOSK_XML_ATTRIBUTE(fs, "allow_extras", allowExtras);
        return;
    }
    std::string text;
    double number = 0.0;
    // Capped before the cast, since converting a double beyond the unsigned range is undefined;
    // "inf" ends at the cap too. Fractions are dropped: "16.9" gives 16.
    if (AttributeText(fs.current, "length", text) && ParseNumber(text, number) && number >= 0.0)
        length = number >= 4294967295.0 ? 4294967295u : static_cast<unsigned int>(number);
    ReadFlag(fs.current, "allow_extras", allowExtras);
    // Reading also rewinds the track, so it plays from the beginning whatever state it was in.
    elapsed = 0;
    finished = false;
    filter = nullptr;
}

float CCameraAnimationBasics::Advance(unsigned int step)
{
    // Held at the maximum instead of wrapping, which would send a long track back to its
    // beginning.
    elapsed = (elapsed > 4294967295u - step) ? 4294967295u : elapsed + step;
    float progress = 1.0f;
    // The zero test comes first to keep the division from running with length 0. With length 1000,
    // an elapsed time of 350 gives progress 0.35.
    if (length == 0 || static_cast<float>(elapsed) / static_cast<float>(length) >= 1.0f) {
        finished = true;
    } else {
        progress = static_cast<float>(elapsed) / static_cast<float>(length);
    }
    // The filter also gets the final 1.0, so the value a track ends on is the filter's result for
    // 1, not necessarily the target.
    if (filter)
        progress = filter->GetValue(progress, false);
    if (!allowExtras) {
        if (progress < 0.0f)
            progress = 0.0f;
        else if (progress > 1.0f)
            progress = 1.0f;
    }
    return progress;
}

void CCameraAnimScale::Update(unsigned int step, CCamera* camera)
{
    const float p = Advance(step);
    // From 1 to 2 at p = 0.25 the zoom is 1.25; a p above 1 carries it past the target.
    camera->SetZoom(start + (target - start) * p);
}

// Starting from the camera's present zoom lets a new animation take over in mid-movement without a
// jump.
void CCameraAnimScale::Begin(CCamera* camera) { start = camera->GetZoom(); }

void CCameraAnimScale::Serialize(vosk::CXmlFileSys& fs)
{
    CCameraAnimationBasics::Serialize(fs);
    VOSK_XML_ELEMENT(fs, "Target", target);
}

void CCameraAnimAngle::Update(unsigned int step, CCamera* camera)
{
    const float p = Advance(step);
    camera->SetAngle(start + (target - start) * p);
}

void CCameraAnimAngle::Begin(CCamera* camera)
{
    start = camera->GetAngle();
    // From 0 to 4.7 the start becomes 6.283, so the angle runs about 1.58 backwards instead of 4.7
    // forwards; a whole turn looks the same on screen. Only one turn is ever added or removed, so
    // a target several turns away still takes a long way round.
    if (std::fabs(target - start) > kHalfTurn)
        start = target > start ? start + kWholeTurn : start - kWholeTurn;
}

void CCameraAnimAngle::Serialize(vosk::CXmlFileSys& fs)
{
    CCameraAnimationBasics::Serialize(fs);
    VOSK_XML_ELEMENT(fs, "Target", target);
}

void CCameraAnimOffset::Update(unsigned int step, CCamera* camera)
{
    const float p = Advance(step);
    // Both axes share one progress, so the offset moves along a straight line.
    camera->SetOffset(Vec2f(start.x + (target.x - start.x) * p, start.y + (target.y - start.y) * p));
}

void CCameraAnimOffset::Begin(CCamera* camera) { start = camera->GetOffset(); }

void CCameraAnimOffset::Serialize(vosk::CXmlFileSys& fs)
{
    CCameraAnimationBasics::Serialize(fs);
    VOSK_XML_ELEMENT(fs, "Target", target);
}

ICameraAnimationUpdator* CreateCameraTrackByName(const std::string& typeName)
{
    // Names are matched exactly, case included, unlike the values of the flags.
    if (typeName == "scale")
        return new CCameraAnimScale;
    if (typeName == "angle")
        return new CCameraAnimAngle;
    if (typeName == "offset")
        return new CCameraAnimOffset;
    return nullptr;
}

ICameraAnimationUpdator* CreateCameraTrack(int type, const Vec2f& value, unsigned int length, int filterId)
{
    CCameraAnimationBasics* track = nullptr;
    switch (type) {
    case ICameraAnimationUpdator::kScale: {
        auto* scale = new CCameraAnimScale;
        scale->target = value.x;
        track = scale;
        break;
    }
    case ICameraAnimationUpdator::kAngle: {
        auto* angle = new CCameraAnimAngle;
        angle->target = value.x;
        track = angle;
        break;
    }
    case ICameraAnimationUpdator::kOffset: {
        auto* offset = new CCameraAnimOffset;
        offset->target = value;
        track = offset;
        break;
    }
    default:
        // Callers may pass this null straight to AddTrack, which ignores it.
        return nullptr;
    }
    track->length = length;
    track->filter = GetNumericFilter(filterId);
    // Lets a filter that overshoots carry the value beyond the target.
    track->allowExtras = true;
    return track;
}

// Steps and animations ----------------------------------------------------------------------

CCameraAnimationStep::~CCameraAnimationStep()
{
    for (ICameraAnimationUpdator* track : tracks)
        delete track;
}

void CCameraAnimationStep::AddTrack(ICameraAnimationUpdator* track)
{
    if (track)
        tracks.push_back(track);
}

void CCameraAnimationStep::Begin(CCamera* camera)
{
    for (ICameraAnimationUpdator* track : tracks)
        track->Begin(camera);
}

void CCameraAnimationStep::Update(unsigned int step, CCamera* camera)
{
    std::size_t i = 0;
    while (i < tracks.size()) {
        tracks[i]->Update(step, camera);
        // The track has already applied its last value by now, so deleting it leaves the camera at
        // the end position.
        if (tracks[i]->IsFinished()) {
            delete tracks[i];
            // The index stays put because the track moved here has not been updated yet: when A of
            // A, B, C finishes, C takes its place and runs next, then B. If the finished track is
            // itself the last, the self-assignment is harmless and pop_back drops it.
            tracks[i] = tracks.back();
            tracks.pop_back();
        } else {
            ++i;
        }
    }
}

void CCameraAnimationStep::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsWriting()) {
        for (ICameraAnimationUpdator* track : tracks)
            fs.WriteValue(*track, "Translate");
        return;
    }
    for (int i = 0; i < fs.current->GetChildCount(); ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() != "Translate")
            continue;
        std::string typeName;
        // Without a type attribute the name stays empty, and the child is skipped as an unknown
        // type.
        AttributeText(child, "type", typeName);
        ICameraAnimationUpdator* track = CreateCameraTrackByName(typeName);
        if (!track) {
            vosk::CLog::GetSingleton()->Debug()
                << "CCameraAnimation - skipping a track of unknown type \"" << typeName << "\"" << std::endl;
            continue;
        }
        // The raw text is examined before conversion, so a refused value never gets into a track.
        // The type decides whether the target is read as x and y or as plain text.
        const std::string refusal = RefusalOf(child, track->GetType());
        if (!refusal.empty()) {
            vosk::CLog::GetSingleton()->Warning()
                << "CCameraAnimation - skipping a " << typeName << " track: " << refusal << std::endl;
            // Not yet in the list, so the step's destructor would not free it.
            delete track;
            continue;
        }
        vosk::XmlConvertTo(child, *track);
        tracks.push_back(track);
    }
}

CCameraAnimation::~CCameraAnimation()
{
    for (CCameraAnimationStep* step : steps)
        delete step;
}

void CCameraAnimation::AddStep(CCameraAnimationStep* step)
{
    if (step)
        steps.push_back(step);
}

void CCameraAnimation::Update(unsigned int step, CCamera* camera)
{
    if (steps.empty())
        return;
    CCameraAnimationStep* first = steps.front();
    // Begin waits until the step is actually due: its start values are whatever the previous step
    // left in the camera.
    if (needsBegin) {
        first->Begin(camera);
        needsBegin = false;
    }
    first->Update(step, camera);
    // Time left over in this update is not passed on, and a step without tracks still uses up one
    // update before it is dropped.
    if (first->IsEmpty()) {
        delete first;
        steps.pop_front();
        needsBegin = true;
    }
}

void CCameraAnimation::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsWriting()) {
        for (CCameraAnimationStep* step : steps)
            fs.WriteValue(*step, "Animation");
        return;
    }
    for (int i = 0; i < fs.current->GetChildCount(); ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() != "Animation")
            continue;
        auto* step = new CCameraAnimationStep;
        vosk::XmlConvertTo(child, *step);
        // Added even if all its tracks were skipped; such a step just passes in one update.
        steps.push_back(step);
    }
}

// Animator --------------------------------------------------------------------------------

namespace {

CCameraAnimator* sharedAnimator = nullptr;

}  // namespace

CCameraAnimator::CCameraAnimator() : stopwatch(vosk::CGlobalAppTimer::GetSingleton()) {}

CCameraAnimator::~CCameraAnimator()
{
    // Clear fetches the CCamera singleton, so the camera must still be usable when an animator is
    // destroyed.
    Clear();
    // An animator constructed directly must not clear the pointer to the shared one.
    if (sharedAnimator == this)
        sharedAnimator = nullptr;
}

CCameraAnimator* CCameraAnimator::GetSingleton()
{
    if (!sharedAnimator)
        sharedAnimator = new CCameraAnimator;
    return sharedAnimator;
}

void CCameraAnimator::DeleteSingleton()
{
    delete sharedAnimator;
    sharedAnimator = nullptr;
}

void CCameraAnimator::Update()
{
    const unsigned int now = stopwatch.GetTime();
    // Unsigned subtraction stays right when the clock wraps: 5 - 4294967290 gives 11.
    unsigned int step = now - lastUpdate;
    // lastUpdate is left alone here, so short intervals add up until one exceeds 16 ms.
    if (step <= kMinInterval)
        return;
    // Moved on even when nothing is playing, so idle time is not charged to an animation that
    // starts later.
    lastUpdate = stopwatch.GetTime();
    // After a stall of 2000 ms the animation advances 350 ms and the rest is dropped, which keeps
    // a movement from being skipped over.
    if (step > kMaxStep)
        step = kMaxStep;

    // A reference, so that the reset below empties the slot actually played. The main animation
    // stands still under an override and then goes on from its own elapsed time and start values,
    // not from where the override left the camera.
    std::unique_ptr<CCameraAnimation>& playing = overrideAnimation ? overrideAnimation : animation;
    if (!playing)
        return;
    playing->Update(step, CCamera::GetSingleton());
    if (playing->IsEmpty())
        playing.reset();
}

void CCameraAnimator::Clear()
{
    animation.reset();
    overrideAnimation.reset();
    CCamera* camera = CCamera::GetSingleton();
    // The view is reset at once, without easing, whether or not anything was playing.
    camera->SetAngle(0.0f);
    camera->SetZoom(1.0f);
    camera->SetOffset(Vec2f(512.0f, 384.0f));
}

void CCameraAnimator::AnimateTo(const CCameraTarget& target, unsigned int duration)
{
    auto* step = new CCameraAnimationStep;
    // Scale and angle travel in x; CreateCameraTrack ignores y for these types.
    step->AddTrack(CreateCameraTrack(ICameraAnimationUpdator::kScale, Vec2f(target.Scale, 0.0f), duration,
                                     target.scale_filter));
    step->AddTrack(CreateCameraTrack(ICameraAnimationUpdator::kAngle, Vec2f(target.Angle, 0.0f), duration,
                                     target.angle_filter));
    step->AddTrack(
        CreateCameraTrack(ICameraAnimationUpdator::kOffset, target.Offset, duration, target.offset_filter));
    // Discards a running main animation but not an override. The new tracks take their start
    // values at their first update, so they continue from the view at that moment.
    animation.reset(new CCameraAnimation);
    animation->AddStep(step);
}

void CCameraAnimator::LoadAnimation(const std::string& fileName)
{
    // Replaced before the checks, so after a failed load the old animation does not play on. An
    // empty one stays until an Update plays and removes it; IsFinished is false until then.
    animation.reset(new CCameraAnimation);
    if (!IsSafeDataPath(fileName)) {
        vosk::CLog::GetSingleton()->Warning()
            << "CCameraAnimator::LoadAnimation() - refused the file name \"" << fileName << "\"" << std::endl;
        return;
    }
    vosk::CXmlNode* root = vosk::XmlReadFile(fileName);
    if (!root) {
        vosk::CLog::GetSingleton()->Warning()
            << "CCameraAnimator::LoadAnimation() - couldn't read " << fileName << std::endl;
        return;
    }
    vosk::XmlConvertTo(root, *animation);
    // The tree is no longer needed once the animation is filled, and this function has to free it.
    vosk::CXmlNode::FreeNode(root);
}

// The previous override is deleted, so the argument must not be the pointer already held.
void CCameraAnimator::SetOverrideAnimation(CCameraAnimation* replacement) { overrideAnimation.reset(replacement); }

bool CCameraAnimator::IsFinished() const { return !animation && !overrideAnimation; }

// Playback is held through the clock alone; the animations keep no paused state of their own.
void CCameraAnimator::Pause() { stopwatch.Pause(); }

void CCameraAnimator::Resume() { stopwatch.Resume(); }

}  // namespace pindle
