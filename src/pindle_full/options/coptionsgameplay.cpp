/*
 * Gives every gameplay option its built-in value and ties each one to its XML key. The constructor
 * fills all sixty fields, so a new object holds a full set before a file is read. Serialize then
 * passes the same sixty fields, one by one, to the PINDLE_OPTION macro, which reads or writes
 * according to the file system's mode. A read therefore lays the file's values over whatever the
 * fields hold. Adding an option takes a field, an initializer and a line in Serialize.
 */
#include "pindle_full/options/coptionsgameplay.h"

#include "pindle_full/options/optionkey.h"

namespace pindle {

namespace {

// The game camera's scale, in pixels per world unit on each axis.
const float kCameraPixelsPerUnitX = 32.0f;
// Both scales serve as divisors for the default pin size, so neither may be 0.
const float kCameraPixelsPerUnitY = 32.0f;

// 32 x 32 pixels in world units, each cut to its integer part.
vosk::math::CVector2<float> DefaultUserPinMaxWidths()
{
    // With the scale at 32 this is 32 / 32 = 1 on each axis, so the default is (1, 1). The cut
    // drops the fraction: a scale of 20 would give 1.6 and then 1, and a scale above 32, such as
    // 40, would give 0.8 and then 0.
    return vosk::math::CVector2<float>(static_cast<float>(static_cast<int>(32.0f / kCameraPixelsPerUnitX)),
                                       static_cast<float>(static_cast<int>(32.0f / kCameraPixelsPerUnitY)));
}

}  // namespace

// The initializers stand in the order of the field declarations, which is the order C++ runs them
// in whatever the list says; keep a new one at its field's place. When an object is read into a
// second time, missing keys keep the earlier values and do not return to these.
COptionsGameplay::COptionsGameplay()
    : screenWidth(1024),
      screenHeight(768),
      userPinMaxWidths(DefaultUserPinMaxWidths()),
      userPinsCanBeAttachedToTheBall(false),
      userPinsCanBeAttachedToBackground(false),
      userPinInGameRadius(0.35f),
      wallPinInGameRadius(0.25f),
      userPinsAttachToMultipleBodies(true),
      showUserPinsAtSinglePointWallpins(true),
      useTheRightMouseButton(true),
      touchpadDoubleClickTime(750u),
      drawingAnimationDuration(2000u),
      mouseOnlyMenu(0),
      mouseOnlyMenuExecute("Game::EscPressed()"),
      showOnlySinglePointWallpins(true),
      showMapAfterLevelFinish(true),
      showFloatingMovingBoat(true),
      showStarCounter(true),
      physicsLineBoxThickness(0.035f),
      physicsDefaultDensity(1.0f),
      physicsDefaultRestitution(0.15f),
      physicsWorldWidth(50.0f),
      physicsWorldHeight(50.0f),
      // Off: a shape drawn over the ball is built solid and lets the ball out; a hollow one
      // would shut it in.
      physicsDoHollowObjectsIfSomethingIsInside(false),
      physicsDoHollowObjectsInEditor(false),
      editorSelectionBuffer(0.85f),
      forcePinBuffer(0.85f),
      normalPinBuffer(0.85f),
      resetBallIfShapeLifting(false),
      gameResetThingsIfLevelFinished(false),
      useOnlyLineMethod(false),
      highDetailPixelPlot(3.0f),
      highDetailPixelChange(0.15f),
      lowDetailPixelPlot(9.0f),
      lowDetailPixelChange(4.5f),
      pindleBallRadius(0.75f),
      pindleBallRestitution(0.3f),
      ropeInUse(true),
      ropeExtents(1.0f, 0.2f),
      ropeFriction(0.9f),
      ropeDensity(0.5f),
      ropeOverlap(0.2f),
      ropeUserPinExtraRadius(0.3f),
      ropeOnePinRopesInUse(false),
      ropeAllowRopeFixing(true),
      rocketImpactThreshold(5.0f),
      ballClickForceInUse(true),
      ballClickForceLinear(500.0f),
      ballClickForceAngular(4.95f),
      ballClickTimeout(2500u),
      customCursorsInUse(true),
      waitBeforeLoadingNextLevel(0u),
      editorMouseWheelRotationStep(0.05f),
      editorZoomCamera(true),
      editorZoomInTime(1500u),
      editorZoomOutTime(1500u),
      editorUndoHistorySize(50),
      playSoundEffects(true),
      mapCanWeDrawOnZoomOut(false),
      mainMenuStopMotion(false)
{
}

// The same lines serve both directions, so a key cannot be written under one name and read under
// another. The macro turns the field's name into the key: renaming a field renames its key, and a
// value saved under the old name no longer reaches it. The order of the lines is the order in
// which the keys are written.
void COptionsGameplay::Serialize(vosk::CXmlFileSys& fs)
{
    PINDLE_OPTION(fs, screenWidth);
    PINDLE_OPTION(fs, screenHeight);
    // Each component is read by itself: with an x of 2 and no y, the default (1, 1) becomes (2,
    // 1).
    PINDLE_OPTION(fs, userPinMaxWidths);
    PINDLE_OPTION(fs, userPinsCanBeAttachedToTheBall);
    PINDLE_OPTION(fs, userPinsCanBeAttachedToBackground);
    PINDLE_OPTION(fs, userPinInGameRadius);
    PINDLE_OPTION(fs, userPinsAttachToMultipleBodies);
    PINDLE_OPTION(fs, showUserPinsAtSinglePointWallpins);
    PINDLE_OPTION(fs, wallPinInGameRadius);
    PINDLE_OPTION(fs, useTheRightMouseButton);
    // Unsigned like the other times here: a text of -5 is refused and a default of 750 stays.
    PINDLE_OPTION(fs, touchpadDoubleClickTime);
    PINDLE_OPTION(fs, mouseOnlyMenu);
    // A string field takes its text as it stands, blanks included, so an empty text replaces the
    // default command.
    PINDLE_OPTION(fs, mouseOnlyMenuExecute);
    PINDLE_OPTION(fs, drawingAnimationDuration);
    PINDLE_OPTION(fs, physicsLineBoxThickness);
    PINDLE_OPTION(fs, physicsDefaultDensity);
    PINDLE_OPTION(fs, physicsDefaultRestitution);
    // The read checks only that the text fits the field's type; whether a size or count makes
    // sense is left to the code that uses it.
    PINDLE_OPTION(fs, physicsWorldWidth);
    PINDLE_OPTION(fs, physicsWorldHeight);
    PINDLE_OPTION(fs, physicsDoHollowObjectsIfSomethingIsInside);
    PINDLE_OPTION(fs, physicsDoHollowObjectsInEditor);
    PINDLE_OPTION(fs, editorSelectionBuffer);
    PINDLE_OPTION(fs, editorZoomCamera);
    PINDLE_OPTION(fs, editorZoomInTime);
    PINDLE_OPTION(fs, editorZoomOutTime);
    PINDLE_OPTION(fs, editorUndoHistorySize);
    PINDLE_OPTION(fs, forcePinBuffer);
    PINDLE_OPTION(fs, normalPinBuffer);
    PINDLE_OPTION(fs, resetBallIfShapeLifting);
    PINDLE_OPTION(fs, showMapAfterLevelFinish);
    PINDLE_OPTION(fs, showFloatingMovingBoat);
    PINDLE_OPTION(fs, showStarCounter);
    PINDLE_OPTION(fs, showOnlySinglePointWallpins);
    PINDLE_OPTION(fs, useOnlyLineMethod);
    PINDLE_OPTION(fs, highDetailPixelPlot);
    PINDLE_OPTION(fs, highDetailPixelChange);
    PINDLE_OPTION(fs, lowDetailPixelPlot);
    PINDLE_OPTION(fs, lowDetailPixelChange);
    PINDLE_OPTION(fs, pindleBallRadius);
    PINDLE_OPTION(fs, pindleBallRestitution);
    PINDLE_OPTION(fs, gameResetThingsIfLevelFinished);
    PINDLE_OPTION(fs, ropeInUse);
    PINDLE_OPTION(fs, ropeExtents);
    PINDLE_OPTION(fs, ropeFriction);
    PINDLE_OPTION(fs, ropeDensity);
    PINDLE_OPTION(fs, ropeOverlap);
    PINDLE_OPTION(fs, ropeUserPinExtraRadius);
    PINDLE_OPTION(fs, ropeOnePinRopesInUse);
    PINDLE_OPTION(fs, ropeAllowRopeFixing);
    PINDLE_OPTION(fs, rocketImpactThreshold);
    PINDLE_OPTION(fs, ballClickForceInUse);
    PINDLE_OPTION(fs, ballClickForceLinear);
    PINDLE_OPTION(fs, ballClickForceAngular);
    PINDLE_OPTION(fs, ballClickTimeout);
    PINDLE_OPTION(fs, customCursorsInUse);
    PINDLE_OPTION(fs, waitBeforeLoadingNextLevel);
    PINDLE_OPTION(fs, editorMouseWheelRotationStep);
    PINDLE_OPTION(fs, playSoundEffects);
    PINDLE_OPTION(fs, mapCanWeDrawOnZoomOut);
    PINDLE_OPTION(fs, mainMenuStopMotion);
}

}  // namespace pindle
