#include "pindle_full/gameservices.h"

#include "pindle_full/gamesounds.h"
#include "pindle_full/httptransfer.h"
#include "pindle_full/options/cglobaloptions.h"

namespace pindle {

void StartGameServices()
{
    CGlobalOptions::Create();
    InstallUiSound();
}

void StopGameServices()
{
    StopHttpTransfers();
    UninstallUiSound();
    CGlobalOptions::Destroy();
}

}  // namespace pindle
