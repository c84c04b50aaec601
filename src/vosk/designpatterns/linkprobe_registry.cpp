/*
 * Keeps the registered names in one set, where duplicates collapse.
 */
#include "vosk/designpatterns/linkprobe.h"

#include <set>

namespace vosk {
namespace impl {

namespace {
std::set<std::string>& Probes()
{
    // Built on first use, so static initializers elsewhere can register in any order.
    static std::set<std::string> probes;
    return probes;
}
}  // namespace

void RegisterLinkProbe(const char* name) { Probes().insert(name); }

bool IsLinkProbeRegistered(const std::string& name) { return Probes().count(name) != 0; }

}  // namespace impl
}  // namespace vosk
