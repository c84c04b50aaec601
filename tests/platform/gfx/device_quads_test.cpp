// Textured quads drawn as the engine's screen blit draws them: placement, scale, rotation,
// tint, alpha, texture sub-rectangles and the coverage rules, read back from the device.
#include "gfx_test_support.h"

namespace {

using namespace gfxtest;

// Each test calls Begin, draws, calls End and then checks pixels. gtest builds a new fixture for
// each test, and with it a new device, so a state changed in one test does not carry over to the
// next.
class QuadTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        // The base call creates the device, so it must run before states are set on it. Afterwards
        // stage 0 clamps and point samples, culling is off and the transforms are identity.
        DeviceTest::SetUp();
        ApplyFixedStates(device.get());
    }

    void Begin(uint32_t clear = 0xff000000u)
    {
        // The null rectangle list clears the whole back buffer. A failed ASSERT here returns from
        // Begin only; the calling test carries on.
        ASSERT_EQ(device->Clear(nullptr, 0, clear), EResult::Ok);
        ASSERT_EQ(device->BeginScene(), EResult::Ok);
    }
    std::vector<uint32_t> End()
    {
        // EXPECT rather than ASSERT, because gtest's fatal macros need a function returning void.
        // ReadBack also stores the row width that At indexes with, so End must run before any At.
        EXPECT_EQ(device->EndScene(), EResult::Ok);
        return ReadBack();
    }
};

// Distinct for each texel of a 16 x 12 texture: red reaches 150 and green 220, so neither
// overflows into the next channel. A larger texture would break this from x = 26 or y = 13 on.
uint32_t Gradient(int x, int y) { return Argb(255, uint32_t(x * 10), uint32_t(y * 20), 77); }

TEST_F(QuadTest, UnscaledQuadCopiesTexelsExactlyToItsRectangle)
{
    // The Ref is local to the test, so the texture is released before the fixture's device.
    Ref<CTexture> tex(NewTexture(16, 12, Gradient));
    // At scale 1 pixel k samples exactly the centre of texel k, (k + 0.5) / 16, so linear
    // filtering has nothing to mix and must match point filtering bit for bit.
    for (EFilter filter : {EFilter::Linear, EFilter::Point}) {
        Begin();
        DrawBlit(device.get(), tex.get(), ScreenQuad(100, 50, 16, 12, 0, 0, 0, 16, 12, 16, 12), filter);
        const auto px = End();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(At(px, 100 + x, 50 + y), Gradient(x, y)) << x << "," << y;
        // One pixel beyond each side. The left and top edges belong to the quad, the right and
        // bottom ones do not: x = 100 to 115 is drawn and 116 is not.
        for (auto p : {std::make_pair(99, 50), std::make_pair(116, 50), std::make_pair(100, 49), std::make_pair(100, 62)})
            EXPECT_EQ(At(px, p.first, p.second), 0xff000000u) << p.first << "," << p.second;
    }
}

TEST_F(QuadTest, DoubledQuadInterpolatesLinearlyAndClampsAtTheEdge)
{
    Ref<CTexture> tex(NewTexture(16, 12, Gradient));
    Begin();
    DrawBlit(device.get(), tex.get(), ScreenQuad(200, 100, 32, 24, 0, 0, 0, 16, 12, 16, 12), EFilter::Linear);
    const auto px = End();
    // Pixel k samples texel position k / 2: red 5 k, green 10 k, held at the last texel.
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(ChR(At(px, 200 + k, 100)), std::min(5 * k, 150)) << k;
    // Row j = 22 reaches texel 11, the last, with green 220. Row 23 would sample position 11.5 and
    // is held at 220 by clamping.
    for (int j = 0; j < 24; ++j)
        EXPECT_EQ(ChG(At(px, 200, 100 + j)), std::min(10 * j, 220)) << j;
    EXPECT_EQ(At(px, 232, 100), 0xff000000u);
    EXPECT_EQ(At(px, 200, 124), 0xff000000u);
}

TEST_F(QuadTest, DoubledQuadWithPointFilterRepeatsTexels)
{
    Ref<CTexture> tex(NewTexture(16, 12, Gradient));
    Begin();
    // Sampling starts on a texel centre, so the repeats are uneven: texel 0 fills pixel 0 only,
    // texel 1 pixels 1 and 2, and texel 15 pixels 29 to 31, the last of them through clamping.
    DrawBlit(device.get(), tex.get(), ScreenQuad(0, 0, 32, 24, 0, 0, 0, 16, 12, 16, 12), EFilter::Point);
    const auto px = End();
    // Texel centres start at pixel 0, so pixel k shows texel floor(0.5 + k / 2).
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(At(px, k, 0), Gradient(std::min(int(std::floor(0.5 + k / 2.0)), 15), 0)) << k;
}

TEST_F(QuadTest, QuarterTurnMovesEachQuadrantOneCornerClockwise)
{
    const uint32_t red = Argb(255, 255, 0, 0), green = Argb(255, 0, 255, 0), blue = Argb(255, 0, 0, 255),
                   white = 0xffffffffu;
    Ref<CTexture> tex(NewTexture(32, 32, [&](int x, int y) {
        return y < 16 ? (x < 16 ? red : green) : (x < 16 ? blue : white);
    }));
    Begin();
    // ScreenQuad maps an offset (dx, dy) from the centre to (-dy, dx) at this angle. With y
    // pointing down that is clockwise: the top-left corner (-16, -16) goes to (16, -16), the top
    // right.
    DrawBlit(device.get(), tex.get(), ScreenQuad(300, 300, 32, 32, float(M_PI / 2), 0, 0, 32, 32, 32, 32));
    const auto px = End();
    EXPECT_EQ(At(px, 324, 304), red);     // top right
    EXPECT_EQ(At(px, 324, 324), green);   // bottom right
    EXPECT_EQ(At(px, 306, 306), blue);    // top left
    EXPECT_EQ(At(px, 306, 326), white);   // bottom left
    EXPECT_EQ(At(px, 299, 316), 0xff000000u);
    // Pixel 332 would lie right on the turned edge, where rounding in the sine and cosine can
    // decide coverage, so the check stands one pixel further out.
    EXPECT_EQ(At(px, 333, 316), 0xff000000u);
}

TEST_F(QuadTest, EighthTurnDrawsADiamondOfTheSameArea)
{
    Ref<CTexture> tex(NewTexture(64, 64, [](int, int) { return 0xffffffffu; }));
    Begin();
    DrawBlit(device.get(), tex.get(), ScreenQuad(200, 200, 64, 64, float(M_PI / 4), 0, 0, 64, 64, 64, 64));
    const auto px = End();
    int lit = 0;
    for (int y = 150; y < 320; ++y)
        for (int x = 150; x < 320; ++x) {
            const uint32_t c = At(px, x, y);
            // The half diagonal is 32 * sqrt(2) = 45.25, measured as |dx| + |dy| from the centre
            // (232, 232). Pixels between 43 and 47.5 are not checked one by one, since the edge
            // runs through that band; they only enter the count.
            const double d = std::fabs(x - 232.0) + std::fabs(y - 232.0);  // diamond radius 45.25
            if (d < 43) {
                ASSERT_EQ(c, 0xffffffffu) << x << "," << y;
            }
            if (d > 47.5) {
                ASSERT_EQ(c, 0xff000000u) << x << "," << y;
            }
            lit += c != 0xff000000u;
        }
    // Turning keeps the area, 64 * 64 = 4096 pixels; the tolerance allows for edge pixels falling
    // on either side.
    EXPECT_NEAR(lit, 4096, 130);
}

TEST_F(QuadTest, VertexColourTintsEachChannel)
{
    struct Case
    {
        uint32_t texel, tint, expected;
    };
    // Each channel is texel * tint / 255, rounded: 200 * 128 / 255 = 100.4 gives 100, and 17 * 3 /
    // 255 = 0.2 gives 0. Dividing by 256 instead would turn 255 * 255 into 254 and fail the white
    // tint case.
    const Case cases[] = {
        {Argb(255, 200, 100, 50), Argb(255, 128, 255, 0), Argb(255, 100, 100, 0)},
        {Argb(255, 200, 100, 50), 0xffffffffu, Argb(255, 200, 100, 50)},
        {0xffffffffu, Argb(255, 255, 128, 1), Argb(255, 255, 128, 1)},
        {Argb(255, 17, 0, 255), Argb(255, 3, 9, 254), Argb(255, 0, 0, 254)},
    };
    for (const Case& c : cases) {
        Ref<CTexture> tex(NewTexture(8, 8, [&](int, int) { return c.texel; }));
        Begin();
        // Neither DrawBlit nor the fixed states set a colour operation, so the tint relies on the
        // device's default one. Both alphas are 255, so blending leaves the product unchanged.
        DrawBlit(device.get(), tex.get(), ScreenQuad(10, 10, 8, 8, 0, 0, 0, 8, 8, 8, 8, c.tint));
        const auto px = End();
        EXPECT_EQ(At(px, 13, 13), c.expected) << std::hex << c.texel << " x " << c.tint;
    }
}

TEST_F(QuadTest, SourceAlphaBlendsOverTheTarget)
{
    struct Case
    {
        uint32_t texel, vertex, expected;
    };
    const uint32_t blueBg = Argb(255, 0, 0, 255);
    // The result is source * a + target * (1 - a), with a the product of texel and vertex alpha.
    // For 128 and 128, a is 64 / 255 after rounding, giving red 64 and blue 191. The expected
    // alpha stays 255 even for translucent sources.
    const Case cases[] = {
        {Argb(128, 255, 0, 0), 0xffffffffu, Argb(255, 128, 0, 127)},   // texel alpha
        {Argb(255, 255, 0, 0), Argb(64, 255, 255, 255), Argb(255, 64, 0, 191)},  // vertex alpha
        {Argb(128, 255, 0, 0), Argb(128, 255, 255, 255), Argb(255, 64, 0, 191)},  // both multiply
        {Argb(0, 255, 0, 0), 0xffffffffu, blueBg},                    // transparent
        {Argb(255, 255, 0, 0), 0xffffffffu, Argb(255, 255, 0, 0)},    // opaque
    };
    for (const Case& c : cases) {
        Ref<CTexture> tex(NewTexture(8, 8, [&](int, int) { return c.texel; }));
        Begin(blueBg);
        DrawBlit(device.get(), tex.get(), ScreenQuad(10, 10, 8, 8, 0, 0, 0, 8, 8, 8, 8, c.vertex));
        const auto px = End();
        EXPECT_EQ(At(px, 12, 12), c.expected) << std::hex << c.texel << " / " << c.vertex;
    }
}

TEST_F(QuadTest, BlendingOffIgnoresAlpha)
{
    Ref<CTexture> tex(NewTexture(8, 8, [](int, int) { return Argb(10, 255, 0, 0); }));
    Begin(Argb(255, 0, 0, 255));
    // DrawBlit would switch blending on, so the draw is issued directly and the blend flag keeps
    // its initial state.
    device->SetTexture(0, tex.get());
    const SQuad q = ScreenQuad(10, 10, 8, 8, 0, 0, 0, 8, 8, 8, 8);
    ASSERT_EQ(device->DrawPrimitive(EPrimitive::TriangleStrip, 2, q.v), EResult::Ok);
    const auto px = End();
    EXPECT_EQ(At(px, 12, 12), Argb(255, 255, 0, 0));
}

TEST_F(QuadTest, TextureSubRectangleShowsOnlyItsTexels)
{
    const uint32_t red = Argb(255, 255, 0, 0), green = Argb(255, 0, 255, 0);
    Ref<CTexture> tex(NewTexture(32, 32, [&](int x, int) { return x < 16 ? red : green; }));
    Begin();
    // The left edge samples the centre of texel 16, u = 16.5 / 32. Without the half texel, linear
    // filtering would mix in red from column 15.
    DrawBlit(device.get(), tex.get(), ScreenQuad(50, 60, 16, 16, 0, 16, 0, 16, 16, 32, 32));
    const auto px = End();
    for (int y = 60; y < 76; ++y)
        for (int x = 50; x < 66; ++x)
            ASSERT_EQ(At(px, x, y), green) << x << "," << y;
}

TEST_F(QuadTest, SourceRectanglePastTheTextureEdgeStopsAtTheEdge)
{
    // Column 0 is blue: wrapping around would show it at the right end.
    const uint32_t blue = Argb(255, 0, 0, 255), grey = Argb(255, 90, 90, 90), red = Argb(255, 255, 0, 0);
    Ref<CTexture> tex(NewTexture(32, 8, [&](int x, int) { return x == 0 ? blue : (x == 31 ? red : grey); }));
    Begin();
    // Columns 24 to 39 are asked for, but ScreenQuad cuts the right side to 32, so 8 texels
    // stretch over 16 pixels and pixel x samples 24 + x / 2. Pixel 15 lands at 31.5, where only
    // clamping keeps column 0 out.
    DrawBlit(device.get(), tex.get(), ScreenQuad(0, 0, 16, 8, 0, 24, 0, 16, 8, 32, 8));
    const auto px = End();
    for (int x = 0; x < 16; ++x) {
        const uint32_t c = At(px, x, 4);
        // Grey and red each have equal green and blue, so a mix of them does too, within rounding;
        // any share of the blue column would pull the two apart.
        EXPECT_LE(std::abs(ChB(c) - ChG(c)), 1) << x;  // grey, red or between them: never blue
    }
    EXPECT_EQ(At(px, 15, 4), red);
}

TEST_F(QuadTest, TrianglesSharingAnEdgeNeverBlendAPixelTwice)
{
    Ref<CTexture> tex(NewTexture(8, 8, [](int, int) { return Argb(128, 255, 0, 0); }));
    Begin();
    for (int i = 0; i < 6; ++i)  // several angles and two neighbours sharing a vertical edge
        DrawBlit(device.get(), tex.get(), ScreenQuad(60.0f * i + 40, 80, 37.5f, 29.25f, 0.37f * i, 0, 0, 8, 8, 8, 8));
    DrawBlit(device.get(), tex.get(), ScreenQuad(400, 300, 10, 10, 0, 0, 0, 8, 8, 8, 8));
    DrawBlit(device.get(), tex.get(), ScreenQuad(410, 300, 10, 10, 0, 0, 0, 8, 8, 8, 8));
    const auto px = End();
    int drawn = 0;
    for (uint32_t c : px) {
        if (c == 0xff000000u)
            continue;
        // One blend of alpha 128 over black gives red 128; a second would give about 192.
        ASSERT_EQ(c, Argb(255, 128, 0, 0));
        ++drawn;
    }
    // Each turned quad covers 37.5 * 29.25, about 1097 pixels. This bound fails the test if little
    // or nothing was drawn, which the loop above would let through.
    EXPECT_GT(drawn, 6 * 1000);
    // The two 10 pixel quads meet at x = 410: column 409 belongs to the left one, 410 to the right
    // one, and 420 to neither.
    EXPECT_EQ(At(px, 409, 305), Argb(255, 128, 0, 0));
    EXPECT_EQ(At(px, 410, 305), Argb(255, 128, 0, 0));
    EXPECT_EQ(At(px, 420, 305), 0xff000000u);
}

TEST_F(QuadTest, CullModeDropsTheChosenWinding)
{
    Ref<CTexture> tex(NewTexture(4, 4, [](int, int) { return 0xffffffffu; }));
    const SQuad blit = ScreenQuad(10, 10, 8, 8, 0, 0, 0, 4, 4, 4, 4);  // clockwise on screen
    SQuad mirrored = blit;
    // Swapping the top and bottom vertex on each side reverses the winding of both triangles while
    // the covered square stays the same.
    std::swap(mirrored.v[0], mirrored.v[1]);
    std::swap(mirrored.v[2], mirrored.v[3]);
    struct Case
    {
        ECull cull;
        bool blitShown, mirroredShown;
    };
    for (const Case& c : {Case{ECull::Off, true, true}, Case{ECull::CounterClockwise, true, false},
                          Case{ECull::Clockwise, false, true}}) {
        for (int which = 0; which < 2; ++which) {
            Begin();
            device->SetCullMode(c.cull);
            device->SetTexture(0, tex.get());
            device->DrawPrimitive(EPrimitive::TriangleStrip, 2, (which == 0 ? blit : mirrored).v);
            const auto px = End();
            EXPECT_EQ(At(px, 14, 14) == 0xffffffffu, which == 0 ? c.blitShown : c.mirroredShown)
                << int(c.cull) << " " << which;
        }
    }
}

TEST_F(QuadTest, GeneralStatesWrapAddressingVertexColoursAndAdditiveBlend)
{
    const uint32_t red = Argb(255, 200, 0, 0), blue = Argb(255, 0, 0, 200);
    Ref<CTexture> tex(NewTexture(2, 1, [&](int x, int) { return x == 0 ? red : blue; }));
    device->SetSamplerAddress(0, EAddress::Wrap, EAddress::Wrap);
    // Texture coordinates 0..2 across 8 pixels: the two texels appear twice.
    SVertex v[4];
    // One unit of u spans both texels, so each texel is 2 pixels wide and u passes 1 at pixel 4,
    // where wrapping starts the pair again. The loop below checks pixels 0, 2, 4 and 6.
    const float xs[4] = {0, 0, 8, 8}, ys[4] = {8, 0, 8, 0}, us[4] = {0, 0, 2, 2};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i] / 512 - 1;
        v[i].y = 1 - ys[i] / 384;
        v[i].z = 1;
        v[i].u = us[i];
        v[i].v = 0.5f;
    }
    Begin(Argb(255, 100, 0, 0));
    device->SetTexture(0, tex.get());
    device->SetRenderFlag(ERenderFlag::AlphaBlend, true);
    device->SetBlendFunc(EBlend::One, EBlend::One);
    device->DrawPrimitive(EPrimitive::TriangleStrip, 2, v);
    auto px = End();
    // Additive blending saturates: red 100 + 200 is held at 255. Over the blue texels the
    // background's red 100 stays and blue 200 is added.
    const uint32_t sum[4] = {Argb(255, 255, 0, 0), Argb(255, 100, 0, 200), Argb(255, 255, 0, 0), Argb(255, 100, 0, 200)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At(px, 2 * i, 4), sum[i]) << i;

    // Vertex colours alone, interpolated from black on the left to white on the right.
    device->SetRenderFlag(ERenderFlag::AlphaBlend, false);
    // SelectArg2 passes the vertex colour and ignores the texture still bound to stage 0.
    device->SetColorOp(0, EStageOp::SelectArg2);
    for (int i = 0; i < 4; ++i) {
        v[i].x = (i < 2 ? 0.0f : 100.0f) / 512 - 1;
        v[i].diffuse = i < 2 ? 0xff000000u : 0xffffffffu;
    }
    Begin();
    device->DrawPrimitive(EPrimitive::TriangleStrip, 2, v);
    px = End();
    for (int x = 0; x < 100; x += 9)
        EXPECT_NEAR(ChG(At(px, x, 4)), x * 255.0 / 100, 1.0) << x;
}

TEST_F(QuadTest, UnboundTextureReadsOpaqueBlack)
{
    SQuad q = ScreenQuad(10, 10, 8, 8, 0, 0, 0, 4, 4, 4, 4, Argb(255, 10, 20, 30));
    // The background is not quite black, so an opaque black quad can be told from one that was not
    // drawn.
    Begin(Argb(255, 1, 1, 1));
    device->DrawPrimitive(EPrimitive::TriangleStrip, 2, q.v);
    // The first quad multiplies its colour by the unbound texture and comes out black; with
    // SelectArg2 the second shows its vertex colour as given.
    device->SetColorOp(0, EStageOp::SelectArg2);
    q = ScreenQuad(30, 10, 8, 8, 0, 0, 0, 4, 4, 4, 4, Argb(255, 10, 20, 30));
    device->DrawPrimitive(EPrimitive::TriangleStrip, 2, q.v);
    const auto px = End();
    EXPECT_EQ(At(px, 12, 12), 0xff000000u);
    EXPECT_EQ(At(px, 32, 12), Argb(255, 10, 20, 30));
}

TEST_F(QuadTest, TransformsMoveVerticesBeforeTheViewport)
{
    Ref<CTexture> tex(NewTexture(4, 4, [](int, int) { return 0xffffffffu; }));
    SMatrix m = SMatrix::Identity();
    // The translation sits in the fourth row, and one clip unit is half the screen, 512 by 384
    // pixels. Clip y points up, so moving down takes a negative value.
    m.m[3][0] = 100.0f / 512;  // world translation: 100 pixels right
    m.m[3][1] = -50.0f / 384;  // 50 pixels down
    device->SetTransform(ETransform::World, m);
    Begin();
    DrawBlit(device.get(), tex.get(), ScreenQuad(0, 0, 8, 8, 0, 0, 0, 4, 4, 4, 4));
    const auto px = End();
    EXPECT_EQ(At(px, 104, 54), 0xffffffffu);
    EXPECT_EQ(At(px, 4, 4), 0xff000000u);
}

TEST_F(QuadTest, HugeAndBrokenVerticesAreClippedOrDropped)
{
    Ref<CTexture> tex(NewTexture(4, 4, [](int, int) { return Argb(255, 0, 255, 0); }));
    Begin();
    // The rectangle is centred on the screen's origin corner and reaches a million pixels each
    // way, so it covers the whole screen even when turned.
    DrawBlit(device.get(), tex.get(), ScreenQuad(-1e6f, -1e6f, 2e6f, 2e6f, 0.3f, 0, 0, 4, 4, 4, 4));
    SQuad bad = ScreenQuad(10, 10, 8, 8, 0, 0, 0, 4, 4, 4, 4, Argb(255, 255, 0, 0));
    // Vertices 1 and 2 belong to both triangles of the strip, so each triangle has a NaN position
    // and an infinite texture coordinate.
    bad.v[1].x = std::nanf("");
    bad.v[2].u = INFINITY;
    DrawBlit(device.get(), tex.get(), bad);
    const auto px = End();
    for (int y = 0; y < 768; y += 97)
        for (int x = 0; x < 1024; x += 89)
            ASSERT_EQ(At(px, x, y), Argb(255, 0, 255, 0)) << x << "," << y;
}

}  // namespace
