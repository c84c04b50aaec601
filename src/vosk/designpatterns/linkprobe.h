#pragma once
// Proof that units which only register themselves from static initializers reach the
// executable: linkprobe.cpp registers a name here and nothing refers to that unit.

#include <string>

namespace vosk {
namespace impl {

void RegisterLinkProbe(const char* name);
bool IsLinkProbeRegistered(const std::string& name);

}  // namespace impl
}  // namespace vosk
