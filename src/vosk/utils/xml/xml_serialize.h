#pragma once
// Record serialization: one Serialize (CXmlFileSys&) per record both reads and writes it,
// the direction chosen by the context's mode. This header gives the converters between values
// and nodes, the key operations used inside Serialize members, repeated elements, and the
// attribute forms of points and rectangles.
//
//   void CThing::Serialize(vosk::CXmlFileSys& fs)
//   {
//       VOSK_XML_ATTRIBUTE(fs, "id", id);      // an attribute of the record's element
//       VOSK_XML_ELEMENT(fs, "Speed", speed);  // a child element holding the value
//   }
//
// Basic values (numbers, bool, std::string, untyped pointers) are the element's text, written
// with the standard stream format and read through vosk::stl::stringstream (a value that does
// not read keeps its old value; so does a number too large for a char or an enum). Enums
// need a fixed underlying type. Points and rectangles are attributes "x", "y" (and "w",
// "h"). Any other type is a record with a Serialize member. A type of its own form
// specialises CXmlConverter<T>. Reading never fails as a whole; missing keys are skipped.
// Main thread only.

#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vosk/utils/math/rect.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/xml/xml_filesys.h"
#include "vosk/utils/xml/xml_node.h"

namespace vosk {

// Runs the record's Serialize with the context (a virtual Serialize decides by the record's
// dynamic class); a null context does nothing.
template <class T>
void XmlSerialize(CXmlFileSys* fs, T& record)
{
    if (fs)
        record.Serialize(*fs);
}

namespace xml_detail {

template <class T>
constexpr bool IsBasic = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
                         std::is_same_v<T, void*> || std::is_same_v<T, const void*>;

template <class T>
constexpr bool IsSmallInteger = std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                                std::is_same_v<T, unsigned char>;

template <class T>
std::string ToText(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_enum_v<T>)
        return CastToString(static_cast<long long>(value));
    else if constexpr (IsSmallInteger<T>)
        return CastToString(static_cast<int>(value));
    else
        return CastToString(value);
}

// Whether the enum has a fixed underlying type (enum class, or enum E : int): only then is
// every value of that type a valid value of the enum.
template <class T, class = void>
struct HasFixedUnderlyingType : std::false_type
{
};
template <class T>
struct HasFixedUnderlyingType<T, std::void_t<decltype(T{std::declval<std::underlying_type_t<T>>()})>>
    : std::true_type
{
};

template <class U>
bool FitsIn(long long number)
{
    if constexpr (std::is_signed_v<U>)
        return number >= static_cast<long long>(std::numeric_limits<U>::min()) &&
               number <= static_cast<long long>(std::numeric_limits<U>::max());
    else
        return number >= 0 &&
               static_cast<unsigned long long>(number) <= static_cast<unsigned long long>(std::numeric_limits<U>::max());
}

// Enums and small integers read as a number; one that does not fit the type keeps the old
// value, like any other number that does not read.
template <class T>
void FromText(const std::string& text, T& value)
{
    stl::stringstream in(text);
    if constexpr (std::is_enum_v<T>) {
        static_assert(HasFixedUnderlyingType<T>::value,
                      "an enum read from XML needs a fixed underlying type (enum E : int), so that "
                      "every number read is one of its values");
        using U = std::underlying_type_t<T>;
        long long number = 0;
        in >> number;
        if (!in.fail() && FitsIn<U>(number))
            value = static_cast<T>(static_cast<U>(number));
    } else if constexpr (IsSmallInteger<T>) {
        long long number = 0;
        in >> number;
        if (!in.fail() && FitsIn<T>(number))
            value = static_cast<T>(number);
    } else {
        in >> value;
    }
}

CXmlNode* NewNamedNode(const std::string& name);

}  // namespace xml_detail

// How a value of T becomes a node (From) and is read back from one (To). The general form
// is a record with a Serialize member.
template <class T, class Enable = void>
struct CXmlConverter
{
    static CXmlNode* From(const T& record, const std::string& name)
    {
        CXmlNodeSlotBatch batch;  // the record's nodes take their slots a batch at a time
        CXmlNode* node = xml_detail::NewNamedNode(name);
        if (node) {
            CXmlFileSys fs(node, CXmlFileSys::MODE_WRITE);
            XmlSerialize(&fs, const_cast<T&>(record));
        }
        return node;
    }
    static void To(CXmlNode* node, T& record)
    {
        CXmlFileSys fs(node, CXmlFileSys::MODE_READ);
        XmlSerialize(&fs, record);
    }
};

// Numbers, bool, enums, std::string and untyped pointers: the element's text.
template <class T>
struct CXmlConverter<T, std::enable_if_t<xml_detail::IsBasic<T>>>
{
    static CXmlNode* From(const T& value, const std::string& name)
    {
        CXmlNode* node = xml_detail::NewNamedNode(name);
        if (node)
            node->SetContent(xml_detail::ToText(value));
        return node;
    }
    static void To(CXmlNode* node, T& value) { xml_detail::FromText(node->GetContent(), value); }
};

// A new node named `name` holding the value; null when no node could be made.
template <class T>
CXmlNode* XmlConvertFrom(const T& value, const std::string& name)
{
    return CXmlConverter<T>::From(value, name);
}

// Reads the node into `value`; a null node leaves it unchanged.
template <class T>
void XmlConvertTo(CXmlNode* node, T& value)
{
    if (node)
        CXmlConverter<T>::To(node, value);
}

template <class T>
void CXmlFileSys::ReadValue(T& value, const std::string& name)
{
    XmlConvertTo<T>(FindChild(name), value);
}

template <class T>
void CXmlFileSys::WriteValue(const T& value, const std::string& name)
{
    CXmlNode* node = XmlConvertFrom<T>(value, name);
    if (current)
        current->AddChild(node);
    else
        CXmlNode::FreeNode(node);
}

// Key operations --------------------------------------------------------------------------

// A child element `key` holding the member: read when present, else the member stays.
template <class T>
void XmlElementKey(CXmlFileSys& fs, const std::string& key, T& member)
{
    if (fs.IsReading()) {
        if (fs.HasChild(key))
            fs.ReadValue(member, key);
    } else if (fs.IsWriting()) {
        fs.WriteValue(member, key);
    }
}

// An attribute `key` of the current node: read when present, else the member stays.
template <class T>
void XmlAttributeKey(CXmlFileSys& fs, std::string_view key, T& member)
{
    if (!fs.current)
        return;
    if (fs.IsReading())
        fs.current->ReadAttribute(key, member);
    else if (fs.IsWriting())
        fs.current->AddAttributeValue(key, member);
}

// The same, each bound to the source line where it stands (for the warnings).
#define VOSK_XML_KEY(fs) (fs).SetSource(__FILE__, __LINE__)
#define VOSK_XML_ELEMENT(fs, key, member) (VOSK_XML_KEY(fs), ::vosk::XmlElementKey((fs), (key), (member)))
#define VOSK_XML_ATTRIBUTE(fs, key, member) (VOSK_XML_KEY(fs), ::vosk::XmlAttributeKey((fs), (key), (member)))

// Repeated elements -------------------------------------------------------------------------

// Appends one child `name` per element of the container, in order (no wrapping element).
template <class C>
void XmlContainerToNodes(CXmlFileSys& fs, const C& container, const std::string& name)
{
    if (!fs.current)
        return;
    for (const auto& element : container)
        fs.current->AddChild(XmlConvertFrom<typename C::value_type>(element, name));
}

// Appends, for every child `name` in document order, a fresh element read from it. The
// container is not emptied first; the next-child position is neither used nor changed.
template <class C>
void XmlNodesToContainer(CXmlFileSys& fs, C& container, const std::string& name)
{
    if (!fs.current)
        return;
    const int count = fs.current->GetChildCount();
    for (int i = 0; i < count; ++i) {
        CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() != name)
            continue;
        typename C::value_type element{};
        XmlConvertTo(child, element);
        container.push_back(element);
    }
}

template <class C>
void XmlContainerToNodes(CXmlFileSys* fs, const C& container, const std::string& name)
{
    if (fs)
        XmlContainerToNodes(*fs, container, name);
}

template <class C>
void XmlNodesToContainer(CXmlFileSys* fs, C& container, const std::string& name)
{
    if (fs)
        XmlNodesToContainer(*fs, container, name);
}

// Points and rectangles as attributes of the current node ---------------------------------

template <class T>
void XmlReadAttributes(CXmlFileSys* fs, T& value);
template <class T>
void XmlWriteAttributes(CXmlFileSys* fs, const T& value);

template <>
inline void XmlReadAttributes<math::CVector2<int>>(CXmlFileSys* fs, math::CVector2<int>& point)
{
    if (!fs || !fs->current)
        return;
    fs->current->ReadAttribute("x", point.x);
    fs->current->ReadAttribute("y", point.y);
}

template <>
inline void XmlWriteAttributes<math::CVector2<int>>(CXmlFileSys* fs, const math::CVector2<int>& point)
{
    if (!fs || !fs->current)
        return;
    fs->current->AddAttributeValue("x", point.x);
    fs->current->AddAttributeValue("y", point.y);
}

template <>
inline void XmlReadAttributes<CRect<int>>(CXmlFileSys* fs, CRect<int>& rect)
{
    if (!fs || !fs->current)
        return;
    fs->current->ReadAttribute("x", rect.x);
    fs->current->ReadAttribute("y", rect.y);
    fs->current->ReadAttribute("w", rect.w);
    fs->current->ReadAttribute("h", rect.h);
}

template <>
inline void XmlWriteAttributes<CRect<int>>(CXmlFileSys* fs, const CRect<int>& rect)
{
    if (!fs || !fs->current)
        return;
    fs->current->AddAttributeValue("x", rect.x);
    fs->current->AddAttributeValue("y", rect.y);
    fs->current->AddAttributeValue("w", rect.w);
    fs->current->AddAttributeValue("h", rect.h);
}

// The float point's binder: attribute keys "x" then "y".
struct CXmlVector2fBinder
{
    math::CVector2<float>* point;
    void Serialize(CXmlFileSys& fs)
    {
        VOSK_XML_ATTRIBUTE(fs, "x", point->x);
        VOSK_XML_ATTRIBUTE(fs, "y", point->y);
    }
};

template <>
inline void XmlReadAttributes<math::CVector2<float>>(CXmlFileSys* fs, math::CVector2<float>& point)
{
    CXmlVector2fBinder binder{&point};
    XmlSerialize(fs, binder);
}

template <>
inline void XmlWriteAttributes<math::CVector2<float>>(CXmlFileSys* fs, const math::CVector2<float>& point)
{
    CXmlVector2fBinder binder{const_cast<math::CVector2<float>*>(&point)};
    XmlSerialize(fs, binder);
}

// A point or rectangle stored under a key is one element carrying the attributes.
template <class T>
struct CXmlAttributeConverter
{
    static CXmlNode* From(const T& value, const std::string& name)
    {
        CXmlNode* node = xml_detail::NewNamedNode(name);
        if (node) {
            CXmlFileSys fs(node, CXmlFileSys::MODE_WRITE);
            XmlWriteAttributes<T>(&fs, value);
        }
        return node;
    }
    static void To(CXmlNode* node, T& value)
    {
        CXmlFileSys fs(node, CXmlFileSys::MODE_READ);
        XmlReadAttributes<T>(&fs, value);
    }
};

template <>
struct CXmlConverter<math::CVector2<int>> : CXmlAttributeConverter<math::CVector2<int>>
{
};
template <>
struct CXmlConverter<math::CVector2<float>> : CXmlAttributeConverter<math::CVector2<float>>
{
};
template <>
struct CXmlConverter<CRect<int>> : CXmlAttributeConverter<CRect<int>>
{
};

}  // namespace vosk
