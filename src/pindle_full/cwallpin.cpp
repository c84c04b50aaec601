/*
 * Keeps a background pin's place both in world units and as a screen pixel, with the picture
 * centred on the pixel. Dragging starts from the pixel and derives the world point, while
 * SetPosition and reading go the other way. The joints are only listed here: clearing the list
 * destroys none of them.
 */
#include "pindle_full/cwallpin.h"

#include "pindle_full/ccamera.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/xmlfinite.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/random/random.h"

namespace pindle {

namespace {

const int kDragDepth = -10;
const char* const kSingleAxisPicture = "data/gfx/single_axis_pin_01.xml";
const char* const kCrossPicture = "data/gfx/cross_pin_01.xml";

std::string PinPicture(int n) { return "data/gfx/pin_0" + std::to_string(n) + ".xml"; }

}  // namespace

CWallPin::CWallPin() : CWallPin(vosk::Random(2, 5)) {}

CWallPin::CWallPin(int graphic)
    : attached(false), position(0.0f, 0.0f), screenPosition(0, 0), singleAxis(false), dragging(false),
      radius(CurrentGameplayOptions().wallPinInGameRadius), savedDepth(-10000), task(nullptr)
{
    LoadPicture(PinPicture(graphic));
}

CWallPin::~CWallPin()
{
    attachments.clear();
    sprite.Release();
}

CWallPin* CWallPin::CWallPinAt(const Vec2i& screenPoint, int graphic)
{
    auto* pin = new CWallPin(graphic);
    // A drag that ends at once sets pixel, world point and picture together and leaves the
    // "normal" animation playing.
    pin->DragTo(screenPoint);
    pin->EndDrag();
    return pin;
}

void CWallPin::LoadPicture(const std::string& file)
{
    sprite.Release();
    if (!file.empty() && !IsSafeDataPath(file)) {
        vosk::CLog::GetSingleton()->Warning() << "CWallPin - refused the picture file name \"" << file << "\""
                                              << std::endl;
        return;
    }
    sprite = vosk::CSpriteFactory::GetSingleton()->LoadSprite(file);
}

void CWallPin::PlacePicture()
{
    if (!sprite.IsNull())
        sprite->SetCenterPosition(screenPosition.x, screenPosition.y);
}

void CWallPin::DragTo(const Vec2i& screenPoint)
{
    // The depth is saved on the first call only. Saving it on every call would store the drag
    // depth -10 from the second call on, and EndDrag would then leave the picture there.
    if (!dragging) {
        dragging = true;
        if (!sprite.IsNull()) {
            sprite->PlayAnimation("on_drag");
            savedDepth = sprite->GetDepth();
            sprite->SetDepth(kDragDepth);
        }
    }
    screenPosition = screenPoint;
    PlacePicture();
    const b2Vec2 world = CCamera::GetSingleton()->PixelsToPhysics(screenPoint);
    position = Vec2f(world.x, world.y);
}

void CWallPin::EndDrag()
{
    if (!dragging)
        return;
    dragging = false;
    if (!sprite.IsNull()) {
        sprite->PlayAnimation("normal");
        sprite->SetDepth(savedDepth);
    }
}

void CWallPin::SetPosition(const Vec2f& worldPoint)
{
    screenPosition = CCamera::GetSingleton()->PhysicsToPixels(worldPoint);
    PlacePicture();
    position = worldPoint;
}

bool CWallPin::HitTest(const Vec2f& worldPoint, float extraRadius) const
{
    const Vec2f d = worldPoint - position;
    const float reach = radius + extraRadius;
    return d.x * d.x + d.y * d.y < reach * reach;
}

void CWallPin::SetSingleAxisGraphic(int flag)
{
    // Any value but 0 marks the pin as single-axis, though only 1 changes its picture: with 2 the
    // flag is set and the old picture stays.
    singleAxis = flag != 0;
    screenPosition = CCamera::GetSingleton()->PhysicsToPixels(position);
    if (flag == 1)
        LoadPicture(kSingleAxisPicture);
    else if (flag == 0)
        sprite.Release();
    if (!sprite.IsNull()) {
        sprite->PlayAnimation("normal");
        PlacePicture();
    }
}

void CWallPin::SetCrossGraphic()
{
    LoadPicture(kCrossPicture);
    // The new picture has not been placed yet; dragging it to the pixel the pin already has
    // centres it and starts "normal". The world position is derived again from that whole-number
    // pixel.
    DragTo(screenPosition);
    EndDrag();
}

void CWallPin::Serialize(vosk::CXmlFileSys& fs)
{
    std::string file = fs.IsWriting() && !sprite.IsNull() ? sprite->GetFileName() : std::string();
    SerializePictureRecord(fs, file, position, radius);
    if (fs.IsWriting())
        return;

    LoadPicture(file);
    attachments.clear();
    // Ends any drag, so the next DragTo saves the depth of the picture just loaded and not that of
    // the old one.
    dragging = false;
    screenPosition = CCamera::GetSingleton()->PhysicsToPixels(position);
    if (!sprite.IsNull()) {
        sprite->PlayAnimation("normal");
        PlacePicture();
    }
}

}  // namespace pindle
