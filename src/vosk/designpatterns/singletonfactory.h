#pragma once
// vosk::CSingletonFactory<Key, Product>: a table of makers (vosk::CPlugFactory) that is itself
// a lazily created static singleton. Static initialisers register their classes with it
// before main:
//   static bool registered = vosk::CSingletonFactory<Key, Product>::GetSingleton()->Register<T>(key);
// The first maker registered under a key stays; Create answers null for an unknown key.
// The singleton is never destroyed automatically, so it serves static destructors too.
// Main thread only (static initialisers run on it before main).

#include "vosk/designpatterns/singleton.h"
#include "vosk/tasks/plugfactory.h"

namespace vosk {

template <class Key, class Product>
class CSingletonFactory : public CPlugFactory<Key, Product>, public CStaticSingleton<CSingletonFactory<Key, Product>>
{
private:
    friend class CStaticSingleton<CSingletonFactory<Key, Product>>;
    CSingletonFactory() = default;
};

}  // namespace vosk
