/*
 * Shares the held value between copies and reads it back as text, type name or type info, with a
 * fixed answer for each when nothing is held.
 */
#include "vosk/utils/anycontainer/anycontainer.h"

namespace vosk {

CAnyContainer::CAnyContainer() = default;

CAnyContainer::CAnyContainer(const CAnyContainer& source)
    : empty(source.empty), held(source.held), released(false)
{
    // The flag is mutable, so a const source can be marked; it keeps its value.
    source.released = true;
}

CAnyContainer& CAnyContainer::operator=(const CAnyContainer& source)
{
    // Without this test, assigning a container to itself would leave it marked as released.
    if (this == &source)
        return *this;
    empty = source.empty;
    held = source.held;
    released = false;
    source.released = true;
    return *this;
}

std::string CAnyContainer::ToString() const
{
    return held && held->reference ? held->reference->GetValueString() : std::string();
}

std::string CAnyContainer::GetTypeName() const
{
    return held && held->reference ? held->reference->GetTypeName() : std::string();
}

const std::type_info& CAnyContainer::GetTypeInfo() const
{
    return held && held->value ? held->value->GetTypeInfo() : typeid(void);
}

}  // namespace vosk
