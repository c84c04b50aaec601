/*
 * Gives the debug switches their built-in values and ties each one to an option key. The
 * constructor runs before any file is read, so a switch whose key is absent from the files stays
 * off.
 */
#include "pindle_full/options/coptionsdebug.h"

#include "pindle_full/options/optionkey.h"

namespace pindle {

COptionsDebug::COptionsDebug()
    : runningDebug(false),
      physicsShowWireframeCollisions(false),
      physicsCollisionsRotateBalls(false),
      physicsShowCollisions(false),
      showScriptedLinesInLog(false),
      physicsPrintOutImpactInfo(false),
      runAutomatedTests(false),
      saveDrawnDrawings(false),
      logSkippingFrames(false),
      automaticRecording(false),
      mapEditing(false),
      mapEditingRedrawConnections(false),
      mapCreateIslandPng(false)
{
}

// A new switch needs a line here as well as an initial value above. Without the line it is neither
// read nor written, and keeps its constructed value until code sets it.
void COptionsDebug::Serialize(vosk::CXmlFileSys& fs)
{
    PINDLE_OPTION(fs, runningDebug);
    PINDLE_OPTION(fs, physicsShowWireframeCollisions);
    PINDLE_OPTION(fs, physicsCollisionsRotateBalls);
    PINDLE_OPTION(fs, physicsShowCollisions);
    PINDLE_OPTION(fs, showScriptedLinesInLog);
    PINDLE_OPTION(fs, physicsPrintOutImpactInfo);
    PINDLE_OPTION(fs, runAutomatedTests);
    PINDLE_OPTION(fs, saveDrawnDrawings);
    PINDLE_OPTION(fs, logSkippingFrames);
    PINDLE_OPTION(fs, automaticRecording);
    PINDLE_OPTION(fs, mapEditing);
    PINDLE_OPTION(fs, mapEditingRedrawConnections);
    PINDLE_OPTION(fs, mapCreateIslandPng);
}

}  // namespace pindle
