/*
 * Loads, places and picks up a single star, reporting the pickup through one pointer shared by all
 * stars. Reading fills in the position before the picture is loaded, because placing the picture
 * converts that position through the camera. The collected flag limits the report to one per star
 * until another read clears it.
 */
#include "pindle_full/collectable.h"

#include "pindle_full/ccamera.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/xmlfinite.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace pindle {

namespace {

// Not owned: whoever sets a listener must clear it before that object dies, or Collect would call
// through a dangling pointer.
ICollectableListener* currentListener = nullptr;

}  // namespace

void SetCollectableListener(ICollectableListener* listener) { currentListener = listener; }

ICollectableListener* GetCollectableListener() { return currentListener; }

CCollectable::CCollectable() : collected(false), id(-1), position(0.0f, 0.0f), radius(1.0f) {}

void CCollectable::Collect()
{
    if (!collected) {
        sprite.Release();
        if (currentListener) {
            const auto pixel = CCamera::GetSingleton()->PhysicsToPixels(position);
            currentListener->OnCollected(id, static_cast<float>(pixel.x), static_cast<float>(pixel.y));
        }
    }
    collected = true;
}

void CCollectable::LoadPicture(const std::string& file)
{
    // The old picture goes first, so a refused name leaves the star with none.
    sprite.Release();
    if (!file.empty() && !IsSafeDataPath(file)) {
        vosk::CLog::GetSingleton()->Warning() << "CCollectable - refused the picture file name \"" << file << "\""
                                              << std::endl;
        return;
    }
    sprite = vosk::CSpriteFactory::GetSingleton()->LoadSprite(file);
    PlacePicture();
}

void CCollectable::PlacePicture()
{
    // A star without a picture is valid and is simply not placed.
    if (sprite.IsNull())
        return;
    const auto pixel = CCamera::GetSingleton()->PhysicsToPixels(position);
    sprite->SetCenterPosition(pixel.x, pixel.y);
}

void CCollectable::Serialize(vosk::CXmlFileSys& fs)
{
    std::string file = fs.IsWriting() && !sprite.IsNull() ? sprite->GetFileName() : std::string();
    SerializePictureRecord(fs, file, position, radius);
    if (fs.IsWriting())
        return;
    LoadPicture(file);
    id = -1;
    collected = false;
}

}  // namespace pindle
