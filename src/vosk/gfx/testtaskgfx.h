#pragma once
// vosk::CTestTaskGfx (task maker "gfxtest"): a developer's demonstration of the sprite
// system without the game. Start paints a colour gradient into the screen surface and turns
// the sprite of "data/dev/rotation_tester.xml" about a pivot 100 pixels below its top-left
// corner, a little more each update.
//
// The screen surface takes no pixels (its PutPixel only reports that it is not implemented)
// and every frame starts from a cleared back buffer, so the same gradient is also shown by a
// backdrop sprite of the screen's size behind everything.
//
// A scene of bouncing balls over a background picture and one of a text are there too, but
// Start does not create them, so the task never sets them up or steps them.
// Start it after the graphics task, with "d3d_use_sprite_device = 0" for a picture.
// Main thread only.

#include <memory>
#include <vector>

#include "vosk/tasks/task.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {

class CSprite;

class CTestTaskGfx : public CTask
{
public:
    // 50 balls of "data/temp/football.png" (28 x 28) over "data/gui/background.png",
    // reflected 50 pixels beyond the window's edges.
    struct CBouncingScene
    {
        struct CBall
        {
            CSprite* sprite = nullptr;
            math::CVector2<float> position;
            math::CVector2<float> velocity;  // pixels per second
        };
        CSprite* background = nullptr;
        std::vector<CBall> balls;
        CTimer timer;

        ~CBouncingScene();
        void SetUp();
        void Step();
    };

    // "Diipa daapa daa" in a text sprite of 275 x 30 at (320, 200), depth 0, in the font of
    // "data/temp/font_arial.ogf" cloned 201 times (each copy replacing the previous one).
    // The text sits in a GUI element, so the user can drag it with the left button.
    struct CTextScene
    {
        CSprite* sprite = nullptr;  // the GUI element; it owns the text sprite

        ~CTextScene();
        void SetUp();
    };

    struct CRotationScene
    {
        CSprite* sprite = nullptr;
        float angle = 0;  // radians

        ~CRotationScene();
        void SetUp();
        void Step();
    };

    // Seeds the process's random numbers with the time.
    CTestTaskGfx();
    ~CTestTaskGfx() override;

    // Creates the rotation scene, paints the gradient and sets up the scenes there are.
    bool Start(CConsoleParams* params) override;
    void Update() override;
    // Deletes the scenes and their sprites.
    void Stop() override;

    CBouncingScene* GetBouncingScene() const { return bouncing.get(); }
    CTextScene* GetTextScene() const { return text.get(); }
    CRotationScene* GetRotationScene() const { return rotation.get(); }
    CSprite* GetBackdrop() const { return backdrop; }

private:
    void PaintGradient();

    std::unique_ptr<CBouncingScene> bouncing;
    std::unique_ptr<CTextScene> text;
    std::unique_ptr<CRotationScene> rotation;
    CSprite* backdrop = nullptr;
};

}  // namespace vosk
