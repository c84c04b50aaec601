// Drawn strokes become bodies in the program's own loop: the kernel runs the real window
// (1024 x 768), event and graphics tasks on SDL's dummy driver from a start-up script, and a
// physics task holds a static 30 x 1 ground at (0, 3). The box, circle, polygon and line stroke
// files, each read as a mouse path and moved to a place of its own above the ground, are
// analysed and built as the mouse controller builds them, each with the picture painted from
// its points. The test updates the task once per kernel pass (Update(0.016)): the four bodies
// fall, land and come to rest, and their pictures show.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "physics_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cmousepath.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindledrawingdata.h"
#include "stroke_body_support.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

using pindle::CPhysicsTask;
using Vec2f = vosk::math::CVector2<float>;

const uint32_t kClear = 0xff000000u;

struct CStrokeFile
{
    const char* file;
    int kind;
    float shiftX;  // pixels: the strokes side by side over the ground
};

const CStrokeFile kStrokes[] = {
    {"box.xml", pindle::STROKE_BOX, -330},
    {"circle.xml", pindle::STROKE_CIRCLE, -110},
    {"polygon.xml", pindle::STROKE_POLYGON, 110},
    {"line.xml", pindle::STROKE_LINE, 330},
};

void Shift(pindle::CMousePath& path, float dx)
{
    for (std::vector<Vec2f>* list : {&path.PathPoints, &path.SimplifiedPathPoints})
        for (Vec2f& p : *list)
            p.x += dx;
    for (Vec2f* p : {&path.PLeft, &path.PRight, &path.PTop, &path.PBottom, &path.RectMin, &path.RectMax})
        p->x += dx;
}

// The picture of a stroke as the controller paints it: the path's points around the middle
// of its rectangle, in the default brush.
pindle::CSpriteHandle Paint(const pindle::CMousePath& path)
{
    const Vec2f middle = path.RectMin + (path.RectMax - path.RectMin) * 0.5f;
    pindle::CPindleDrawingData drawing(path.PathPoints, 200, 60, 40, 255,
                                       vosk::math::CVector2<int>(static_cast<int>(middle.x), static_cast<int>(middle.y)));
    drawing.brushFile = "data/gfx/pindle_brush.xml";
    return pindle::CreateDrawing(&drawing, 0, 1.0f);
}

TEST(StrokeBodiesKernel, TheFourStrokeFilesBecomeBodiesThatComeToRestOnTheGround)
{
    kerneltest::CKernelRun run(
        {"data/gfx/pindle_brush.xml", "data/gfx/pindle_brush_round_a.png", "data/gfx/pindle_brush_round_b.png"});
    ASSERT_TRUE(run.Pass());

    std::vector<b2Vec2> start, at120, at130;
    std::vector<int> changedPixels;
    {
        CPhysicsTask task;
        physicstest::MakeBox(task.GetWorld(), b2Vec2(0, 3), b2Vec2(15, 0.5f), 0.0f);

        std::vector<b2Body*> bodies;
        for (const CStrokeFile& stroke : kStrokes) {
            pindle::CMousePath path;
            ASSERT_TRUE(vosk::LoadXmlFile(path, std::string(PINDLE_TEST_DATA_DIR) + "/strokes/" + stroke.file,
                                          "MousePath"))
                << stroke.file;
            Shift(path, stroke.shiftX);
            const pindle::CSpriteHandle picture = Paint(path);
            EXPECT_FALSE(picture.IsNull()) << stroke.file;
            const stroketest::CBuiltStroke built = stroketest::BuildStroke(task, path, picture);
            EXPECT_EQ(built.shape.kind, stroke.kind) << stroke.file;
            ASSERT_NE(built.body, nullptr) << stroke.file;
            EXPECT_NE(built.body->GetShapeList(), nullptr) << stroke.file;
            EXPECT_FALSE(built.body->IsStatic()) << stroke.file;
            ASSERT_NE(pindle::GetPindleBridge(built.body), nullptr) << stroke.file;
            EXPECT_EQ(pindle::GetPindleBridge(built.body)->GetId(), "removeable");
            bodies.push_back(built.body);
            start.push_back(built.body->GetCenterPosition());
        }

        for (int frame = 1; frame <= 130; ++frame) {
            ASSERT_TRUE(run.Pass());
            task.Update(0.016f);
            if (frame == 120 || frame == 130)
                for (b2Body* body : bodies)
                    (frame == 120 ? at120 : at130).push_back(body->GetCenterPosition());
        }

        // The next frame shows each picture around its body's centre.
        ASSERT_TRUE(run.Pass());
        int w = 0, h = 0;
        const std::vector<uint32_t> pixels = run.ReadBackBuffer(w, h);
        ASSERT_EQ(w, 1024);
        ASSERT_EQ(h, 768);
        for (b2Body* body : bodies) {
            const vosk::math::CVector2<int> centre = pindle::CCamera::GetSingleton()->PhysicsToPixels(
                body->GetCenterPosition());
            int changed = 0;
            for (int y = centre.y - 60; y <= centre.y + 60; ++y)
                for (int x = centre.x - 90; x <= centre.x + 90; ++x)
                    if (x >= 0 && y >= 0 && x < w && y < h)
                        changed += pixels[static_cast<std::size_t>(y * w + x)] != kClear;
            changedPixels.push_back(changed);
        }
    }

    const std::vector<std::string> log = run.Quit();

    ASSERT_EQ(at120.size(), 4u);
    ASSERT_EQ(at130.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const b2Vec2 d = at130[i] - at120[i];
        EXPECT_LE(d.Length(), 0.02f) << kStrokes[i].file << " still moves";
        EXPECT_LT(at130[i].y, 2.5f) << kStrokes[i].file << " rests above the ground's top";
        EXPECT_GT(at130[i].y - start[i].y, 4.0f) << kStrokes[i].file << " came down to the ground";
        EXPECT_GT(changedPixels[i], 200) << kStrokes[i].file << " shows";
    }
    for (const std::string& line : log)
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;
}

}  // namespace
