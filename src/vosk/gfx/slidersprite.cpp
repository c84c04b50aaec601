/*
 * Places two sprites from one value and two stored rectangles. Setting the value or the position,
 * or reading a record, ends in UpdateParts, which works out both places afresh from topRect,
 * bottomRect and value, so rounding never adds up. Either part may be missing, and each use tests
 * for that.
 */
#include "vosk/gfx/slidersprite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "vosk/gfx/spritefactory.h"
#include "vosk/utils/xml/xml.h"

namespace vosk {

namespace {

// Truncates toward zero into int; values beyond int (or not numbers) give the nearest
// end (0), so absurd numbers of a file place a part far away instead of overflowing.
int64_t Trunc(double v)
{
    // std::clamp would hand a NaN through, because comparisons with it are false, and converting
    // it to an integer is undefined.
    if (std::isnan(v))
        return 0;
    return int64_t(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

int SliderToInt(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

CSliderSprite::~CSliderSprite() { DeleteParts(); }

void CSliderSprite::DeleteParts()
{
    delete top;
    top = nullptr;
    delete bottom;
    bottom = nullptr;
}

int CSliderSprite::GetType() const { return kSpriteSlider; }

void CSliderSprite::Serialize(CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    std::string topName = top ? top->GetFileName() : std::string();
    std::string bottomName = bottom ? bottom->GetFileName() : std::string();
    if (fs.IsWriting()) {
        std::string type = CSpriteFactory::GetSpriteTypeName(kSpriteSlider);
        VOSK_XML_ATTRIBUTE(fs, "type", type);
    }
    VOSK_XML_ATTRIBUTE(fs, "resize_rect", resize);
    VOSK_XML_ELEMENT(fs, "BottomRect", bottomRect);
    VOSK_XML_ELEMENT(fs, "TopRect", topRect);
    VOSK_XML_ELEMENT(fs, "TopSprite", topName);
    VOSK_XML_ELEMENT(fs, "BottomSprite", bottomName);
    VOSK_XML_ELEMENT(fs, "Value", value);
    if (!fs.IsReading())
        return;

    CSpriteFactory::CReadScope scope(false);
    // The old parts go only after their names were copied into the strings above.
    DeleteParts();
    CSpriteFactory* factory = CSpriteFactory::GetSingleton();
    bottom = factory->LoadSprite(bottomName);
    top = factory->LoadSprite(topName);
    if (bottom)
        bottom->SetRect(bottomRect);
    UpdateParts();
}

void CSliderSprite::Resize(int, int) {}

void CSliderSprite::SetZ(int z)
{
    if (bottom)
        bottom->SetZ(z);
    // A smaller z lies further in front. At INT_MIN both parts share the depth, since subtracting
    // one would overflow.
    if (top)
        top->SetZ(z == INT_MIN ? z : z - 1);
}

void CSliderSprite::SetAlpha(unsigned char alpha)
{
    StoreAlpha(alpha);
    if (bottom)
        bottom->SetAlpha(alpha);
    if (top)
        top->SetAlpha(alpha);
}

void CSliderSprite::SetPosition(int x, int y)
{
    // The old corner is needed for the step the top rect takes: with the bottom at x 10 and the
    // top at 14, moving to 50 puts the top at 54. Without a bottom part the step is 0.
    const int64_t oldX = bottomRect.x, oldY = bottomRect.y;
    if (bottom) {
        bottomRect.x = x;
        bottomRect.y = y;
    }
    if (top) {
        topRect.x = SliderToInt(topRect.x + (bottomRect.x - oldX));
        topRect.y = SliderToInt(topRect.y + (bottomRect.y - oldY));
    }
    UpdateParts();
}

void CSliderSprite::PlayAnimation(const std::string& name)
{
    if (bottom)
        bottom->PlayAnimation(name);
    if (top)
        top->PlayAnimation(name);
}

void CSliderSprite::SetUseCamera(bool use)
{
    if (bottom)
        bottom->SetUseCamera(use);
    if (top)
        top->SetUseCamera(use);
}

void CSliderSprite::SetValue(float v)
{
    // A value that is not a number is no position.
    if (std::isnan(v))
        return;
    v = std::clamp(v, 0.0f, 1.0f);
    // Compared after clamping, so 1.7 on a slider already at 1 changes nothing.
    if (v == value)
        return;
    value = v;
    UpdateParts();
}

void CSliderSprite::UpdateParts()
{
    if (top) {
        // Products in single precision, as the value is kept.
        if (resize) {
            // A top rect 200 wide at value 0.25 gives a part 50 wide; its left edge stays.
            top->SetRect(CRect<int>(topRect.x, topRect.y, SliderToInt(Trunc(value * float(topRect.w))), topRect.h));
        } else {
            // With topRect.x 100, width 200, value 0.25 and a part 20 wide, x is 100 + 50 - 10 =
            // 140. The sum is made in 64 bits because the three terms together can leave int.
            const int64_t x = int64_t(topRect.x) + Trunc(float(topRect.w) * value) + Trunc(float(top->GetRect().w) * -0.5f);
            top->SetPosition(SliderToInt(x), topRect.y);
        }
    }
    if (bottom)
        bottom->SetRect(bottomRect);
}

}  // namespace vosk
