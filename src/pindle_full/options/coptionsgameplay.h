#pragma once
// The gameplay options: the tuning values of drawing, pins, ropes, the ball, physics, the
// editor and the map, kept in the XML root "GameplayOptions" with one child element per key.
// The file order of the keys (see Serialize) differs from the field order here. Read and
// written by the global options (cglobaloptions.h), which keep a snapshot of the last load
// that level play restores before every level; fields are read and set directly.
// Distances and sizes are in world units (32 pixels each) unless named pixels; times in ms.

#include <string>

#include "vosk/utils/math/vector2.h"

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

class COptionsGameplay
{
public:
    COptionsGameplay();

    // Reads or writes the sixty keys in file order; a missing key keeps its field.
    void Serialize(vosk::CXmlFileSys& fs);

    int screenWidth;   // pixels of the background's screen-sized surfaces
    int screenHeight;
    vosk::math::CVector2<float> userPinMaxWidths;  // a stroke smaller than this becomes a user pin
    bool userPinsCanBeAttachedToTheBall;
    bool userPinsCanBeAttachedToBackground;
    float userPinInGameRadius;
    float wallPinInGameRadius;
    bool userPinsAttachToMultipleBodies;  // a user pin holds every body under it
    bool showUserPinsAtSinglePointWallpins;
    bool useTheRightMouseButton;
    unsigned int touchpadDoubleClickTime;
    unsigned int drawingAnimationDuration;  // slow drawing of level pictures; 0: off
    int mouseOnlyMenu;                      // the in-game open-menu button: 0 none, else shown
    std::string mouseOnlyMenuExecute;       // the line level play runs when that button is clicked
    bool showOnlySinglePointWallpins;
    bool showMapAfterLevelFinish;
    bool showFloatingMovingBoat;
    bool showStarCounter;
    float physicsLineBoxThickness;  // boxes of a stroke built as a chain of lines
    float physicsDefaultDensity;    // drawn bodies, and loaded shapes without a usable density
    float physicsDefaultRestitution;
    float physicsWorldWidth;        // the physics world's boundary
    float physicsWorldHeight;
    bool physicsDoHollowObjectsIfSomethingIsInside;
    bool physicsDoHollowObjectsInEditor;
    float editorSelectionBuffer;    // margins of physics queries
    float forcePinBuffer;
    float normalPinBuffer;
    bool resetBallIfShapeLifting;
    bool gameResetThingsIfLevelFinished;  // stray resettable bodies are put back after the level's end
    bool useOnlyLineMethod;               // strokes always become chains of lines
    float highDetailPixelPlot;            // stroke path sampling (squared pixels, direction change)
    float highDetailPixelChange;
    float lowDetailPixelPlot;
    float lowDetailPixelChange;
    float pindleBallRadius;  // for clicks on the ball
    float pindleBallRestitution;
    bool ropeInUse;
    vosk::math::CVector2<float> ropeExtents;  // one rope segment: x its length
    float ropeFriction;
    float ropeDensity;
    float ropeOverlap;                        // of neighbouring segments
    float ropeUserPinExtraRadius;             // around a user pin, where a rope may start or end
    bool ropeOnePinRopesInUse;
    bool ropeAllowRopeFixing;
    float rocketImpactThreshold;  // the impact limit named "rocketImpactThreshold" in collision rules
    bool ballClickForceInUse;     // a click on the ball pushes it
    float ballClickForceLinear;
    float ballClickForceAngular;
    unsigned int ballClickTimeout;  // how long the push indicator stays
    bool customCursorsInUse;
    unsigned int waitBeforeLoadingNextLevel;
    float editorMouseWheelRotationStep;
    bool editorZoomCamera;
    unsigned int editorZoomInTime;
    unsigned int editorZoomOutTime;
    int editorUndoHistorySize;
    bool playSoundEffects;  // impact sounds of contacts
    bool mapCanWeDrawOnZoomOut;
    bool mainMenuStopMotion;
};

}  // namespace pindle
