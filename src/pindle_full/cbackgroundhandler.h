#pragma once
// A level's background: a picture painted from drawing data (strokes drawn onto the
// background in the editor), an optional picture from a file, and a list of background
// elements that scripts and the first user pin show and hide.
//
// pindle::CBackgroundHandler is stored as the content of the level's "Background" element:
// "BackgroundDrawingData" (a drawing collection), "BackgroundFile" (the file picture's name,
// empty when there is none) and "BackgroundHandler" with one "BackgroundElement" per element
// ("ExternalBackgroundElement" with "filename" and "id" is read as AddElement and written back
// inline).
//
// pindle::CBackgroundDrawingDataImage is an element: attributes "id" and "type" (its
// visibility: "show_always", "show_after_userpin", "hide_after_userpin", "hidden"; any other
// text is "show_always"), then "BackgroundDrawingData" and "BackgroundFile". Elements of
// "show_always" and "hide_after_userpin" are shown when read, the others start hidden; the
// first Trigger shows "show_after_userpin" and hides "hide_after_userpin" elements, once.
// Show fades the picture in over 1000 ms (the strokes painted progressively when the
// gameplay option drawingAnimationDuration is not 0); Hide fades it out and forgets the
// strokes, so showing it again brings back only the file picture.
//
// File names from levels and scripts (element files, background and element pictures) must
// pass pindle::IsSafeDataPath; a refused name loads nothing and logs one line.
// Main thread only.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace vosk {
class CSprite;
}

namespace pindle {

class CPindleDrawingData;
class CPindleDrawingDataCollection;

class IBackgroundImage
{
public:
    virtual ~IBackgroundImage() = default;
    virtual bool GetFlag() = 0;
    // The first user pin was placed.
    virtual void Trigger() = 0;
    virtual void Serialize(vosk::CXmlFileSys&) {}
};

class CBackgroundDrawingDataImage : public IBackgroundImage
{
public:
    enum EVisibility
    {
        kShowAlways = 0,
        kShowAfterUserPin = 1,
        kHideAfterUserPin = 2,
        kHidden = 3
    };

    CBackgroundDrawingDataImage();
    ~CBackgroundDrawingDataImage() override;
    CBackgroundDrawingDataImage(const CBackgroundDrawingDataImage&) = delete;
    CBackgroundDrawingDataImage& operator=(const CBackgroundDrawingDataImage&) = delete;

    static std::string GetVisibilityName(int visibility);
    // Unknown names are kShowAlways.
    static int GetVisibilityByName(const std::string& name);

    bool GetFlag() override { return false; }
    void Trigger() override;
    void Serialize(vosk::CXmlFileSys& fs) override;

    void Show();
    void Hide();

    int GetVisibility() const { return visibility; }
    bool IsTriggered() const { return triggered; }
    bool IsHidden() const { return hidden; }
    const std::string& GetId() const { return id; }
    void SetId(const std::string& newId) { id = newId; }
    const std::string& GetFileName() const { return fileName; }
    vosk::CSprite* GetSprite() const { return sprite.Get(); }
    CPindleDrawingDataCollection* GetDrawingData() const { return drawingData.get(); }

private:
    void Reset();

    int visibility = kShowAlways;
    bool triggered = false;
    vosk::CSmartPtr<vosk::CSprite> sprite;
    std::string fileName;
    std::string id;
    bool hidden = true;
    std::unique_ptr<CPindleDrawingDataCollection> drawingData;
};

class CBackgroundHandler
{
public:
    CBackgroundHandler();
    ~CBackgroundHandler();
    CBackgroundHandler(const CBackgroundHandler&) = delete;
    CBackgroundHandler& operator=(const CBackgroundHandler&) = delete;

    // Deletes the drawing data and the elements, drops every sprite.
    void Clear();
    void Serialize(vosk::CXmlFileSys& fs);

    // A stroke drawn onto the background: its sprite is kept on screen (without one, a blank
    // screen-sized canvas becomes the drawing sprite when there is none), and the drawing (taken
    // over) joins the drawing data.
    void AddDrawing(CPindleDrawingData* drawing, const vosk::CSmartPtr<vosk::CSprite>& strokeSprite);
    // The background becomes the file's picture alone (older levels store only its name); a
    // refused name loads nothing.
    void SetBackgroundFile(const std::string& fileName);
    // Appends an element read from the file (root "BackgroundData"), with the given id.
    void AddElement(const std::string& fileName, const std::string& id);
    // The first element with the id; no match does nothing.
    void ShowElement(const std::string& id);
    void HideElement(const std::string& id);
    // Trigger on every element in order.
    void TriggerElements();

    vosk::CSprite* GetDrawingSprite() const { return drawingSprite.Get(); }
    vosk::CSprite* GetFileSprite() const { return fileSprite.Get(); }
    const std::vector<vosk::CSmartPtr<vosk::CSprite>>& GetStrokeSprites() const { return strokeSprites; }
    CPindleDrawingDataCollection* GetDrawingData() const { return drawingData.get(); }
    const std::list<IBackgroundImage*>& GetElements() const { return *elements; }

private:
    void ClearElements();

    vosk::CSmartPtr<vosk::CSprite> drawingSprite;
    vosk::CSmartPtr<vosk::CSprite> fileSprite;
    std::vector<vosk::CSmartPtr<vosk::CSprite>> strokeSprites;
    std::unique_ptr<CPindleDrawingDataCollection> drawingData;
    std::unique_ptr<std::list<IBackgroundImage*>> elements;  // owned elements
};

}  // namespace pindle
