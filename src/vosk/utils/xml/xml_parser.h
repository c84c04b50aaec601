#pragma once
// The reader of the engine's XML dialect: CXmlParser cuts text into tags and text runs and
// reports them to a CXmlHandlerInterface.
//
// The dialect: elements, attributes and one text run per element. Each line of a file is
// trimmed of blanks and tabs at its start and of blanks, tabs and carriage returns at its end,
// and the lines of a text run are joined without a separator. Attribute values may be quoted
// with double quotes (which protect blanks) or single quotes (which do not). Entities and
// character references in text and attribute values are decoded. Tags beginning with "!" or
// "?" (comments, declarations, processing instructions) are skipped; a comment ends at "-->".
// A start tag ending in "/" is an empty element. So that every tree read can be written and
// read back the same: an element name never ends in "/", nor, without attributes, in a blank
// or line feed; an attribute without a name is dropped, and so is a start tag whose name
// (found after an attribute) begins with "/", "!" or "?".
// There are no namespaces and no CDATA sections: a CDATA section is a tag beginning with "!",
// skipped up to its first ">". A tree builder is told of every text it does not keep (comments,
// declarations, texts outside any element, end tags' names, the blanks and line feeds passed
// over, entities beyond their characters, a start tag of an uncommon shape beyond its names and
// values) and counts them with the texts it keeps (CXmlTreeCounts).
//
// The parser never fails and never reports an error: any input ends, with whatever events it
// produced. A file that cannot be opened gives only the document start and end events.
// A tree builder (CXmlHandler) is given the texts as views into the input instead of copies;
// when its watcher stops the tree, the reading ends at the next tag.
// Depends on the entity decoder. Main thread only; one parser per parse.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vosk {

// One attribute of a start tag: its name and its decoded text value.
struct CXmlAttribute
{
    std::string name;
    std::string value;
};

// The attributes of a start tag, sorted by name (byte order), each name once (the first
// occurrence in the tag wins).
typedef std::vector<CXmlAttribute> CXmlAttributeList;

// An attribute as the parser hands it to the tree builder: views valid during the event.
struct CXmlAttributeView
{
    std::string_view name;
    std::string_view value;
};

class CXmlHandlerInterface
{
public:
    virtual ~CXmlHandlerInterface() = default;
    virtual void StartDocument() {}
    virtual void EndDocument() {}
    // The text run of the open element, trimmed and decoded.
    virtual void Characters(const std::string& text) { (void)text; }
    virtual void StartElement(const std::string& name, const CXmlAttributeList& attributes)
    {
        (void)name;
        (void)attributes;
    }
    virtual void EndElement(const std::string& name) { (void)name; }
};

class CXmlParser
{
public:
    CXmlParser();
    ~CXmlParser();
    CXmlParser(const CXmlParser&) = delete;
    CXmlParser& operator=(const CXmlParser&) = delete;

    // The handler that receives the events (not owned; null: events go nowhere).
    void SetHandler(CXmlHandlerInterface* handler);

    // Reads the file line by line. True when the file could be opened and read.
    bool ParseFile(const std::string& fileName);
    bool ParseFile(const std::string& fileName, CXmlHandlerInterface* handler);
    bool ParseFile(const std::string& fileName, CXmlHandlerInterface& handler);

    // Reads a text held in memory the way ParseFile reads a file's contents: line by line.
    void ParseLines(const std::string& text, CXmlHandlerInterface& handler);

    // Reads a text held in memory; line feeds in it are kept as text.
    void ParseString(const std::string& text);
    void ParseString(const std::string& text, CXmlHandlerInterface* handler);
    void ParseString(const std::string& text, CXmlHandlerInterface& handler);

private:
    class CImpl;
    std::unique_ptr<CImpl> impl;
};

}  // namespace vosk
