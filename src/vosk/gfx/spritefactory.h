#pragma once
// vosk::CSpriteFactory turns a file name into a sprite. A name whose last three characters
// are exactly "xml" names a sprite file: the root element's "type" attribute names the
// sprite class, the new sprite reads its own record from the root, an optional "Resize"
// child sizes it, and it is attached to the root screen layer (sliders and collections are
// not: their parts and entries are). Any other name is an image shown by a plain sprite.
// The caller owns what it gets; callers usually keep it in a sprite handle.
//
// Sprite classes of other units register their type with a maker, one line each:
//   vosk::CSpriteMakerRegistration<vosk::CTextSprite> registerTextSprite(vosk::kSpriteText);
//
// Sprite files are outside input. An unreadable file gives a default plain sprite, attached,
// with its file name set. Sprites that include each other (collections, sliders) are read at
// most 16 levels deep and at most 4096 per outermost read; beyond that nothing is made, so
// the including collection or slider goes without. A file of type "sprite_screenlayer" is
// read as "sprite_base" (the root layer is never handed out by a file), and a collection
// entry without a sprite is skipped. Each outermost read logs at most one line about its
// file. Main thread only.

#include <cstdint>
#include <string>
#include <utility>

#include "vosk/designpatterns/singleton.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {

class CSprite;
class CXmlFileSys;
class CXmlNode;

// The type numbers of GetType and of sprite files.
enum ESpriteType
{
    kSpriteBase = 0,
    kSpriteLayer = 1,
    kSpriteScreenLayer = 2,
    kSpriteText = 3,
    kSpriteAnimated = 4,
    kSpriteSlider = 5,
    kSpriteCollection = 6,
    kSpriteTypeCount = 7
};

class CSpriteFactory : public CStaticSingleton<CSpriteFactory>
{
public:
    // The size a file asks for; -1 where it gives none.
    class CResizeInfo
    {
    public:
        int size_x = -1;
        int size_y = -1;
        void Serialize(CXmlFileSys& fs);
    };

    // A whole sprite file: the sprite's record on the root element, then "Resize".
    class CSpriteFileRoot
    {
    public:
        CSprite* sprite = nullptr;
        CResizeInfo resize;
        void Serialize(CXmlFileSys& fs);
    };

    // Makes a sprite of one type with its default constructor; none when memory ran out.
    typedef CSprite* (*TSpriteMaker)();

    // A sprite file for names ending in "xml", else an image.
    CSprite* LoadSprite(const std::string& name);
    // A plain sprite on the image, attached, its file name set.
    CSprite* LoadSpriteImage(const std::string& name);
    // The sprite of the file, its file name set; none when its type makes nothing.
    CSprite* LoadSpriteXml(const std::string& name);
    // The sprite an element describes, attached unless it is a slider or a collection;
    // none for an element of a type that makes nothing, or beyond the nesting limits. Used
    // for inline sprites too.
    CSprite* CreateSprite(CXmlNode* element);
    // A new sprite of the type (the root screen layer for kSpriteScreenLayer); none for a
    // type without maker.
    CSprite* CreateSpriteOfType(int type);

    // Exact names; anything else is kSpriteBase.
    static int GetSpriteType(const std::string& name);
    // "" for numbers outside the table.
    static std::string GetSpriteTypeName(int type);

    // Fills a slot of the maker table; false when the type is outside the table or taken.
    static bool RegisterSpriteMaker(int type, TSpriteMaker maker);

    // The nesting of reads within the outermost one. A read that creates a sprite counts as
    // a level; one that only gathers (a collection's or slider's record read directly) keeps
    // the outermost read's state alive without counting.
    class CReadScope
    {
    public:
        explicit CReadScope(bool countsAsLevel);
        ~CReadScope();
        CReadScope(const CReadScope&) = delete;
        CReadScope& operator=(const CReadScope&) = delete;

    private:
        bool counted;
    };
    // Logs the line when it is the first complaint of the outermost read; a warning or an error.
    static void Complain(bool error, const std::string& text);

    static constexpr int kMaxNesting = 16;
    static constexpr int kMaxSpritesPerRead = 4096;

private:
    friend class CStaticSingleton<CSpriteFactory>;
    CSpriteFactory() = default;
};

// A new T made with the arguments, from the sprite pool; none when memory ran out. (Classes
// larger than the pool's slots get memory from the system allocator, which the pool also
// gives back; once the pool's allocation is inlined, gcc takes the pair for a mismatch.)
template <class T, class... TArgs>
T* NewSprite(TArgs&&... args)
{
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
    return new T(std::forward<TArgs>(args)...);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}

// The maker of T for the factory's table.
template <class T>
CSprite* NewSpriteOfClass()
{
    return NewSprite<T>();
}

// Registers T as the class of a sprite type at static initialisation.
template <class T>
class CSpriteMakerRegistration
{
public:
    explicit CSpriteMakerRegistration(int type) { CSpriteFactory::RegisterSpriteMaker(type, &NewSpriteOfClass<T>); }
};

// Releases the handle once the delay has passed on a cooperative job's own clock (the job
// list owns the job); the sprite goes when that was its last handle.
void KillSpriteAfter(const CSmartPtr<CSprite>& sprite, uint32_t milliseconds);
// The graphics are going (the graphics task stops): every sprite still waiting for its kill
// timer is let go now and its timer deleted, so no timer outlives the pictures it holds or
// stands in the job scheduler's way.
void ReleaseSpritesAwaitingKill();

}  // namespace vosk
