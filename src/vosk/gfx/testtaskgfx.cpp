/*
 * A demo task for the sprite system, registered as "gfxtest". Start paints a gradient on the
 * screen surface and hangs a copy of it behind the rest as a sprite, then fills its scenes: balls
 * that bounce, a draggable text and a turning sprite. Update moves the balls and the turning
 * sprite, and Stop deletes scenes and backdrop. The scenes delete the sprites they made, and a
 * picture that failed to load leaves a null pointer that the steps pass over.
 */
#include "vosk/gfx/testtaskgfx.h"

#include <climits>
#include <cstdlib>
#include <ctime>

#include "vosk/gfx/font.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/guielement.h"
#include "vosk/gfx/pixeld3d.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/gfx/texturemanager.h"
#include "vosk/tasks/taskfactory.h"

namespace vosk {

namespace {

CTaskMakerRegistration<CTestTaskGfx> registerGfxTest("gfxtest");

constexpr int kBallSize = 28;
constexpr int kBallCount = 50;
constexpr float kBeyondEdge = 50;

// The demo's gradient at (x, y).
CPixelColor Gradient(int x, int y)
{
    // At (300, 100) this gives red 100, green 200 and blue 44 + 100 = 144.
    return CPixelColor(static_cast<unsigned char>((x / 3) % 256), static_cast<unsigned char>((2 * y) % 256),
                       static_cast<unsigned char>((x % 128 + y % 128) % 256), 255);
}

// A writable pixel copy of the surface: a Direct3D buffer gets its texture's drawing helper.
CPixelBuffer* PixelsOf(IPixel* image)
{
    if (auto* d3d = dynamic_cast<CPixelD3D*>(image)) {
        CD3DTexture* record = d3d->GetTexture();
        if (record && record->texture && !record->helper)
            record->helper = D3D_CreateDrawingHelper(record);
    }
    // A null result sends PaintGradient to its PutPixel loop instead.
    return image->GetPixelBuffer(true);
}

// 0 to range - 1; 0 for an empty range.
int RandomBelow(int range) { return range > 0 ? std::rand() % range : 0; }

}  // namespace

// Bouncing balls

CTestTaskGfx::CBouncingScene::~CBouncingScene()
{
    for (CBall& ball : balls)
        delete ball.sprite;
    delete background;
}

void CTestTaskGfx::CBouncingScene::SetUp()
{
    CSpriteFactory* factory = CSpriteFactory::GetSingleton();
    background = factory->LoadSprite("data/gui/background.png");
    for (int i = 0; i < kBallCount; ++i) {
        CBall ball;
        ball.sprite = factory->LoadSprite("data/temp/football.png");
        // A ball starts wholly inside the window: with x at 0 and a width of 1024 it gets 0 to
        // 995, and 995 + 28 is 1023. A window smaller than a ball gives 0.
        ball.position = math::CVector2<float>(float(g_WindowRect.x + RandomBelow(g_WindowRect.w - kBallSize)),
                                              float(g_WindowRect.y + RandomBelow(g_WindowRect.h - kBallSize)));
        // -500 to 500 pixels a second in steps of 10.
        ball.velocity = math::CVector2<float>(float((RandomBelow(101) - 50) * 10), float((RandomBelow(101) - 50) * 10));
        if (ball.sprite)
            ball.sprite->SetPosition(int(ball.position.x), int(ball.position.y));
        balls.push_back(ball);
    }
    timer.UpdateDelta();
}

void CTestTaskGfx::CBouncingScene::Step()
{
    const float seconds = timer.GetDeltaSeconds();
    timer.UpdateDelta();
    // In a 1024 wide window right is 1074, so a ball turns once its x passes 1046 on one side or
    // -50 on the other.
    const float right = float(g_WindowRect.w) + kBeyondEdge, bottom = float(g_WindowRect.h) + kBeyondEdge;
    for (CBall& ball : balls) {
        // Scaled by the elapsed time, so the speed does not hang on the frame rate: 500 pixels a
        // second over 0.016 s move a ball by 8.
        ball.position.x += ball.velocity.x * seconds;
        ball.position.y += ball.velocity.y * seconds;
        if (ball.position.x + kBallSize > right || ball.position.x < -kBeyondEdge)
            ball.velocity.x = -ball.velocity.x;
        if (ball.position.y + kBallSize > bottom || ball.position.y < -kBeyondEdge)
            ball.velocity.y = -ball.velocity.y;
        if (ball.sprite)
            ball.sprite->SetPosition(int(ball.position.x), int(ball.position.y));
    }
}

// The text

CTestTaskGfx::CTextScene::~CTextScene() { delete sprite; }

void CTestTaskGfx::CTextScene::SetUp()
{
    CFont* font = new CFont;
    COgfFontLoader(font, "data/temp/font_arial.ogf");
    for (int i = 0; i < 201; ++i) {
        // Each source is deleted as soon as it is cloned, so the label draws with the 201st clone,
        // which has to stand without its source.
        CFont* copy = font->Clone();
        delete font;
        font = copy;
    }
    CTextSprite* label = NewSprite<CTextSprite>(font, 275, 30);
    if (!label) {
        delete font;
        return;
    }
    label->SetZ(0);
    label->SetParent(CScreenLayer::GetSingleton());
    label->SetPosition(320, 200);
    label->SetText("Diipa daapa daa");
    // The user can drag the text about.
    sprite = NewSprite<vxgui::CGuiElement>(label);
    // The destructor deletes only the element, so a label without one must go here.
    if (!sprite)
        delete label;
}

// The turning sprite

CTestTaskGfx::CRotationScene::~CRotationScene() { delete sprite; }

void CTestTaskGfx::CRotationScene::SetUp()
{
    sprite = CSpriteFactory::GetSingleton()->LoadSprite("data/dev/rotation_tester.xml");
    if (!sprite)
        return;
    sprite->SetPosition(120, 120);
    sprite->SetRotationCenter(0, 100);
}

void CTestTaskGfx::CRotationScene::Step()
{
    // A fixed step per Update, not per second: a whole turn takes about 126 updates.
    angle += 0.05f;
    if (sprite)
        sprite->SetCenterRotation(angle);
    // The value runs from just above 0 to just above 7 and back by a whole turn.
    if (angle < 0)
        angle += 6.283185f;
    // Taking off a whole turn leaves the picture as it was: 7.05 becomes about 0.767.
    if (angle > 7)
        angle -= 6.283185f;
}

// The task

CTestTaskGfx::CTestTaskGfx() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

CTestTaskGfx::~CTestTaskGfx() { Stop(); }

bool CTestTaskGfx::Start(CConsoleParams*)
{
    // Only this scene is made here; bouncing and text are set up if they already exist.
    rotation.reset(new CRotationScene);
    PaintGradient();
    if (bouncing)
        bouncing->SetUp();
    if (text)
        text->SetUp();
    rotation->SetUp();
    return true;
}

void CTestTaskGfx::PaintGradient()
{
    IPixel* screen = GetScreenSurface();
    if (!screen)
        return;
    const int w = screen->GetWidth(), h = screen->GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            screen->PutPixel(x, y, Gradient(x, y));

    // The backdrop that shows it.
    if (w <= 0 || h <= 0 || backdrop)
        return;
    IPixel* image = Gfx::NewBuffer(w, h);
    if (!image || image->IsNull()) {
        Gfx::FreeImage(image);
        return;
    }
    if (CPixelBuffer* pixels = PixelsOf(image)) {
        // Texel words hold blue in their low byte: the colour's red goes there.
        for (int y = 0; y < h && y < pixels->height; ++y)
            for (int x = 0; x < w && x < pixels->width; ++x) {
                // Red and blue change places before packing: (100, 200, 144) goes in as (144, 200,
                // 100), so that 144, the blue, lands in the low byte.
                const CPixelColor c = Gradient(x, y);
                pixels->Pixel(x, y) = CPixelColor(c.b, c.g, c.r, c.a).Get32();
            }
    } else {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->PutPixel(x, y, Gradient(x, y));
    }
    backdrop = new CSprite(image);
    if (!backdrop) {
        Gfx::FreeImage(image);
        return;
    }
    backdrop->SetZ(INT_MAX);
    backdrop->SetParent(CScreenLayer::GetSingleton());
}

void CTestTaskGfx::Update()
{
    if (bouncing)
        bouncing->Step();
    if (rotation)
        rotation->Step();
}

void CTestTaskGfx::Stop()
{
    bouncing.reset();
    text.reset();
    rotation.reset();
    delete backdrop;
    // Null makes a second Stop, such as the destructor's, harmless and lets the next Start build a
    // new backdrop.
    backdrop = nullptr;
}

}  // namespace vosk
