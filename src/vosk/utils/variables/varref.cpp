/*
 * Turns a run-time type into a readable name by demangling, falling back to the raw name on
 * failure.
 */
#include "vosk/utils/variables/varref.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace vosk {

std::string GetReadableTypeName(const std::type_info& type)
{
    if (type == typeid(std::string))
        return "std::string";
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

}  // namespace vosk
