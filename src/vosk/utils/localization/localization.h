#pragma once
// CLocalization: the table that maps texts shown to the player (keys) to the texts to show
// instead. No table is loaded in this program: the table starts empty, collects every text it
// is asked for (mapped to itself) and, when the program ends, writes them to
// "temp/localization.xml" (root "Locales"; one "Entry" per key, attribute "id", child
// "Value"), creating "temp/" when it is missing, so that a translator gets every text a run
// showed. LoadFile reads such a file.
//
// The singleton is created on first use and destroyed at exit; the file is written just
// before the XML node pool goes away. Depends on the XML layer and the log. Main thread only.

#include <map>
#include <string>

#include "vosk/designpatterns/singleton.h"

namespace vosk {

class CXmlFileSys;

class CLocalization : public CSingleton<CLocalization>
{
public:
    CLocalization();
    ~CLocalization() override;

    // The shown text for the key; an unknown key is returned unchanged and, while
    // collecting, added to the table mapped to itself.
    std::string Translate(const std::string& key);

    // Empties the table and reads the file's entries (the first of a repeated key wins).
    // False when the file gave no document.
    bool LoadFile(const std::string& path);
    // Writes the table (the file is replaced). False, with one logged line, on failure.
    bool SaveFile(const std::string& path) const;

    bool IsCollecting() const { return collecting; }
    const std::map<std::string, std::string>& GetTable() const { return table; }

    // Reads or writes the whole table as the entries of the context's node.
    void Serialize(CXmlFileSys& fs);

    static const char* const defaultFile;  // "temp/localization.xml"

private:
    static void WriteAtExit();
    void WriteCollected();

    bool collecting = true;
    bool written = false;
    std::map<std::string, std::string> table;
};

}  // namespace vosk
