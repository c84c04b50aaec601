#pragma once
// Loading a record from an XML file and saving one to it.
//
// Loading parses the file, reads the record from the root element whatever its name, and
// frees the tree; a missing or unreadable file leaves the record unchanged and logs nothing.
// Saving builds the tree under the root name and replaces the file in one step (temporary
// file in the same folder, flushed, renamed over the old one), so a failed save never leaves a
// truncated file: it returns false and logs one "[ERROR]" line. Folders are not created.
// Depends on the parser, the writer, serialization and the log. Main thread only.

#include <string>

#include "vosk/utils/xml/xml_filesys.h"
#include "vosk/utils/xml/xml_handler.h"
#include "vosk/utils/xml/xml_node.h"
#include "vosk/utils/xml/xml_serialize.h"

namespace vosk {

// The root of the file's tree (the caller frees it), or null.
CXmlNode* XmlReadFile(const std::string& fileName);
// Writes the tree as indented text in place of the file.
bool XmlWriteFile(const CXmlNode* root, const std::string& fileName);

// True when the file gave a root element.
template <class T>
bool LoadXmlFile(T& record, const std::string& fileName, const std::string& rootName)
{
    (void)rootName;  // the root is read whatever its name
    CXmlNode* root = XmlReadFile(fileName);
    if (!root)
        return false;
    XmlConvertTo<T>(root, record);
    CXmlNode::FreeNode(root);
    return true;
}

template <class T>
bool LoadXmlFile(const std::string& fileName, const std::string& rootName, T& record)
{
    return LoadXmlFile<T>(record, fileName, rootName);
}

template <class T>
bool SaveXmlFile(const T& record, const std::string& fileName, const std::string& rootName)
{
    CXmlNode* root = XmlConvertFrom<T>(record, rootName);
    const bool saved = XmlWriteFile(root, fileName);
    CXmlNode::FreeNode(root);
    return saved;
}

}  // namespace vosk
