#pragma once
// vosk::css::CSSObject<T>: the named-slot table of class T, made on first use. It holds the
// class name and whether the class published named slots; connections to a class that did
// are savable as XML slot records.
// Header only. Main thread only.

#include <string>

#include "vosk/designpatterns/singleton.h"

namespace vosk {
namespace css {

template <class T>
class CSSObject : public CStaticSingleton<CSSObject<T>>
{
public:
    const std::string& GetClassName() const { return className; }
    bool HasNamedSlots() const { return hasNamedSlots; }

    // Called when the class publishes a named slot.
    void SetNamed(const std::string& name)
    {
        className = name;
        hasNamedSlots = true;
    }

private:
    std::string className;
    bool hasNamedSlots = false;
};

}  // namespace css
}  // namespace vosk
