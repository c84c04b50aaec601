// Referenced by nothing: present in an executable only when objects are linked whole.
#include "vosk/designpatterns/linkprobe.h"

namespace {
struct CLinkProbe
{
    CLinkProbe() { vosk::impl::RegisterLinkProbe("static-registration"); }
} probe;
}  // namespace
