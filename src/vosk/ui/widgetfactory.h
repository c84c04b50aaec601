#pragma once
// vosk::ui::CWidgetFactory: a registry of widget makers by class name. Each widget class
// registers a maker under its own class name before main; a maker creates a
// default-constructed widget of its class (the desktop's maker returns the desktop itself).
// The first registration of a name wins; later ones have no effect. The factory is made by
// the first registration and deletes its makers when the program ends. Main thread only.
//
//   vosk::ui::CWidgetFactory::GetSingleton()->RegisterMaker<CFooWidget>("CFooWidget");

#include <map>
#include <string>

#include "vosk/designpatterns/singleton.h"

namespace vosk {
namespace ui {

class CWidget;

namespace impl {

class IGenericMaker
{
public:
    virtual ~IGenericMaker() = default;
    virtual CWidget* Create() = 0;
};

template <class T>
class CGenericMakerImpl : public IGenericMaker
{
public:
    CWidget* Create() override { return new T; }
};

// Answers the desktop singleton instead of a new object.
class CDesktopFactoryMaker : public IGenericMaker
{
public:
    CWidget* Create() override;
};

}  // namespace impl

class CWidgetFactory : public CStaticSingleton<CWidgetFactory>
{
public:
    static CWidgetFactory* GetSingleton();
    ~CWidgetFactory() override;
    CWidgetFactory(const CWidgetFactory&) = delete;
    CWidgetFactory& operator=(const CWidgetFactory&) = delete;

    template <class T>
    void RegisterMaker(const std::string& className)
    {
        if (!IsRegistered(className))
            RegisterMaker(className, new impl::CGenericMakerImpl<T>);
    }
    // Takes the maker over; it is deleted at once when the name is taken or it is null.
    void RegisterMaker(const std::string& className, impl::IGenericMaker* maker);

    bool IsRegistered(const std::string& className) const;
    const impl::IGenericMaker* GetMaker(const std::string& className) const;
    // A widget made by the maker of that name; null, with one log line, for an unknown name.
    CWidget* Create(const std::string& className);

private:
    friend class CStaticSingleton<CWidgetFactory>;
    CWidgetFactory() = default;

    std::map<std::string, impl::IGenericMaker*> makers;
};

}  // namespace ui
}  // namespace vosk
