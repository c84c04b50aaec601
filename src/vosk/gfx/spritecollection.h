#pragma once
// vosk::CSpriteCollection: a sprite that moves, turns, fades, shows, hides and animates a
// list of other sprites kept at fixed offsets from its position (each entry's centre
// relative to the collection's x, y). It draws nothing itself and is not attached to a
// layer; its entries are. The entries hold sprite handles, so they live as long as the
// collection or any other holder.
//
// Its record (type "sprite_collection") is one "SpriteEntry" per entry, each with an inline
// "Sprite" or a "SpriteFile" name and a "CenterPos"; an entry that names no sprite is
// skipped with a warning. Main thread only.

#include <vector>

#include "vosk/gfx/sprite.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {

class CSpriteCollection : public CSprite
{
public:
    struct CSpriteEntry
    {
        CSmartPtr<CSprite> sprite;
        math::CVector2<float> offset;  // the sprite's centre relative to the collection's position
    };

    CSpriteCollection() = default;
    ~CSpriteCollection() override;

    int GetType() const override;
    // No entries.
    bool IsEmpty() const override;
    void Serialize(CXmlFileSys& fs) override;
    void Resize(int w, int h) override;
    void SetAngle(float degrees) override;
    // The entries' sprites; the collection's own fields stay.
    void SetVisible(bool shown) override;
    void SetAlpha(unsigned char alpha) override;
    void PlayAnimation(const std::string& name) override;
    void SetUseCamera(bool use) override;
    // Each entry turns about its own rotation centre.
    void SetCenterRotation(float radians) override;
    // Centres every entry at the position plus its offset.
    void SetPosition(int x, int y) override;

    // An entry at the sprite's current offset from the collection; nothing for an empty handle.
    void AddSprite(const CSmartPtr<CSprite>& sprite);
    // Every entry of the sprite; the last entry fills each gap, so the order is not kept.
    void RemoveSprite(const CSmartPtr<CSprite>& sprite);

    const std::vector<CSpriteEntry>& GetEntries() const { return entries; }

private:
    std::vector<CSpriteEntry> entries;
};

}  // namespace vosk
