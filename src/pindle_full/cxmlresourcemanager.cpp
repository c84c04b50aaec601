/*
 * Caches XML documents by lower-cased file name, reading each on its first creating request and
 * writing back those flagged as changed. The drawing manager puts a second cache of parsed drawing
 * collections on top: loading converts a document into a collection, saving converts it back into
 * the same document, which the base then writes. Saving goes by the changed flags alone, so an
 * edit made without setting its flag does not reach the disk.
 */
#include "pindle_full/cxmlresourcemanager.h"

#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/playerfiles.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

CXmlResourceManager::~CXmlResourceManager()
{
    // The derived part is gone by now: these are this class's own operations.
    SaveOwnModified();
    CXmlResourceManager::Clear();
}

void CXmlResourceManager::Clear() { resources.clear(); }

void CXmlResourceManager::SaveModified() { SaveOwnModified(); }

void CXmlResourceManager::SaveOwnModified()
{
    for (auto& [key, resource] : resources) {
        if (!resource->changed)
            continue;
        // Cleared before the write and set again on failure, so a refused or failed save is
        // retried by the next call.
        resource->changed = false;
        if (!SaveDocument(resource->document.Get(), resource->name))
            resource->changed = true;  // kept for the next save rather than lost
    }
}

CXmlResourceManager::CXmlResource* CXmlResourceManager::GetResource(const std::string& fileName, bool create)
{
    // "Maps/A.XML" and "maps/a.xml" share one entry, and the lower-cased form is also the name
    // read from and written to.
    const std::string key = vosk::StringToLower(fileName);
    const auto found = resources.find(key);
    if (found != resources.end())
        return found->second.get();
    // Without create, a null result means only that the name is not cached; the disk is not
    // consulted.
    if (!create)
        return nullptr;
    auto resource = std::make_unique<CXmlResource>();
    // An entry is stored even if this yields null, so the file is not tried again until Clear.
    resource->document = LoadDocument(key);
    resource->name = key;
    resource->changed = false;
    return resources.emplace(key, std::move(resource)).first->second.get();
}

vosk::CXmlNode* CXmlResourceManager::LoadDocument(const std::string& fileName)
{
    return ReadPlayerFile(vosk::GetUserDataReadPath(fileName), "Map records", "map records and drawings");
}

bool CXmlResourceManager::SaveDocument(const vosk::CXmlNode* document, const std::string& fileName)
{
    const std::string path = vosk::GetUserDataWritePath(fileName);
    if (!MaySaveOverPlayerFile(path, "Map records"))
        return false;
    return vosk::XmlWriteFile(document, path);
}

// Runs before the base destructor, while the drawings still exist to be converted; a document
// whose write fails here gets one more try there.
CPindleDrawingResourceManager::~CPindleDrawingResourceManager()
{
    CPindleDrawingResourceManager::SaveModified();
    ClearDrawings();
}

void CPindleDrawingResourceManager::Clear() { ClearDrawings(); }

void CPindleDrawingResourceManager::ClearDrawings() { drawings.clear(); }

void CPindleDrawingResourceManager::SaveModified()
{
    // Must come first: it flags the documents that the base call then writes.
    StoreChangedDrawings();
    CXmlResourceManager::SaveModified();
}

void CPindleDrawingResourceManager::StoreChangedDrawings()
{
    for (auto& [key, resource] : drawings) {
        if (!resource->changed || resource->drawing.IsNull())
            continue;
        // From here the document's own flag carries the pending save, including any retry.
        resource->changed = false;
        CXmlResource* document = GetResource(resource->name, true);
        document->document = vosk::XmlConvertFrom<CPindleDrawingDataCollection>(*resource->drawing, "DrawingData");
        document->changed = true;
    }
}

CPindleDrawingResourceManager::CDrawingResource* CPindleDrawingResourceManager::GetDrawing(const std::string& fileName,
                                                                                          bool create)
{
    const std::string key = vosk::StringToLower(fileName);
    const auto found = drawings.find(key);
    if (found != drawings.end())
        return found->second.get();
    if (!create)
        return nullptr;
    auto resource = std::make_unique<CDrawingResource>();
    resource->drawing = LoadDrawing(key);
    resource->name = key;
    resource->changed = false;
    return drawings.emplace(key, std::move(resource)).first->second.get();
}

CPindleDrawingDataCollection* CPindleDrawingResourceManager::LoadDrawing(const std::string& fileName)
{
    CPindleDrawingDataCollection* collection = new CPindleDrawingDataCollection();
    CXmlResource* resource = GetResource(fileName, true);
    // With no document the collection stays as constructed, so callers get an empty drawing, not
    // null.
    if (resource && !resource->document.IsNull())
        vosk::XmlConvertTo<CPindleDrawingDataCollection>(resource->document.Get(), *collection);
    return collection;
}

}  // namespace pindle
