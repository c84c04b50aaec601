/*
 * Passes changes made to one group object on to the sprites in its entries. An entry comes in
 * through AddSprite, which measures its offset from the current position, or through Serialize,
 * which reads the offset; SetPosition later turns that offset back into a centre. Both ways in
 * refuse an empty handle, so the loops use each sprite unchecked. Reading goes through
 * CSpriteFactory, which calls back into Serialize for a nested collection.
 */
#include "vosk/gfx/spritecollection.h"

#include "vosk/gfx/spritefactory.h"
#include "vosk/utils/xml/xml.h"

namespace vosk {

namespace {

constexpr float kSpriteDegreesPerRadian = 57.29578f;

}  // namespace

CSpriteCollection::~CSpriteCollection() = default;

int CSpriteCollection::GetType() const { return kSpriteCollection; }

bool CSpriteCollection::IsEmpty() const { return entries.empty(); }

void CSpriteCollection::Serialize(CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsWriting()) {
        std::string type = CSpriteFactory::GetSpriteTypeName(kSpriteCollection);
        VOSK_XML_ATTRIBUTE(fs, "type", type);
        for (CSpriteEntry& entry : entries) {
            fs.BeginNode("SpriteEntry");
            // Sprites are written inline, so an entry read from a SpriteFile name comes back as a
            // full Sprite element.
            if (!entry.sprite.IsNull()) {
                fs.BeginNode("Sprite");
                entry.sprite->Serialize(fs);
                fs.EndNode("Sprite");
            }
            fs.WriteValue(entry.offset, "CenterPos");
            fs.EndNode("SpriteEntry");
        }
        return;
    }
    if (!fs.IsReading())
        return;

    // Keeps the factory's count and complaint state alive across all entries, even when no outer
    // read is open. False adds no nesting level, since CreateSprite counts its own.
    CSpriteFactory::CReadScope scope(false);
    CSpriteFactory* factory = CSpriteFactory::GetSingleton();
    entries.clear();
    CXmlNode* element = fs.current;
    for (int i = 0; i < element->GetChildCount(); ++i) {
        CXmlNode* child = element->GetChild(unsigned(i));
        if (child->GetName() != "SpriteEntry")
            continue;
        CSpriteEntry entry;
        for (int k = 0; k < child->GetChildCount(); ++k) {
            CXmlNode* part = child->GetChild(unsigned(k));
            const std::string& name = part->GetName();
            if (name == "Sprite")
                entry.sprite = factory->CreateSprite(part);
            else if (name == "SpriteFile")
                entry.sprite = factory->LoadSprite(part->GetContent());
            else if (name == "CenterPos")
                XmlConvertTo(part, entry.offset);
        }
        // Every operation passed on needs a sprite.
        if (entry.sprite.IsNull()) {
            // Logged once per outermost read; later skipped entries are silent.
            CSpriteFactory::Complain(false, "[WARNING] CSpriteCollection::Serialize() - a SpriteEntry without a "
                                            "sprite is skipped");
            continue;
        }
        entries.push_back(entry);
    }
}

void CSpriteCollection::Resize(int, int) {}

void CSpriteCollection::SetAngle(float) {}

void CSpriteCollection::SetVisible(bool shown)
{
    for (CSpriteEntry& entry : entries)
        entry.sprite->SetVisible(shown);
}

void CSpriteCollection::SetAlpha(unsigned char alpha)
{
    for (CSpriteEntry& entry : entries)
        entry.sprite->SetAlpha(alpha);
}

void CSpriteCollection::PlayAnimation(const std::string& name)
{
    for (CSpriteEntry& entry : entries)
        entry.sprite->PlayAnimation(name);
}

void CSpriteCollection::SetUseCamera(bool use)
{
    for (CSpriteEntry& entry : entries)
        entry.sprite->SetUseCamera(use);
}

void CSpriteCollection::SetCenterRotation(float radians)
{
    for (CSpriteEntry& entry : entries)
        entry.sprite->SetCenterRotation(radians);
    // The stored degrees run against the radians: 1.5708 gives about 270, and 0 gives 360.
    // SetAngle is empty here, hence StoreAngle.
    StoreAngle(360.0f - radians * kSpriteDegreesPerRadian);
}

void CSpriteCollection::SetPosition(int x, int y)
{
    if (x == GetX() && y == GetY())
        return;
    for (CSpriteEntry& entry : entries)
        entry.sprite->SetCenterPosition(math::CVector2<float>(float(x) + entry.offset.x, float(y) + entry.offset.y));
    StorePosition(x, y);
}

void CSpriteCollection::AddSprite(const CSmartPtr<CSprite>& sprite)
{
    if (sprite.IsNull())
        return;
    const math::CVector2<float> centre = sprite->GetAbsoluteCenterPoint();
    CSpriteEntry entry;
    entry.sprite = sprite;
    // With the collection at (100, 50) and the centre at (120, 80) the offset is (20, 30);
    // SetPosition(200, 50) then centres the sprite at (220, 80).
    entry.offset = math::CVector2<float>(centre.x - float(GetX()), centre.y - float(GetY()));
    entries.push_back(entry);
}

void CSpriteCollection::RemoveSprite(const CSmartPtr<CSprite>& sprite)
{
    for (size_t i = 0; i < entries.size();) {
        if (entries[i].sprite.Get() == sprite.Get()) {
            // The index stays put so that the entry moved in is tested too: removing A from A, B,
            // A takes two passes at index 0 and leaves B.
            entries[i] = entries.back();
            entries.pop_back();
        } else {
            ++i;
        }
    }
}

}  // namespace vosk
