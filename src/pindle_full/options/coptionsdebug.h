#pragma once
// The debug options: thirteen switches, all off by default, kept in the XML root
// "DebugOptions" with one child element per field, in field order. Read and written by the
// global options (cglobaloptions.h); fields are read and set directly by their users.

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

class COptionsDebug
{
public:
    COptionsDebug();

    // Reads or writes every key by the context's mode; a missing key keeps its field.
    void Serialize(vosk::CXmlFileSys& fs);

    bool runningDebug;                    // extra log lines of the game world (copied at start-up)
    bool physicsShowWireframeCollisions;  // bodies' outlines drawn over them
    bool physicsCollisionsRotateBalls;
    bool physicsShowCollisions;           // contact handling logs and shows contacts
    bool showScriptedLinesInLog;          // the gameplay console logs every line it runs
    bool physicsPrintOutImpactInfo;       // scripted collision rules log impacts
    bool runAutomatedTests;
    bool saveDrawnDrawings;               // copied at start-up
    bool logSkippingFrames;
    bool automaticRecording;              // every gameplay object records a solution
    bool mapEditing;
    bool mapEditingRedrawConnections;
    bool mapCreateIslandPng;
};

}  // namespace pindle
