#pragma once
// pindle::ILevelEditorCommandSet: what the level editor's toolbars (ceditortoolbars.h) ask of
// the editor (cleveleditor.h, which implements it), so that the toolbars need no more of it.

#include <string>

namespace pindle {

// The operations the editor's toolbars call.
class ILevelEditorCommandSet
{
public:
    virtual ~ILevelEditorCommandSet() = default;
    virtual void AddBallOnDrag(int x, int y) = 0;
    virtual void AddCollectableOnDrag(int x, int y) = 0;
    virtual void AddWallPinOnDrag(int x, int y, int graphic) = 0;
    virtual void AddGamePinOnDrag(int x, int y, int graphic) = 0;
    virtual void AddObjectOnDrag(const std::string& objectFile, int x, int y) = 0;
    virtual void SetDrawingTool(bool on) = 0;
    virtual void SetMovingTool(bool on) = 0;
    virtual void SetRopeTool(bool on) = 0;
    virtual bool IsDrawingTool() = 0;
    virtual bool IsMovingTool() = 0;
    virtual bool IsRopeTool() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
};

}  // namespace pindle
