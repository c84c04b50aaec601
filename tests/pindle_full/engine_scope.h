#pragma once
// What a test of level play leaves behind, deleted when the scope ends (declared before the
// fixture's other members, so that it ends last): the desktop's widgets, the slow drawers
// stopped, the level list, the solution manager, the mouse cursor, the camera animator and
// the camera, the global options, the kernel with the application factory, and the global
// application timer. What was never made is left alone.

#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/kernel.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace playtest {

struct CEngineScope
{
    // With keepKernel the kernel and the application factory are left to a scope that ends
    // after this one (one that deletes a task it started, say).
    explicit CEngineScope(bool keepKernel = false) : keepKernel(keepKernel) {}
    ~CEngineScope()
    {
        vosk::ui::CDesktopWidget::Delete();
        pindle::StopAllSlowDrawers();
        pindle::CPindleLevelList::Delete();
        pindle::CSolutionManager::Delete();
        pindle::CMouseCursor::Delete();
        pindle::CCameraAnimator::DeleteSingleton();
        pindle::CCamera::Delete();
        pindle::CGlobalOptions::Destroy();
        if (!keepKernel) {
            vosk::CKernel::Delete();
            vosk::CApplicationFactory::Delete();
        }
        vosk::CGlobalAppTimer::Delete();
    }
    CEngineScope(const CEngineScope&) = delete;
    CEngineScope& operator=(const CEngineScope&) = delete;

    const bool keepKernel;
};

}  // namespace playtest
