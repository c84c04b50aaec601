#include "pindle_full/gameservices.h"

#include "pindle_full/options/cglobaloptions.h"

namespace pindle {

void StartGameServices() { CGlobalOptions::Create(); }

void StopGameServices() { CGlobalOptions::Destroy(); }

}  // namespace pindle
