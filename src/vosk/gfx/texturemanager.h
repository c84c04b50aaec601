#pragma once
// Textures of the Direct3D surfaces.
//
// vosk::CD3DTexture is the record of one texture; every record is in one process-wide
// instance list, so all textures can be released before a device reset and made again
// after it (names, sizes and CPU pixel copies survive). The texture manager shares
// textures loaded from files by file name with use counts; a file preloaded is held (keep)
// until it is unloaded, and the preload itself counts as no use. A texture's drawing
// helper (CD3DDrawingHelper) is its CPU pixel copy with a dirty rectangle; the graphics
// task copies dirty rectangles into the textures between frames.
//
// Load and buffer failures log one error line each while vosk::g_ReportImageErrors is on.
// The self-test "CTextureManagerTest" is registered by this unit's tester.
// Main thread only.

#include <map>
#include <string>

#include "vosk/designpatterns/singleton.h"
#include "vosk/gfx/pixel.h"
#include "vosk/tasks/autolist.h"

namespace platform {
namespace gfx {
class CTexture;
}  // namespace gfx
}  // namespace platform

namespace vosk {

class CD3DTexture;

// While false, failed image loads and buffers are not logged.
extern bool g_ReportImageErrors;
extern bool& logImageLoadErrors;

class CD3DDrawingHelper
{
public:
    // A buffer of the size, all 0; counts as live and sets the helpers' dirty switch.
    CD3DDrawingHelper(int width, int height);
    ~CD3DDrawingHelper();
    CD3DDrawingHelper(const CD3DDrawingHelper&) = delete;
    CD3DDrawingHelper& operator=(const CD3DDrawingHelper&) = delete;

    // Widens the dirty rectangle to the bounding box of itself and the rectangle (or starts
    // it); one that covers the whole buffer sets the helpers' dirty switch.
    void ExtendDirtyRect(const CRect<int>& rect);
    void AddDirtyRect(const CRect<int>& rect) { ExtendDirtyRect(rect); }
    // Copies the dirty rectangle (cut to the texture) into the record's texture; a failed
    // lock logs a warning and keeps it dirty.
    void Update(CD3DTexture* record);

    CPixelBuffer* GetBuffer() { return &buffer; }
    bool IsDirty() const { return dirty; }
    CRect<int> GetDirtyRect() const { return CRect<int>(x, y, w, h); }

    static int GetLiveCount();

private:
    // Sets the dirty switch, keeping the count of dirty helpers.
    void SetDirty(bool on);

    bool dirty = false;
    int x = 0, y = 0, w = 0, h = 0;
    CPixelBuffer buffer;
};

class CD3DTexture : public CAutoList<CD3DTexture>
{
public:
    // Takes over the texture reference (may be null).
    CD3DTexture(platform::gfx::CTexture* texture, int width, int height, const std::string& fileName);
    ~CD3DTexture() override;
    CD3DTexture(const CD3DTexture&) = delete;
    CD3DTexture& operator=(const CD3DTexture&) = delete;

    platform::gfx::CTexture* texture;  // null while released, or when a load failed
    int width;
    int height;
    std::string fileName;  // empty for buffers
    CD3DDrawingHelper* helper = nullptr;
};

// Releases a record: its texture (a reference left over is logged), its helper, the record.
struct CD3DTextureReleaser
{
    void operator()(CD3DTexture* record) const;
};

// Shares records by file name with use counts. Owns the records it maps; deleted while some
// are still in use, it hands them over to their last release.
template <class T, class Releaser>
class CTextureManager : public CSingleton<CTextureManager<T, Releaser>>
{
public:
    struct CEntry
    {
        T pointer;
        int count;
        bool keep;
    };

    ~CTextureManager() override;

    // Counts one more use; none (and a warning) for a name without entry.
    T GetPointer(const std::string& name);
    // A new entry with one use, or held with none (keep). An existing name keeps its entry
    // and the record is not taken over.
    void AddNew(const std::string& name, T pointer, bool keep);
    // One use less; the entry goes (its record released) at no use unless it is kept.
    // A record left in use by an earlier manager goes at its last use; any other record
    // without entry is released at once.
    void Release(T pointer);
    // Ends the keep; releases at no use.
    void UnloadFile(const std::string& name);

    const CEntry* Find(const std::string& name) const;
    int GetEntryCount() const { return int(entries.size()); }
    // The uses left of a record that a deleted manager still counted (0 for any other).
    static int GetOrphanUses(T pointer);

private:
    // Records in use when their manager was deleted, with their uses left; shared by every
    // later manager.
    static std::map<T, int>& Orphans();

    friend class CSingleton<CTextureManager<T, Releaser>>;
    CTextureManager() = default;

    std::map<std::string, CEntry> entries;
};

typedef CTextureManager<CD3DTexture*, CD3DTextureReleaser> CD3DTextureManager;

// Used by the Direct3D graphics factory.
// A surface over the texture of the file, loaded once however many surfaces use it; the
// shared null surface for "" or a file that cannot be loaded.
IPixel* D3D_LoadImage(const std::string& fileName, const CPixelColor& colorKey);
// Loads the file and holds it until unloaded, unless it is already there.
void D3D_PreloadImage(const std::string& fileName);
void D3D_UnloadImage(const std::string& fileName);
void D3D_ReleaseTexture(CD3DTexture* record);
// A surface on a new empty texture of its own, cleaned; the null surface on failure.
IPixel* D3D_NewBuffer(int width, int height);
// A helper sized to the record, holding the texture's texels; none without a texture.
CD3DDrawingHelper* D3D_CreateDrawingHelper(CD3DTexture* record);

// Used by the graphics task.
// Gives every buffer (a record without file name) that has a texture but no drawing helper
// a helper holding its texels, so its pixels survive the release of all textures.
void D3D_KeepBufferPixels();
void D3D_ReleaseAllTextures();
void D3D_RecreateAllTextures();
void D3D_UpdateDrawingHelpers();
void D3D_DestroyTextureManager();

// Loading and clearing.
platform::gfx::CTexture* D3D_LoadTextureFromFile(const std::string& fileName);
// The record of the file: its texture, or none while there is no device (it then waits for
// the next re-creation). None when the file is not a readable image.
CD3DTexture* D3D_LoadTexture(const std::string& fileName);
// Clears the rectangle (cut to the texture) to transparent black.
void D3D_ClearBuffer(CD3DTexture* record, const CRect<int>& rect);

}  // namespace vosk
