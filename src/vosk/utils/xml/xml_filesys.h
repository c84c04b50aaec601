#pragma once
// CXmlFileSys: the context handed to every record's Serialize. Its mode says whether the
// record is read from the current node (MODE_READ) or written into it (MODE_WRITE).
//
// In read mode the context expects keys in the order they were written: the child at the
// next-child position is tried first, and only when it does not match are the children
// searched from the first. Missing keys leave members unchanged.
// With the warnings flag set, lookups past the last child, children found out of place and
// mismatched EndNode names are logged, naming the source file and line bound to the key.
//
// A plain record made on the stack for one conversion; refuses nothing (a null current node
// makes every operation do nothing). ReadValue and WriteValue are defined with the
// converters (xml_serialize.h, included at the end). Main thread only.

#include <string>

namespace vosk {

class CXmlNode;

class CXmlFileSys
{
public:
    enum EMode
    {
        MODE_READ = 0,
        MODE_WRITE = 1
    };

    CXmlFileSys(CXmlNode* rootNode, int mode, bool warnings = false);

    bool IsReading() const { return mode == MODE_READ; }
    bool IsWriting() const { return mode == MODE_WRITE; }

    // Binds the next key to a source position, named by the warnings.
    void SetSource(const char* sourceFile, unsigned int sourceLine)
    {
        file = sourceFile;
        line = sourceLine;
    }

    bool HasChild(const std::string& name) const;
    // Read mode: the child of that name, null when there is none.
    CXmlNode* FindChild(const std::string& name);

    // The child of that name read into `value`; a missing child leaves it unchanged.
    template <class T>
    void ReadValue(T& value, const std::string& name);
    // Appends a child of that name holding `value`.
    template <class T>
    void WriteValue(const T& value, const std::string& name);
    // A literal text is written as a std::string.
    void WriteValue(const char* value, const std::string& name) { WriteValue<std::string>(value ? value : "", name); }

    // Write mode: appends a new child of that name and makes it current.
    CXmlNode* BeginNode(const std::string& name);
    // Makes the current node's parent current and returns it.
    CXmlNode* EndNode(const std::string& name);

    const char* file = "";
    unsigned int line = 0;
    bool warnings = false;
    int mode = MODE_READ;
    CXmlNode* root = nullptr;
    CXmlNode* current = nullptr;
    int nextChild = 0;

private:
    void Warn(const std::string& text) const;
};

}  // namespace vosk

#include "vosk/utils/xml/xml_serialize.h"
