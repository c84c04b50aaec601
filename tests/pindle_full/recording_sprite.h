#pragma once
// CRecordingSprite: a sprite on a fake CPU surface (transforms copy, so a resize changes its rectangle) that
// records the animations it is told to play, its visibility and its text.

#include <string>
#include <vector>

#include "vosk/gfx/sprite.h"
#include "vosk/gfx/sprite_fakes.h"

namespace spritetest {

// The fake surface factory for the scope's life, so that sprites free their surfaces;
// declare it before the sprites.
class CFakeGfxScope
{
public:
    CFakeGfxScope() { Gfx::SetGfxFactory(new CFakeFactory); }
    ~CFakeGfxScope() { Gfx::DeleteGfxFactory(); }
    CFakeGfxScope(const CFakeGfxScope&) = delete;
    CFakeGfxScope& operator=(const CFakeGfxScope&) = delete;
};

class CRecordingSprite : public vosk::CSprite
{
public:
    CRecordingSprite(int x, int y, int w, int h) : vosk::CSprite(new CFakePixel(w, h, 0xff0000ffu, ETransforms::Copies))
    {
        SetPosition(x, y);
    }

    void PlayAnimation(const std::string& name) override
    {
        played.push_back(name);
        if (journal)
            journal->push_back(label + ":" + name);
    }
    void SetVisible(bool shown) override
    {
        visible = shown;
        ++visibilityCalls;
        vosk::CSprite::SetVisible(shown);
    }
    void SetText(const std::string& value) override { text = value; }
    std::string GetText() const override { return text; }

    std::string LastPlayed() const { return played.empty() ? std::string() : played.back(); }

    std::vector<std::string> played;
    std::vector<std::string>* journal = nullptr;  // also gets "label:animation"
    std::string label;
    bool visible = true;
    int visibilityCalls = 0;
    std::string text;
};

}  // namespace spritetest
