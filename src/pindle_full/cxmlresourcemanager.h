#pragma once
// The level map's caches of XML documents and of drawing collections, keyed by the file name
// in lower case (names differing only in case share one entry; the file is read under the
// lower-case name).
//
// pindle::CXmlResourceManager: GetResource(name, true) reads a document once, from the user
// data folder when the file is there and else from the program folder, and keeps the entry
// (with an empty document when there was no file) until Clear. Users replace an entry's
// document and set its changed flag; SaveModified writes every changed document to the user
// data folder (folders made as needed, one safe save per file) and clears the flag. A document
// that cannot be written logs one line and stays changed for the next save. A file past the
// caps of a player's file (playerfiles.h) reads as none, with one line and the player told,
// and is never written over in this run (its saves are refused, one line each). Nothing is
// written that no user flagged. The destructor saves, then clears.
//
// pindle::CPindleDrawingResourceManager adds drawing collections made from those documents:
// GetDrawing(name, true) builds the collection once (empty without a file). Its SaveModified
// turns every changed collection into the "DrawingData" document of the same name, flags that
// document and then runs the base save. Clear there drops only the drawings.
// Main thread only.

#include <map>
#include <memory>
#include <string>

#include "pindle_full/pindletypes.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/xml/xml_serialize.h"

namespace pindle {

class CPindleDrawingDataCollection;

class CXmlResourceManager
{
public:
    struct CXmlResource
    {
        types::CXmlNodePtr document;  // empty when reading gave no tree
        std::string name;             // the key
        bool changed = false;
    };

    CXmlResourceManager() = default;
    virtual ~CXmlResourceManager();
    CXmlResourceManager(const CXmlResourceManager&) = delete;
    CXmlResourceManager& operator=(const CXmlResourceManager&) = delete;

    virtual void Clear();
    virtual void SaveModified();

    // The entry of the name; null when there is none and create is false.
    CXmlResource* GetResource(const std::string& fileName, bool create);

    // The file's tree from the user data folder, else the program folder; null when nothing
    // parsed. The caller owns the tree.
    static vosk::CXmlNode* LoadDocument(const std::string& fileName);
    // Writes the tree to the user data folder under the name; false (one logged line) when
    // it could not be written.
    static bool SaveDocument(const vosk::CXmlNode* document, const std::string& fileName);

    // Reads the record from the document of the name, when there is one. The root's name is
    // not checked.
    template <class T>
    void ReadResourceInto(T& record, const std::string& fileName, const std::string& rootName)
    {
        (void)rootName;
        CXmlResource* resource = GetResource(fileName, true);
        if (resource && !resource->document.IsNull())
            vosk::XmlConvertTo<T>(resource->document.Get(), record);
    }

private:
    void SaveOwnModified();

    std::map<std::string, std::unique_ptr<CXmlResource>> resources;
};

class CPindleDrawingResourceManager : public CXmlResourceManager
{
public:
    struct CDrawingResource
    {
        vosk::CSmartPtr<CPindleDrawingDataCollection> drawing;
        std::string name;
        bool changed = false;
    };

    CPindleDrawingResourceManager() = default;
    ~CPindleDrawingResourceManager() override;

    void Clear() override;
    void SaveModified() override;

    CDrawingResource* GetDrawing(const std::string& fileName, bool create);
    // A new collection read from the document of the name; empty without one.
    CPindleDrawingDataCollection* LoadDrawing(const std::string& fileName);

private:
    void ClearDrawings();
    void StoreChangedDrawings();

    std::map<std::string, std::unique_ptr<CDrawingResource>> drawings;
};

}  // namespace pindle
