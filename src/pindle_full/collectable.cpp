#include "pindle_full/collectable.h"

#include <cmath>

#include "pindle_full/ccamera.h"
#include "pindle_full/gameutils.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace pindle {

namespace {

ICollectableListener* currentListener = nullptr;

void KeepIfFinite(float& field, float read)
{
    if (std::isfinite(read))
        field = read;
}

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
    if (sprite.IsNull())
        return;
    const auto pixel = CCamera::GetSingleton()->PhysicsToPixels(position);
    sprite->SetCenterPosition(pixel.x, pixel.y);
}

void CCollectable::Serialize(vosk::CXmlFileSys& fs)
{
    if (fs.IsWriting()) {
        std::string file = sprite.IsNull() ? std::string() : sprite->GetFileName();
        VOSK_XML_ATTRIBUTE(fs, "gfx_file", file);
        VOSK_XML_ELEMENT(fs, "Position", position);
        VOSK_XML_ELEMENT(fs, "Radius", radius);
        return;
    }

    std::string file;
    VOSK_XML_ATTRIBUTE(fs, "gfx_file", file);
    Vec2f readPosition = position;
    VOSK_XML_ELEMENT(fs, "Position", readPosition);
    KeepIfFinite(position.x, readPosition.x);
    KeepIfFinite(position.y, readPosition.y);
    float readRadius = radius;
    VOSK_XML_ELEMENT(fs, "Radius", readRadius);
    KeepIfFinite(radius, readRadius);
    LoadPicture(file);
    id = -1;
    collected = false;
}

}  // namespace pindle
