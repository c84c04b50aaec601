/*
 * Paints strokes onto sprites by stamping alpha grids at regular distances along line segments. A
 * brush holds images, each with a base grid loaded from a picture's alpha channel and perhaps a
 * turned copy. The line functions hand a segment to the stepper, which finds the stamp points;
 * each stamp then goes through the image and the surface's blitter, with a mixer that combines
 * brush colour and pixel. Distance and dash state stay in the brush between segments, so the
 * segments of one stroke must come in order, with ResetStroke before a new stroke.
 */
#include "vosk/gfx/cbrush.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vosk/gfx/sprite.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/math/mathutils.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/xml/xml_file.h"

namespace vosk {

// Brush types -------------------------------------------------------------------------------

namespace {

// Indexed by the type number, so the order here must match the brush type constants; the names are
// also what brush files store.
const char* const kBrushTypeNames[] = {"brush_pindle", "brush_normal_alpha", "brush_eraser"};

// trunc(v) of a mixed channel, which lies in 0..255 (up to rounding above 255).
unsigned char Channel(float v) { return static_cast<unsigned char>(std::min(math::TruncateToInt(v), 255)); }

// Colour of the pindle and normal-alpha mixers: the source's on black, else blended by the
// source alpha. Single precision throughout.
void BlendColor(const CPixelColor& s, const CPixelColor& d, CPixelColor& out)
{
    // Black counts as unpainted and takes the source colour whole, whatever the source alpha, so a
    // faint stamp on it is not darkened. Otherwise the channels are weighted: source alpha 51
    // gives f = 0.2, and red 200 over red 100 becomes 40 + 80 = 120. The alpha of the result is
    // left to the calling mixer.
    if (d.r == 0 && d.g == 0 && d.b == 0) {
        out.r = s.r;
        out.g = s.g;
        out.b = s.b;
        return;
    }
    const float f = float(s.a) / 255.0f;
    const float g = 1.0f - f;
    out.r = Channel(f * float(s.r) + g * float(d.r));
    out.g = Channel(f * float(s.g) + g * float(d.g));
    out.b = Channel(f * float(s.b) + g * float(d.b));
}

}  // namespace

std::string GetBrushTypeName(int type)
{
    if (type < 0 || type > 2)
        return std::string();
    return kBrushTypeNames[type];
}

int GetBrushTypeNumber(const std::string& name)
{
    // A name that is not in the table gives the pindle type, the same fallback GetBrushMixer uses
    // for an unknown number.
    for (int i = 0; i < 3; ++i)
        if (name == kBrushTypeNames[i])
            return i;
    return kBrushPindle;
}

// Mixers -------------------------------------------------------------------------------------

CPindleMixer* CPindleMixer::GetInstance()
{
    static CPindleMixer instance;
    return &instance;
}

CPixelColor CPindleMixer::Mix(const CPixelColor& s, const CPixelColor& d, unsigned char limit) const
{
    // Must come before the blend: on a black pixel BlendColor would copy the source colour even at
    // alpha 0.
    if (s.a == 0)
        return d;
    CPixelColor out(d.r, d.g, d.b, d.a);
    BlendColor(s, d, out);
    // A stronger source pulls the alpha part of the way up: source 200 over 100 gives 100 + 100 *
    // 200 / 255, truncated to 178. A source that is not stronger adds half of itself: 100 over 200
    // gives 250. Both stop at the limit, and a pixel already at or above the limit keeps its alpha
    // while its colour still changes.
    if (d.a < limit) {
        float t;
        if (s.a > d.a)
            t = float(d.a) + float(int(s.a) - int(d.a)) * float(s.a) / 255.0f;
        else
            t = float(d.a) + float(s.a) * 0.5f;
        out.a = Channel(std::min(t, float(limit)));
    }
    return out;
}

CNormalAlphaMixer* CNormalAlphaMixer::GetInstance()
{
    static CNormalAlphaMixer instance;
    return &instance;
}

CPixelColor CNormalAlphaMixer::Mix(const CPixelColor& s, const CPixelColor& d, unsigned char limit) const
{
    if (s.a == 0)
        return d;
    CPixelColor out(d.r, d.g, d.b, d.a);
    BlendColor(s, d, out);
    // Alphas simply add up, so repeated stamps build quickly to the limit: 200 + 100 with a limit
    // of 180 gives 180. Unlike the pindle mixer, a pixel that was above the limit is brought down
    // to it.
    const float sum = float(s.a) / 255.0f + float(d.a) / 255.0f;
    const int t = math::TruncateToInt(255.0f * sum);
    out.a = static_cast<unsigned char>(std::max(0, std::min(t, int(limit))));
    return out;
}

CEraserMixer* CEraserMixer::GetInstance()
{
    static CEraserMixer instance;
    return &instance;
}

CPixelColor CEraserMixer::Mix(const CPixelColor& s, const CPixelColor& d, unsigned char) const
{
    if (s.a == 0 || d.a == 0)
        return d;
    CPixelColor out(d.r, d.g, d.b, d.a);
    // Erasing scales the alpha and leaves the colour alone: source alpha 51 turns 200 into 160,
    // and 255 turns any alpha into 0. The limit plays no part.
    const float left = (1.0f - float(s.a) / 255.0f) * float(d.a);
    out.a = Channel(std::max(0.0f, std::min(left, 255.0f)));
    return out;
}

IColorMixer* GetBrushMixer(int type)
{
    // The mixers are shared static objects without state of their own here, so images may keep the
    // pointer and must not delete it.
    switch (type) {
    case kBrushNormalAlpha:
        return CNormalAlphaMixer::GetInstance();
    case kBrushEraser:
        return CEraserMixer::GetInstance();
    default:
        return CPindleMixer::GetInstance();
    }
}

// Alpha grids --------------------------------------------------------------------------------

CAlphaGrid::CAlphaGrid(int w, int h, const std::string& fileName) : name(fileName)
{
    // A size below 1 leaves the grid without cells, though it keeps its name.
    if (w < 1 || h < 1)
        return;
    width = w;
    height = h;
    pitch = w;
    values.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
}

int CAlphaGrid::GetValue(int x, int y) const
{
    // Reading outside gives 0 instead of failing. Sample depends on this for the neighbours of the
    // last row and column, and for the corners of a turned grid.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return values[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)];
}

void CAlphaGrid::SetValue(int x, int y, int value)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    values[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)] = value;
}

int CAlphaGrid::Sample(float px, float py) const
{
    // The point is measured from the grid's centre and moved to cell coordinates. With width 4, px
    // = -1.5 gives a = 0.5, so cells 0 and 1 count half each. The four surrounding cells are
    // blended this way in both directions, and the 0.5 added at the end rounds the result. Past
    // the right and bottom edges values fade into 0, while a point left of or above cell 0 gives 0
    // at once.
    const float a = px + float(width) * 0.5f;
    const float b = py + float(height) * 0.5f;
    // Also refuses NaN, and points beyond every grid (whose truncation would not fit an int).
    if (!(a >= 0.0f && b >= 0.0f) || a > 1.0e9f || b > 1.0e9f)
        return 0;
    const int ix = int(a), iy = int(b);
    const float fx = a - float(ix), fy = b - float(iy);
    const float tl = float(GetValue(ix, iy)), tr = float(GetValue(ix + 1, iy));
    const float bl = float(GetValue(ix, iy + 1)), br = float(GetValue(ix + 1, iy + 1));
    return math::TruncateToInt(fy * (bl * (1.0f - fx) + fx * br) + ((1.0f - fx) * tl + fx * tr) * (1.0f - fy) + 0.5f);
}

std::unique_ptr<CAlphaGrid> LoadAlphaGrid(const std::string& fileName)
{
    IPixel* image = Gfx::LoadImage(fileName, kColorKeyMagenta);
    if (!image || image->IsNull())
        return nullptr;
    const CPixelArray pixels = image->GetPixelData();
    Gfx::FreeImage(image);
    // A surface without pixels (its texture not made) gives no grid either.
    if (pixels.IsEmpty())
        return nullptr;
    // Only the alpha channel is kept; the colour of a stamp comes from the brush, not from the
    // picture.
    auto grid = std::make_unique<CAlphaGrid>(pixels.GetWidth(), pixels.GetHeight(), fileName);
    for (int y = 0; y < pixels.GetHeight(); ++y)
        for (int x = 0; x < pixels.GetWidth(); ++x)
            grid->SetValue(x, y, pixels.Get(x, y).a);
    return grid;
}

std::unique_ptr<CAlphaGrid> RotateAlphaGrid(const CAlphaGrid& grid, float angle)
{
    // An angle that is not finite would make the new size meaningless, so it counts as no turn.
    if (!std::isfinite(angle))
        angle = 0.0f;
    const float c = math::Cos(angle), s = math::Sin(angle);
    // The turned half-diagonals: one corner of each diagonal, R(angle) applied.
    const float hw = float(grid.GetWidth()) / 2.0f, hh = float(grid.GetHeight()) / 2.0f;
    // f becomes the largest distance from the centre, along either axis, that a turned corner
    // reaches. Two corners are enough, because the other two are their mirror images through the
    // centre.
    float f = 0.0f;
    for (const float cornerX : {-hw, hw}) {
        const float cy = -hh;
        const float tx = c * cornerX - s * cy, ty = s * cornerX + c * cy;
        f = std::max({f, std::fabs(tx), std::fabs(ty)});
    }
    // The result is a square that holds the turned grid. A 4 x 4 grid turned by 45 degrees has f =
    // 2.83 and gives 7 x 7; without a turn f = 2 gives 5 x 5, whose last row and column sample
    // outside the old grid and stay 0.
    const int n = math::TruncateToInt(2.0f * f + 1.5f);
    auto turned = std::make_unique<CAlphaGrid>(n, n);
    // Each cell samples the old grid at R(-angle) x (i - f, j - f).
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Going from each new cell back to the old grid fills every cell exactly once; moving
            // old cells forward could leave holes.
            const float px = float(i) - f, py = float(j) - f;
            turned->SetValue(i, j, grid.Sample(c * px + s * py, -s * px + c * py));
        }
    return turned;
}

CRect<int> StampAlphaGrid(CPixelBuffer& buffer, int clipWidth, int clipHeight, const CAlphaGrid& grid, int centerX,
                          int centerY, const CPixelColor& color, const IColorMixer& mixer, unsigned char alphaLimit)
{
    const long long w = grid.GetWidth(), h = grid.GetHeight();
    const long long targetW = std::min(clipWidth, buffer.width), targetH = std::min(clipHeight, buffer.height);
    // trunc(w * 0.5 + 0.5) is (w + 1) / 2 for sizes of 0 and above.
    const long long left = centerX - (w + 1) / 2, top = centerY - (h + 1) / 2;
    // Clips the stamp to the target, moving the grid's start by whatever is cut off at the left or
    // top. With w = 5 and centerX = 1, left is -2, so sx = 2, sw = 3 and x0 = 0. If the target is
    // only 2 wide, left + w = 3 takes off one more column and grid columns 2 and 3 land on pixels
    // 0 and 1. The right and bottom cuts use the unclipped left and top, so both sides can be cut
    // together.
    long long x0 = left, y0 = top, sx = 0, sy = 0, sw = w, sh = h;
    if (x0 < 0) {
        sx = -x0;
        sw = x0 + w;
        x0 = 0;
    }
    if (y0 < 0) {
        sy = -y0;
        sh = y0 + h;
        y0 = 0;
    }
    if (targetW < left + w)
        sw -= left + w - targetW;
    if (targetH < top + h)
        sh -= top + h - targetH;
    if (sw <= 0 || sh <= 0)
        return CRect<int>(0, 0, 0, 0);

    const long long pitch = grid.GetPitch();
    // The colour's own alpha is not used; the source alpha is set per pixel from the grid, and the
    // cap arrives separately as alphaLimit.
    CPixelColor source(color.r, color.g, color.b, 0);
    CPixelColor destination;
    for (long long r = 0; r < sh; ++r) {
        uint32_t* row = &buffer.Pixel(int(x0), int(y0 + r));
        for (long long q = 0; q < sw; ++q) {
            const long long k = (r + sy) * pitch + q + sx;
            if (k >= w * h)
                continue;
            const int value = grid.At(int(k));
            if (value == 0)
                continue;
            destination.Set32(row[q]);
            source.a = static_cast<unsigned char>(value & 0xff);
            row[q] = mixer.Mix(source, destination, alphaLimit).Get32();
        }
    }
    // The rectangle covers the clipped stamp in buffer coordinates, including pixels that a grid
    // value of 0 left untouched.
    return CRect<int>(int(x0), int(y0), int(sw), int(sh));
}

// Brush images -------------------------------------------------------------------------------

CBrushImage::CBrushImage() : mixer(CPindleMixer::GetInstance()) {}

CBrushImage::~CBrushImage() = default;

void CBrushImage::SetPosition(int px, int py)
{
    x = px;
    y = py;
}

void CBrushImage::SetColor(const CPixelColor& c) { color = c; }

void CBrushImage::SetGrid(std::unique_ptr<CAlphaGrid> grid)
{
    // The turned copy was made from the old base, so it must go when the base changes. A null grid
    // is allowed and leaves the size at 0 x 0.
    turned.reset();
    base = std::move(grid);
    width = base ? base->GetWidth() : 0;
    height = base ? base->GetHeight() : 0;
}

void CBrushImage::SetAngle(float radians)
{
    if (!base)
        return;
    // Turns from the base each time, so the angle is absolute and repeated turns do not add up
    // blur. The image's size becomes that of the turned grid, which can be larger than the base.
    turned = RotateAlphaGrid(*base, radians);
    width = turned->GetWidth();
    height = turned->GetHeight();
}

void CBrushImage::DrawOn(CSprite* target)
{
    if (!GetGrid() || !target)
        return;
    // The image's position and the sprite's share one coordinate space; the sprite's position is
    // taken off to reach pixels of its surface. A brush at x = 110 on a sprite at x = 100 is
    // centred on pixel column 10.
    DrawOnSurface(target->GetImage(target), target->GetX(), target->GetY());
}

void CBrushImage::DrawOnSurface(IPixel* surface, int originX, int originY)
{
    const CAlphaGrid* grid = GetGrid();
    if (!grid || !surface || surface->IsNull())
        return;
    IBrushBlittingInterface* blitter = surface->GetBrushBlitter();
    if (!blitter)
        return;
    // Computed wide: positions far outside stay far outside.
    const long long cx = static_cast<long long>(x) - originX, cy = static_cast<long long>(y) - originY;
    const auto clampToInt = [](long long v) { return int(std::clamp<long long>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    // The colour's alpha travels twice, but only this last argument acts as the limit on how
    // opaque a stamp may make a pixel. The shape and strength come from the grid.
    blitter->BlitBrush(surface, grid, clampToInt(cx), clampToInt(cy), color, mixer, color.a);
}

void CBrushImageRef::Serialize(CXmlFileSys& fs)
{
    if (fs.IsWriting()) {
        // Only the base grid's file name is saved. A turned copy is not, and an image without a
        // base grid writes no attribute.
        CBrushImage* image = Get();
        if (image && image->GetBaseGrid()) {
            std::string file = image->GetBaseGrid()->GetName();
            VOSK_XML_ATTRIBUTE(fs, "image_file", file);
        }
        return;
    }
    std::string file;
    VOSK_XML_ATTRIBUTE(fs, "image_file", file);
    CBrushImage* image = new CBrushImage;
    *this = image;
    // The reference already holds the new image here, so a file that fails to load leaves an image
    // without a base grid, not an empty reference. CBrush::ReadFile tests for both.
    image->SetGrid(LoadAlphaGrid(file));
}

// Brushes ------------------------------------------------------------------------------------

CBrush::CBrush() : size(20.0f, 20.0f), color(255, 255, 255, 255) {}

void CBrush::SetColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    // An alpha of 0 means fully opaque here. Since the alpha becomes the stamp's limit, 0 would
    // otherwise let the pindle mixer raise no alpha at all.
    color = CPixelColor(r, g, b, a == 0 ? 255 : a);
}

math::CVector2<int> CBrush::GetSize() const
{
    return math::CVector2<int>(math::TruncateToInt(size.x + 0.5f), math::TruncateToInt(size.y + 0.5f));
}

math::CVector2<int> CBrush::GetHalfSize() const
{
    // Rounded from the exact size, not from GetSize: 29 gives 14.5, which rounds to 15.
    return math::CVector2<int>(math::TruncateToInt(size.x * 0.5f + 0.5f), math::TruncateToInt(size.y * 0.5f + 0.5f));
}

int CBrush::GetRadius() const
{
    const math::CVector2<int> half = GetHalfSize();
    return std::max(half.x, half.y);
}

void CBrush::AddImage(const CBrushImageRef& image)
{
    if (image.IsNull() || !image->GetBaseGrid())
        return;
    // The image takes on the mixer of this brush's type, replacing the one it had. The brush's
    // size is not recalculated here; only ReadFile derives it from the images.
    image->SetMixer(GetBrushMixer(type));
    images.push_back(image);
    if (currentImage.IsNull())
        currentImage = images.front();
}

void CBrush::SetType(int brushType)
{
    type = brushType;
    // Each image keeps its own mixer pointer, so changing the type alone would leave them painting
    // the old way.
    for (CBrushImageRef& image : images)
        image->SetMixer(GetBrushMixer(type));
}

void CBrush::ResetStroke()
{
    // Without this a new stroke would place its first stamp by the distance left over from the
    // last one and continue its dash. An angle of 0 tells the stepper that no direction has been
    // taken yet.
    dashPosition = 0;
    carried = 0;
    angle = 0;
}

void CBrush::ChooseNextImage()
{
    // The pick is random and may repeat the same image. Without images the current one stays as it
    // is.
    if (!images.empty())
        currentImage = images[static_cast<size_t>(Random(0, int(images.size()) - 1))];
}

void CBrush::Serialize(CXmlFileSys& fs)
{
    if (fs.IsReading())
        ReadFile(fs);
    else if (fs.IsWriting())
        WriteFile(fs);
}

void CBrush::WriteFile(CXmlFileSys& fs)
{
    // Colour and size are not written. ReadFile works the size out again from the images and the
    // scatter, and leaves the colour as it was.
    std::string typeName = GetBrushTypeName(type);
    VOSK_XML_ATTRIBUTE(fs, "type", typeName);
    XmlContainerToNodes(fs, images, "BrushImage");
    VOSK_XML_ELEMENT(fs, "ScatterVector", scatter);
    VOSK_XML_ELEMENT(fs, "AngleJitter", angleJitter);
    VOSK_XML_ELEMENT(fs, "Repeat", repeat);
    VOSK_XML_ELEMENT(fs, "Spacing", spacing);
    VOSK_XML_ELEMENT(fs, "RotateBasedOnVelocity", rotateBasedOnVelocity);
}

void CBrush::ReadFile(CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    // Without the attribute the brush keeps its present type. The type has to be known before the
    // mixers are handed out below.
    if (fs.current->HasAttribute("type")) {
        std::string typeName;
        VOSK_XML_ATTRIBUTE(fs, "type", typeName);
        type = GetBrushTypeNumber(typeName);
    }

    // The images that load, and the largest grid size among them.
    images.clear();
    int maxW = 0, maxH = 0;
    for (int i = 0; i < fs.current->GetChildCount(); ++i) {
        CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() != "BrushImage")
            continue;
        CBrushImageRef image;
        XmlConvertTo(child, image);
        if (image.IsNull() || !image->GetBaseGrid())
            continue;
        images.push_back(image);
        maxW = std::max(maxW, image->GetWidth());
        maxH = std::max(maxH, image->GetHeight());
    }
    // The diagonal of the largest grid, so that turned images fit.
    const float diagonal = math::Sqrt(float(maxW) * float(maxW) + float(maxH) * float(maxH));
    // Grids of 30 x 40 give a diagonal of 50. The largest width and height are taken separately,
    // so they may come from different images.
    size = math::CVector2<float>(diagonal, diagonal);
    currentImage = nullptr;
    if (!images.empty())
        currentImage = images.front();
    for (CBrushImageRef& image : images)
        image->SetMixer(GetBrushMixer(type));

    VOSK_XML_ELEMENT(fs, "ScatterVector", scatter);
    VOSK_XML_ELEMENT(fs, "AngleJitter", angleJitter);
    VOSK_XML_ELEMENT(fs, "Repeat", repeat);
    VOSK_XML_ELEMENT(fs, "Spacing", spacing);
    VOSK_XML_ELEMENT(fs, "RotateBasedOnVelocity", rotateBasedOnVelocity);

    // Absurd numbers would carry into every position and size (and their random ranges
    // overflow to infinity).
    const std::pair<const char*, float*> numbers[] = {{"ScatterVector x", &scatter.x},
                                                      {"ScatterVector y", &scatter.y},
                                                      {"AngleJitter", &angleJitter},
                                                      {"Repeat", &repeat},
                                                      {"Spacing", &spacing}};
    // Written as a negated comparison so that NaN, which fails every comparison, is replaced as
    // well.
    for (const auto& number : numbers)
        if (!(std::fabs(*number.second) <= kMaxBrushSegment)) {
            CLog::GetSingleton()->Warning() << "CBrush: \"" << number.first << "\" is " << *number.second
                                            << ", beyond " << kMaxBrushSegment << ": 0 is used" << std::endl;
            *number.second = 0.0f;
        }
    if (!(repeat >= kMinBrushRepeat))
        CLog::GetSingleton()->Warning() << "CBrush: \"Repeat\" is " << repeat << ", below " << kMinBrushRepeat
                                        << " px: the brush makes one stamp per segment" << std::endl;

    // Has to follow the range check, so that a rejected scatter adds 0 instead of spoiling the
    // size.
    size.x += scatter.x;
    size.y += scatter.y;
    ResetStroke();
}

CBrush* LoadBrush(const std::string& fileName)
{
    // The caller owns the brush. It is returned whether or not the file could be read, so a
    // non-null result does not prove that it has images.
    CBrush* brush = new CBrush;
    LoadXmlFile<CBrush>(*brush, fileName, "Brush");
    return brush;
}

// Stepping along a segment -------------------------------------------------------------------

// The stepping shared by painting and by the stamp-position list. `stamp` gets each stamp
// point (x', y') whose dash position is above 0; `turn` makes the current image follow
// the segment's direction.
class CBrushStepper
{
public:
    template <class OnStamp>
    static void Step(CBrush& brush, const math::CVector2<int>& from, const math::CVector2<int>& to, bool turn,
                     const char* caller, OnStamp stamp);

    // One stamp, then the jitter turn and the next image.
    static void Stamp(CBrush& brush, const math::CVector2<int>& center, CSprite* target)
    {
        // Needs a current image and a target; DrawBrushStamp checks both.
        CBrushImage* image = brush.currentImage.Get();
        image->SetColor(brush.color);
        image->SetPosition(center.x, center.y);
        image->DrawOn(target);
        target->Invalidate();
        // The turn comes after drawing, so it shows only when this image is picked again.
        if (brush.angleJitter != 0.0f)
            image->SetAngle(RandomFloatInRange(0.0f, brush.angleJitter * 360.0f));
        brush.ChooseNextImage();
    }

private:
    // The cursor scattered: y is drawn before x.
    static math::CVector2<float> Scatter(const CBrush& brush, const math::CVector2<float>& cursor)
    {
        // Two separate statements fix the order of the random draws. As constructor arguments
        // their order would be up to the compiler, and the same random sequence could scatter
        // differently.
        const float y = cursor.y + RandomFloatInRange(-brush.scatter.y, brush.scatter.y);
        const float x = cursor.x + RandomFloatInRange(-brush.scatter.x, brush.scatter.x);
        return math::CVector2<float>(x, y);
    }

    static void UpdateDash(CBrush& brush)
    {
        // Stamps are made while the dash position is above 0, so dropping it by twice the spacing
        // once it passes the spacing opens a gap. With spacing 10 and repeat 4, stamps fall at 4,
        // 8 and 12; 12 becomes -8, the points at 16 and 20 are skipped, and 24 stamps again.
        // Spacing 0 turns dashes off.
        if (brush.spacing != 0.0f && brush.spacing < brush.dashPosition) {
            brush.dashPosition -= 2.0f * brush.spacing;
            if (brush.dashPosition > 0.0f)
                brush.dashPosition = 2.0f * brush.spacing;
        }
    }

    static float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

    // Turns the brush towards the direction, at most its maximum turn per stamp.
    static void Follow(CBrush& brush, const math::CVector2<float>& direction)
    {
        CBrushImage* image = brush.currentImage.Get();
        if (!brush.rotateBasedOnVelocity || !image)
            return;
        const float a = std::atan2(direction.y, direction.x);
        // The first direction of a stroke is taken at once, without the turn limit; later ones are
        // approached step by step.
        if (brush.angle == 0.0f) {
            brush.angle = a;
            image->SetAngle(a);
            return;
        }
        if (math::AlmostEqual(brush.angle, a, 0.005f))
            return;
        const float pi = 3.1415925f;
        // Takes the shorter way round: from 3.0 to -3.0 the difference is -6.0, which becomes
        // about 0.28 after adding a full turn. Only then is it cut to maxTurn, since cutting first
        // could turn the brush the wrong way.
        float delta = a - brush.angle;
        if (math::Abs(delta) > pi)
            delta -= 2.0f * Sign(delta) * pi;
        if (math::Abs(delta) > brush.maxTurn)
            delta = Sign(delta) * brush.maxTurn;
        brush.angle += delta;
        image->SetAngle(brush.angle);
    }
};

template <class OnStamp>
void CBrushStepper::Step(CBrush& brush, const math::CVector2<int>& from, const math::CVector2<int>& to, bool turn,
                         const char* caller, OnStamp stamp)
{
    const math::CVector2<float> start(from);
    const math::CVector2<float> d = math::CVector2<float>(to) - start;
    float length = d.Length();
    // The bound also limits how often the loop below can run, and the negated form refuses a
    // length that is NaN.
    if (!(length <= kMaxBrushSegment)) {
        CLog::GetSingleton()->Warning() << caller << ": the segment from (" << from.x << ", " << from.y
                                        << ") to (" << to.x << ", " << to.y << ") is longer than " << kMaxBrushSegment
                                        << " px and is not painted" << std::endl;
        return;
    }
    // A brush that does not advance stamps once, at the start, whatever its dash.
    if (!(brush.repeat >= kMinBrushRepeat)) {
        // This path leaves the carried distance and the dash position untouched. It also keeps the
        // loop below from running with a step too small to use up the length.
        stamp(Scatter(brush, start));
        brush.ChooseNextImage();
        return;
    }

    // The first stamp, Repeat past the last one of the previous segment.
    const float first = brush.repeat - brush.carried;
    // With repeat 10 and 4 carried over, the first stamp is due at 6. A shorter segment stamps
    // nothing and only adds its length. For a segment of 25 the stamps fall at 6 and 16, and the
    // remaining 9 are carried, so the next segment stamps after 1.
    if (length < first) {
        brush.carried += length;
        brush.dashPosition += length;
        return;
    }
    // With less than one repeat carried, first is above 0 and a segment of zero length has already
    // returned, so there is a direction to normalize.
    const math::CVector2<float> u = d.GetNormalized();
    math::CVector2<float> cursor = start + u * first;
    math::CVector2<float> point = Scatter(brush, cursor);
    brush.dashPosition += first;
    if (brush.dashPosition > 0.0f)
        stamp(point);
    UpdateDash(brush);
    length -= first;
    brush.carried = 0.0f;
    const math::CVector2<float> step = u * brush.repeat;
    brush.ChooseNextImage();

    // Every further Repeat pixels.
    while (length > 0.0f && brush.repeat <= length) {
        // The cursor itself stays on the line; scatter goes only into the point, so the offsets of
        // earlier stamps do not add up.
        cursor += step;
        point = Scatter(brush, cursor);
        brush.dashPosition += brush.repeat;
        if (turn)
            Follow(brush, u);
        if (brush.dashPosition > 0.0f)
            stamp(point);
        UpdateDash(brush);
        length -= brush.repeat;
    }

    // The rest counts towards the next segment's first stamp.
    if (length > 0.0f) {
        brush.carried += length;
        brush.dashPosition += length;
    }
}

void DrawBrushStamp(const math::CVector2<int>& center, CBrush* brush, CSprite* target)
{
    if (!target || !brush || brush->GetCurrentImage() == nullptr)
        return;
    CBrushStepper::Stamp(*brush, center, target);
}

void DrawBrushLine(const math::CVector2<int>& from, const math::CVector2<int>& to, CBrush* brush, CSprite* target)
{
    if (!brush || brush->GetCurrentImage() == nullptr)
        return;
    // A null target still moves the stroke on: DrawBrushStamp skips the drawing, but distance,
    // dash and angle advance as usual.
    CBrushStepper::Step(*brush, from, to, true, "DrawBrushLine", [brush, target](const math::CVector2<float>& p) {
        const math::CVector2<int> center(math::TruncateToInt(p.x + 0.5f), math::TruncateToInt(p.y + 0.5f));
        DrawBrushStamp(center, brush, target);
    });
}

void GetBrushLinePoints(const math::CVector2<int>& from, const math::CVector2<int>& to, CBrush* brush,
                        std::vector<math::CVector2<float>>& points)
{
    if (!brush)
        return;
    // Collecting points is not free of effects. It advances the brush's carried distance and dash,
    // draws random numbers and may change the current image, so calling it in the middle of a
    // stroke shifts the stamps that follow. Points are appended unrounded, and existing entries
    // stay.
    CBrushStepper::Step(*brush, from, to, false, "GetBrushLinePoints",
                        [&points](const math::CVector2<float>& p) { points.push_back(p); });
}

}  // namespace vosk
