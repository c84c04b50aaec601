#pragma once
// vosk::CSliderSprite: a bottom part (the track) and a top part placed by a value between 0
// and 1: with resize set the top part's width grows with the value over the top rect,
// otherwise the top part's middle travels along it. The slider owns both parts (each made
// by the sprite factory from a file name and attached to the root); it draws nothing
// itself and is not attached. Its own rect and z stay as they are: position and depth go
// to the parts. Its record is type "sprite_slider". Main thread only.

#include <string>

#include "vosk/gfx/sprite.h"
#include "vosk/utils/math/rect.h"

namespace vosk {

class CSliderSprite : public CSprite
{
public:
    CSliderSprite() = default;
    // Deletes both parts.
    ~CSliderSprite() override;

    int GetType() const override;
    void Serialize(CXmlFileSys& fs) override;
    void Resize(int w, int h) override;
    // The bottom part at z, the top part just in front of it.
    void SetZ(int z) override;
    void SetAlpha(unsigned char alpha) override;
    // Moves the bottom rect there and the top rect along with it.
    void SetPosition(int x, int y) override;
    void PlayAnimation(const std::string& name) override;
    void SetUseCamera(bool use) override;

    // Clamped to [0, 1]; a change places the parts.
    void SetValue(float value);
    float GetValue() const { return value; }
    void UpdateParts();

    CSprite* GetTop() const { return top; }
    CSprite* GetBottom() const { return bottom; }
    CRect<int> GetTopRect() const { return topRect; }
    CRect<int> GetBottomRect() const { return bottomRect; }
    bool GetResize() const { return resize; }

private:
    void DeleteParts();

    CSprite* top = nullptr;
    CSprite* bottom = nullptr;
    CRect<int> topRect;
    CRect<int> bottomRect;
    float value = 1.0f;
    bool resize = true;
};

}  // namespace vosk
