/*
 * Keeps a table from class names to maker objects and creates widgets by name through it. Makers
 * are registered first; Create then looks the name up and hands the work to the maker found. The
 * factory owns its makers and deletes them when it is itself deleted at program end.
 */
#include "vosk/ui/widgetfactory.h"

#include "vosk/tasks/log.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/widget.h"

namespace vosk {
namespace ui {

namespace impl {

// Hands out the desktop singleton instead of making a new widget.
CWidget* CDesktopFactoryMaker::Create()
{
    return CDesktopWidget::GetSingleton();
}

}  // namespace impl

namespace {

// Deletes the factory, and with it its makers, when the program ends.
struct CFactoryEnd
{
    ~CFactoryEnd() { CWidgetFactory::Delete(); }
} factoryEnd;

}  // namespace

CWidgetFactory* CWidgetFactory::GetSingleton()
{
    return CStaticSingleton<CWidgetFactory>::GetSingleton();
}

CWidgetFactory::~CWidgetFactory()
{
    for (auto& entry : makers)
        delete entry.second;
    makers.clear();
}

void CWidgetFactory::RegisterMaker(const std::string& className, impl::IGenericMaker* maker)
{
    if (!maker)
        return;
    // The first maker under a name stays. A later one is deleted at once, so the caller must not
    // use its pointer after this call.
    if (!makers.insert(std::make_pair(className, maker)).second)
        delete maker;
}

bool CWidgetFactory::IsRegistered(const std::string& className) const
{
    return makers.count(className) != 0;
}

const impl::IGenericMaker* CWidgetFactory::GetMaker(const std::string& className) const
{
    std::map<std::string, impl::IGenericMaker*>::const_iterator found = makers.find(className);
    return found == makers.end() ? nullptr : found->second;
}

CWidget* CWidgetFactory::Create(const std::string& className)
{
    std::map<std::string, impl::IGenericMaker*>::iterator found = makers.find(className);
    if (found == makers.end()) {
        CLog::GetSingleton()->Error() << "CWidgetFactory::Create() - no widget class \"" << className << "\""
                                      << std::endl;
        return nullptr;
    }
    return found->second->Create();
}

}  // namespace ui
}  // namespace vosk
