/*
 * Reads by running the parser into a tree builder and handing out the root; writes by building the
 * full text in memory before a single call replaces the file.
 */
#include "vosk/utils/xml/xml_file.h"

#include "platform/atomic_file.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_parser.h"
#include "vosk/utils/xml/xml_stream_handler.h"

namespace vosk {

CXmlNode* XmlReadFile(const std::string& fileName)
{
    CXmlParser parser;
    CXmlHandler handler;
    parser.ParseFile(fileName, handler);
    // The nodes outlive the handler: its destructor leaves the chunks without freeing the tree.
    return handler.GetRootNode();
}

bool XmlWriteFile(const CXmlNode* root, const std::string& fileName)
{
    if (!root) {
        *CLog::GetSingleton() << "[ERROR] Could not save \"" << fileName << "\": no document" << std::endl;
        return false;
    }
    std::string text;
    CXmlStreamHandler writer;
    writer.WriteNodeTree(root, text);
    std::string error;
    if (!platform::ReplaceFileContents(fileName, text, error)) {
        *CLog::GetSingleton() << "[ERROR] Could not save \"" << fileName << "\": " << error << std::endl;
        return false;
    }
    return true;
}

}  // namespace vosk
