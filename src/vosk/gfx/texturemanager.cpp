/*
 * Shares Direct3D textures between surfaces by file name and carries them over a device reset.
 * D3D_LoadImage finds or loads a record, counts one use and wraps it in a surface;
 * D3D_ReleaseTexture gives the use back, and the last one frees a record that is not held by a
 * preload. Painting goes into a record's drawing helper, whose dirty rectangle
 * D3D_UpdateDrawingHelpers copies to the texture. Around a reset the order is
 * D3D_KeepBufferPixels, D3D_ReleaseAllTextures, D3D_RecreateAllTextures, because a buffer's pixels
 * survive only in its helper.
 */
#include "vosk/gfx/texturemanager.h"

#include <algorithm>
#include <sstream>

#include "platform/gfx/image_file.h"
#include "platform/gfx/texture.h"
#include "vosk/gfx/d3dcalls.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/pixeld3d.h"
#include "vosk/tasks/log.h"

namespace vosk {

// Silences only the messages that go through ImageError; the manager and the reset functions write
// to the log directly.
bool g_ReportImageErrors = true;
// A second name for the same flag, not a copy: a change through either is seen through both.
bool& logImageLoadErrors = g_ReportImageErrors;

namespace {

int liveHelpers = 0;
// Helpers whose dirty rectangle waits to be copied: while none does, the graphics task's
// update between frames need not walk every texture record.
int dirtyHelpers = 0;

void ImageError(const std::string& text)
{
    if (g_ReportImageErrors)
        CLog::GetSingleton()->Error() << text << std::endl;
}

CD3DTextureManager* Manager() { return CD3DTextureManager::GetSingleton(); }

}  // namespace

// Drawing helper

CD3DDrawingHelper::CD3DDrawingHelper(int width, int height) : buffer(width, height)
{
    ++liveHelpers;
    g_DrawingHelpersDirty = true;
}

CD3DDrawingHelper::~CD3DDrawingHelper()
{
    --liveHelpers;
    // Goes through SetDirty so that a helper deleted with a copy still waiting takes itself out of
    // dirtyHelpers; otherwise that count would never reach zero again.
    SetDirty(false);
}

void CD3DDrawingHelper::SetDirty(bool on)
{
    // Only a change of state is counted, so marking a dirty helper again adds nothing and
    // dirtyHelpers equals the number of dirty helpers.
    if (dirty != on)
        dirtyHelpers += on ? 1 : -1;
    dirty = on;
}

int CD3DDrawingHelper::GetLiveCount() { return liveHelpers; }

void CD3DDrawingHelper::ExtendDirtyRect(const CRect<int>& r)
{
    if (dirty) {
        // The far edges are taken before x and y change, since w and h still belong to the old
        // corner. A rectangle at (10, 10) of 20 x 20 joined with one at (25, 5) of 10 x 10 has
        // right 35 and bottom 30, and becomes (10, 5) of 25 x 25.
        const int right = std::max(x + w, r.x + r.w), bottom = std::max(y + h, r.y + r.h);
        x = std::min(x, r.x);
        y = std::min(y, r.y);
        w = right - x;
        h = bottom - y;
    } else {
        x = r.x;
        y = r.y;
        w = r.w;
        h = r.h;
        SetDirty(true);
    }
    if (w >= buffer.width && h >= buffer.height)
        g_DrawingHelpersDirty = true;
}

void CD3DDrawingHelper::Update(CD3DTexture* record)
{
    // Without a texture the helper stays dirty, so its pixels wait until the texture has been
    // created again.
    if (!dirty || !record || !record->texture)
        return;
    // Only the part that lies on both the texture and the buffer can be copied.
    const int left = std::max(x, 0), top = std::max(y, 0);
    // With a texture and buffer 64 wide, a rectangle at x -4 of width 100 is cut to the columns 0
    // to 63.
    const int right = std::min({x + w, record->width, buffer.width});
    const int bottom = std::min({y + h, record->height, buffer.height});
    if (left >= right || top >= bottom) {
        // Nothing of the rectangle can ever be copied, so it is dropped instead of being tried at
        // every update.
        SetDirty(false);
        return;
    }
    impl::CTexelLock lock(record->texture, CRect<int>(left, top, right - left, bottom - top), false);
    if (!lock.IsLocked()) {
        CLog::GetSingleton()->Warning() << "CD3DDrawingHelper::Update() - LockRect failed" << std::endl;
        // The helper stays dirty, so the next update tries again.
        return;
    }
    // The lock covers just the clipped part: its row 0, column 0 is the texel (left, top), which
    // is why only the buffer's indices are shifted.
    for (int i = 0; i < bottom - top; ++i) {
        uint32_t* row = lock.Row(i);
        for (int j = 0; j < right - left; ++j)
            row[j] = buffer.Pixel(left + j, top + i);
    }
    SetDirty(false);
}

// Records

CD3DTexture::CD3DTexture(platform::gfx::CTexture* texture, int width, int height, const std::string& fileName)
    : texture(texture), width(width), height(height), fileName(fileName)
{
}

// Frees the helper but not the texture, which has to be released before, by CD3DTextureReleaser or
// D3D_ReleaseAllTextures.
CD3DTexture::~CD3DTexture() { delete helper; }

void CD3DTextureReleaser::operator()(CD3DTexture* record) const
{
    if (!record)
        return;
    // A nonzero answer is only logged; the record is deleted all the same.
    if (record->texture && impl::ReleaseTexture(record->texture) != 0)
        CLog::GetSingleton()->Error() << "D3DTexture release failed" << std::endl;
    record->texture = nullptr;
    delete record->helper;
    // The record's destructor deletes the helper too; with null that second delete does nothing.
    record->helper = nullptr;
    delete record;
}

// Manager

template <class T, class Releaser>
CTextureManager<T, Releaser>::~CTextureManager()
{
    CLog* log = CLog::GetSingleton();
    if (entries.empty()) {
        log->Debug() << "CTextureManager died gracefully" << std::endl;
        return;
    }
    log->Error() << "CTextureManager unreleased garbage!" << std::endl;
    for (const auto& entry : entries)
        log->Error() << entry.first << "\t" << entry.second.count << ", " << (entry.second.keep ? 1 : 0) << std::endl;
    // Records still in use outlive the manager with their use counts: each goes at its last
    // release, not at the first, or the other surfaces on it would point at freed memory.
    // A held file that no surface uses goes now.
    for (const auto& entry : entries) {
        // Added rather than assigned, so uses already noted for the same record are kept.
        if (entry.second.count > 0)
            Orphans()[entry.second.pointer] += entry.second.count;
        else
            Releaser()(entry.second.pointer);
    }
}

template <class T, class Releaser>
std::map<T, int>& CTextureManager<T, Releaser>::Orphans()
{
    // Never destroyed: surfaces may release their records during the process's own teardown.
    static auto* orphans = new std::map<T, int>;
    return *orphans;
}

template <class T, class Releaser>
int CTextureManager<T, Releaser>::GetOrphanUses(T pointer)
{
    auto it = Orphans().find(pointer);
    return it == Orphans().end() ? 0 : it->second;
}

template <class T, class Releaser>
T CTextureManager<T, Releaser>::GetPointer(const std::string& name)
{
    auto it = entries.find(name);
    if (it == entries.end()) {
        CLog::GetSingleton()->Warning()
            << "CTextureManager::GetPointer() - trying to get pointer to a file that doesn't exist: " << name
            << std::endl;
        return T();
    }
    // Every successful call is one more use and needs its own Release. Find is the way to look
    // without counting.
    ++it->second.count;
    return it->second.pointer;
}

template <class T, class Releaser>
void CTextureManager<T, Releaser>::AddNew(const std::string& name, T pointer, bool keep)
{
    // The entry already there keeps its record and its count. The callers below ask Find first, so
    // they add only new names.
    if (entries.count(name)) {
        CLog::GetSingleton()->Error()
            << "CTextureManager::AddNew() - trying to add a new texture, but we already have one of the same name: "
            << name << std::endl;
        return;
    }
    // A record at the address of one a deleted manager left was made after that one was freed.
    Orphans().erase(pointer);
    // A preload is no use of its own: the file goes when it is unloaded and no surface uses it.
    entries[name] = CEntry{pointer, keep ? 0 : 1, keep};
}

template <class T, class Releaser>
void CTextureManager<T, Releaser>::Release(T pointer)
{
    if (!pointer)
        return;
    // The map is ordered by name while a surface knows only its record, so the entries are
    // searched one by one.
    auto it = std::find_if(entries.begin(), entries.end(),
                           [pointer](const auto& entry) { return entry.second.pointer == pointer; });
    // A record not listed is either an orphan of a deleted manager or a buffer of D3D_NewBuffer,
    // which is never added; the buffer is freed at its first release.
    if (it == entries.end()) {
        auto orphan = Orphans().find(pointer);
        // An orphan with 3 uses returns here at 2 and at 1; the third release brings it to 0,
        // drops the note and frees the record.
        if (orphan != Orphans().end() && --orphan->second > 0)
            return;
        if (orphan != Orphans().end())
            Orphans().erase(orphan);
        Releaser()(pointer);
        return;
    }
    // A preloaded file may stand at 0 uses, and the count must not go below that.
    if (it->second.count > 0)
        --it->second.count;
    if (it->second.count > 0 || it->second.keep)
        return;
    // Copied first, because erase destroys the entry that holds the pointer.
    T released = it->second.pointer;
    entries.erase(it);
    Releaser()(released);
}

template <class T, class Releaser>
void CTextureManager<T, Releaser>::UnloadFile(const std::string& name)
{
    auto it = entries.find(name);
    if (it == entries.end()) {
        CLog::GetSingleton()->Warning() << "CTextureManager::UnloadFile() - trying to unload a file that doesn't exist: "
                                        << name << std::endl;
        return;
    }
    // Ends the hold of a preload. If surfaces still use the file, it stays listed and the last
    // Release frees it.
    it->second.keep = false;
    if (it->second.count > 0)
        return;
    T released = it->second.pointer;
    entries.erase(it);
    Releaser()(released);
}

template <class T, class Releaser>
const typename CTextureManager<T, Releaser>::CEntry* CTextureManager<T, Releaser>::Find(const std::string& name) const
{
    // Neither counts a use nor warns about an unknown name, unlike GetPointer. The result points
    // into the map and is valid until that entry is erased.
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}

// The member bodies are visible only in this source file, so they are instantiated here for the
// linker; another record type would need a line of its own.
template class CTextureManager<CD3DTexture*, CD3DTextureReleaser>;

// Loading

namespace {

void InfoFailed(const std::string& fileName)
{
    ImageError("Couldn't load image (" + fileName + "), because D3DXGetImageInfoFromFile failed.");
}

// The texture of the file; `known` holds the file's information when the caller read it
// already (it is not read a second time).
platform::gfx::CTexture* LoadTextureFromFile(const std::string& fileName, const platform::gfx::SImageInfo* known)
{
    platform::gfx::CDevice* device = impl::CurrentDevice();
    if (!device) {
        ImageError("Couldn't load image (" + fileName + "), because Direct3D device wasn't initialized.");
        return nullptr;
    }
    platform::gfx::SImageInfo info;
    if (known) {
        info = *known;
    } else if (platform::gfx::GetImageInfoFromFile(fileName, info) != platform::gfx::EResult::Ok) {
        InfoFailed(fileName);
        return nullptr;
    }
    platform::gfx::CTexture* texture = nullptr;
    if (platform::gfx::CreateTextureFromFile(device, fileName, &info, &texture) != platform::gfx::EResult::Ok ||
        !texture) {
        ImageError("Couldn't load image (" + fileName + "), because D3DXCreateTextureFromFileEx failed.");
        return nullptr;
    }
    return texture;
}

}  // namespace

platform::gfx::CTexture* D3D_LoadTextureFromFile(const std::string& fileName)
{
    return LoadTextureFromFile(fileName, nullptr);
}

CD3DTexture* D3D_LoadTexture(const std::string& fileName)
{
    platform::gfx::SImageInfo info;
    // Read before the device is needed, so that even a record made without a device knows its
    // width and height.
    if (platform::gfx::GetImageInfoFromFile(fileName, info) != platform::gfx::EResult::Ok) {
        InfoFailed(fileName);
        return nullptr;
    }
    platform::gfx::CTexture* texture = LoadTextureFromFile(fileName, &info);
    // Without a device the record waits for the next re-creation; with one, a file whose
    // pixels cannot be read would only fail again.
    if (!texture && impl::CurrentDevice())
        return nullptr;
    return new CD3DTexture(texture, info.width, info.height, fileName);
}

void D3D_ClearBuffer(CD3DTexture* record, const CRect<int>& rect)
{
    if (!record || !record->texture)
        return;
    // Clipped to the texture's own size rather than the record's, since it is the texture that
    // gets locked.
    const int tw = record->texture->Width(), th = record->texture->Height();
    if (rect.x >= tw || rect.y >= th)
        return;
    const int left = std::max(rect.x, 0), top = std::max(rect.y, 0);
    const int right = std::min(rect.x + rect.w, tw), bottom = std::min(rect.y + rect.h, th);
    if (left >= right || top >= bottom)
        return;
    impl::CTexelLock lock(record->texture, CRect<int>(left, top, right - left, bottom - top), false);
    if (!lock.IsLocked()) {
        CLog::GetSingleton()->Error() << "D3D_ClearBuffer() - LockRect failed" << std::endl;
        return;
    }
    const uint32_t clear = CPixelColor(0, 0, 0, 0).Get32();
    // Row i of the lock begins at the left edge of the clipped part, so the fill runs over the
    // clipped width only.
    for (int i = 0; i < bottom - top; ++i)
        std::fill(lock.Row(i), lock.Row(i) + (right - left), clear);
}

// Surfaces of the factory

IPixel* D3D_LoadImage(const std::string& fileName, const CPixelColor& colorKey)
{
    // Each failure in this function answers with the shared null surface, so the caller never gets
    // a null pointer.
    if (fileName.empty())
        return CPixelNull::GetInstance();
    CD3DTexture* record = nullptr;
    if (!Manager()->Find(fileName)) {
        record = D3D_LoadTexture(fileName);
        if (!record)
            return CPixelNull::GetInstance();
        // AddNew counts the first use and GetPointer, in the other branch, a further one: either
        // way the surface made below holds exactly one.
        Manager()->AddNew(fileName, record, false);
    } else {
        record = Manager()->GetPointer(fileName);
    }
    // Surfaces of one file share the record and its texels, while the colour key is given to each
    // surface separately.
    CPixelD3D* surface = new CPixelD3D(record, colorKey);
    surface->SetName(fileName);
    return surface;
}

void D3D_PreloadImage(const std::string& fileName)
{
    if (Manager()->Find(fileName))
        return;
    // Held with 0 uses: a D3D_LoadImage raises it to 1 and the release returns it to 0, yet the
    // texture stays until D3D_UnloadImage.
    if (CD3DTexture* record = D3D_LoadTexture(fileName))
        Manager()->AddNew(fileName, record, true);
}

void D3D_UnloadImage(const std::string& fileName) { Manager()->UnloadFile(fileName); }

void D3D_ReleaseTexture(CD3DTexture* record) { Manager()->Release(record); }

// The record gets an empty file name and is not listed in the manager. That empty name is how the
// reset functions tell a buffer from a file's texture.
IPixel* D3D_NewBuffer(int width, int height)
{
    platform::gfx::CTexture* texture = impl::CreateEmptyTexture(width, height);
    if (!texture) {
        std::ostringstream text;
        text << "D3D_NewBuffer() - Couldn't create new buffer (" << width << ", " << height
             << "), because D3DXCreateTexture failed.";
        ImageError(text.str());
        return CPixelNull::GetInstance();
    }
    // The device makes every new texture transparent black: the surface starts clean, with no
    // second pass over its texels.
    return new CPixelD3D(new CD3DTexture(texture, width, height, std::string()), kColorKeyMagenta);
}

CD3DDrawingHelper* D3D_CreateDrawingHelper(CD3DTexture* record)
{
    if (!record || !record->texture)
        return nullptr;
    CD3DDrawingHelper* helper = new CD3DDrawingHelper(record->width, record->height);
    // The copy starts as the texture is, so what is painted into it keeps what lies beneath.
    CPixelBuffer* buffer = helper->GetBuffer();
    // The buffer has the record's size, which may differ from the texture's, so only the part
    // common to both is read.
    const int w = std::min(buffer->width, record->texture->Width()), h = std::min(buffer->height, record->texture->Height());
    if (w > 0 && h > 0) {
        impl::CTexelLock lock(record->texture, CRect<int>(0, 0, w, h), true);
        if (lock.IsLocked()) {
            for (int y = 0; y < h; ++y)
                std::copy(lock.Row(y), lock.Row(y) + w, &buffer->Pixel(0, y));
        } else {
            CLog::GetSingleton()->Warning() << "D3D_CreateDrawingHelper() - LockRect failed, the copy starts empty"
                                            << std::endl;
        }
    }
    // Not marked dirty: nothing has been painted into the copy yet, so there is nothing to send
    // back.
    return helper;
}

// Device resets and frames

void D3D_KeepBufferPixels()
{
    // Has to run while the textures still exist, because the helper is filled from them. File
    // textures are passed over, as they are loaded again from disk, and so are records whose
    // helper already holds the pixels.
    for (CAutoList<CD3DTexture>::CWalker walk; CD3DTexture* record = walk.Get(); walk.Next())
        if (record->texture && record->fileName.empty() && !record->helper)
            record->helper = D3D_CreateDrawingHelper(record);
}

void D3D_ReleaseAllTextures()
{
    for (CAutoList<CD3DTexture>::CWalker walk; CD3DTexture* record = walk.Get(); walk.Next()) {
        if (!record->texture)
            continue;
        if (impl::ReleaseTexture(record->texture) != 0)
            CLog::GetSingleton()->Error() << "D3D_ReleaseAllTextures - D3DTexture release failed" << std::endl;
        // Only the texture goes; the record stays, so surfaces pointing at it remain valid. Null
        // also marks it for D3D_RecreateAllTextures.
        record->texture = nullptr;
    }
}

void D3D_RecreateAllTextures()
{
    for (CAutoList<CD3DTexture>::CWalker walk; CD3DTexture* record = walk.Get(); walk.Next()) {
        // Records that have a texture are left alone, so a repeated call tries only those still
        // without one.
        if (record->texture)
            continue;
        if (!record->fileName.empty()) {
            record->texture = D3D_LoadTextureFromFile(record->fileName);
            if (!record->texture)
                CLog::GetSingleton()->Error() << "D3D_RecreateAllTextures() - Failed at reloading a texture - "
                                              << record->fileName << std::endl;
            continue;
        }
        if (record->helper) {
            const CPixelBuffer* buffer = record->helper->GetBuffer();
            // The whole copy is marked before the texture is created. Should creation fail, the
            // mark remains, as Update does nothing without a texture, and the pixels follow after
            // a later success.
            record->helper->ExtendDirtyRect(CRect<int>(0, 0, buffer->width, buffer->height));
        }
        record->texture = impl::CreateEmptyTexture(record->width, record->height);
        if (!record->texture) {
            CLog::GetSingleton()->Error()
                << "D3D_RecreateAllTextures() - Failed at returning a buffer: Couldn't create new buffer ("
                << record->width << ", " << record->height << "), because D3DXCreateTexture failed." << std::endl;
            continue;
        }
        // A buffer without a helper comes back transparent black; one with a helper gets its
        // pixels at the next D3D_UpdateDrawingHelpers.
        D3D_ClearBuffer(record, CRect<int>(0, 0, record->width, record->height));
    }
}

void D3D_UpdateDrawingHelpers()
{
    if (dirtyHelpers == 0)
        return;
    for (CAutoList<CD3DTexture>::CWalker walk; CD3DTexture* record = walk.Get(); walk.Next())
        if (record->texture && record->helper)
            record->helper->Update(record);
}

void D3D_DestroyTextureManager()
{
    CD3DTextureManager::GetSingleton();
    // The manager's destructor logs what is still listed and notes records in use as orphans. That
    // table is static, so releases that come later still find their counts.
    CD3DTextureManager::Delete();
}

}  // namespace vosk
