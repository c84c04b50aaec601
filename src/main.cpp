// The game's process entry. The application object and its loop arrive with the kernel;
// until then the executable only proves that every area links into one program.
#include "vosk/designpatterns/linkprobe.h"

int main(int, char**)
{
    return vosk::impl::IsLinkProbeRegistered("static-registration") ? 0 : 1;
}
