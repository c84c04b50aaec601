// The texture manager: use counts and keeps, its lines, drawing helpers, loading and bad
// image files, buffers, and what a device reset brings back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "gfx_engine_support.h"

namespace {

using gfxengine::CGfxRig;
using gfxengine::CImageFolder;
using vosk::CD3DTexture;
using vosk::CD3DTextureManager;
using vosk::CRect;
using vosk::IPixel;

// Counts every record that is alive, whether a manager lists it or not, which makes it the tests'
// check for leaks. There may be no list at all, which counts as 0.
size_t LiveRecords()
{
    const auto* list = vosk::CAutoList<CD3DTexture>::GetExistingList();
    return list ? list->size() : 0;
}

// Gives null for a surface that is not a Direct3D one. Two such surfaces would compare as having
// the same record, so a test that compares records should first check that the surfaces are not
// null images.
CD3DTexture* RecordOf(IPixel* surface)
{
    auto* d3d = dynamic_cast<vosk::CPixelD3D*>(surface);
    return d3d ? d3d->GetTexture() : nullptr;
}

// Device-less records in a fresh manager.
class ManagerTest : public ::testing::Test
{
protected:
    // The manager is a singleton, so entries of an earlier test would still be listed; the next
    // GetSingleton() makes an empty one.
    void SetUp() override { CD3DTextureManager::Delete(); }
    void TearDown() override
    {
        // Catches the lines the manager writes when it is deleted, so it has to exist before the
        // Delete().
        logtest::CRecordedLog quiet;
        CD3DTextureManager::Delete();
        // Releases what the manager left behind. Each release has to take the front record out of
        // the list, and the list itself has to go with its last record, as the loop ends only when
        // there is none.
        while (auto* list = vosk::CAutoList<CD3DTexture>::GetExistingList())
            vosk::CD3DTextureReleaser()(list->front());
    }
    // Asks for the singleton on each call, because the tests delete the manager in between and a
    // stored pointer would dangle.
    static CD3DTextureManager* manager() { return CD3DTextureManager::GetSingleton(); }
};

TEST_F(ManagerTest, MissingNamesAndDuplicatesAreLoggedAndChangeNothing)
{
    // Without a device the records have no texture behind them, which is enough to test counting
    // and ownership.
    CD3DTexture* first = new CD3DTexture(nullptr, 2, 2, "x.png");
    CD3DTexture* second = new CD3DTexture(nullptr, 4, 4, "x.png");
    logtest::CRecordedLog log;
    manager()->AddNew("x.png", first, false);
    manager()->AddNew("x.png", second, true);
    EXPECT_EQ(manager()->GetPointer("nothing.png"), nullptr);
    manager()->UnloadFile("nothing.png");
    const std::vector<std::pair<std::string, int>> expected = {
        {"CTextureManager::AddNew() - trying to add a new texture, but we already have one of the same name: x.png\n",
         vosk::LOG_ERROR},
        {"CTextureManager::GetPointer() - trying to get pointer to a file that doesn't exist: nothing.png\n",
         vosk::LOG_WARNING},
        {"CTextureManager::UnloadFile() - trying to unload a file that doesn't exist: nothing.png\n",
         vosk::LOG_WARNING}};
    // The full list is compared, so the order and the levels count: a refused duplicate is an
    // error, an unknown name just a warning.
    EXPECT_EQ(log.listener.lines, expected);
    ASSERT_NE(manager()->Find("x.png"), nullptr);
    // The refused call changes nothing in the entry: the pointer is still the first record, and
    // the keep asked for with the second is not taken over.
    EXPECT_EQ(manager()->Find("x.png")->pointer, first);
    EXPECT_EQ(manager()->Find("x.png")->count, 1);
    EXPECT_FALSE(manager()->Find("x.png")->keep);
    delete second;  // not taken over
}

TEST_F(ManagerTest, UseCountsKeepsAndReleases)
{
    CD3DTexture* shared = new CD3DTexture(nullptr, 2, 2, "shared.png");
    // Added without a keep, a record starts with one use, that of the caller.
    manager()->AddNew("shared.png", shared, false);
    // GetPointer() adds a use, so the count is 2 and it takes two releases until the entry and its
    // record are gone.
    EXPECT_EQ(manager()->GetPointer("shared.png"), shared);
    manager()->Release(shared);
    EXPECT_EQ(manager()->Find("shared.png")->count, 1);
    manager()->Release(shared);
    EXPECT_EQ(manager()->Find("shared.png"), nullptr);

    // A file that only a preload holds goes with its unload.
    manager()->AddNew("fade.png", new CD3DTexture(nullptr, 2, 2, "fade.png"), true);
    // Added with a keep, the record starts with no use; the keep alone holds it.
    EXPECT_EQ(manager()->Find("fade.png")->count, 0);
    manager()->UnloadFile("fade.png");
    EXPECT_EQ(manager()->Find("fade.png"), nullptr);

    // Never while a surface uses it: the unload only ends the keep.
    CD3DTexture* used = new CD3DTexture(nullptr, 2, 2, "used.png");
    // The count goes 0 with the keep, 1 with GetPointer(), and still 1 after the unload has ended
    // the keep. The one release then removes the entry.
    manager()->AddNew("used.png", used, true);
    manager()->GetPointer("used.png");
    manager()->UnloadFile("used.png");
    ASSERT_NE(manager()->Find("used.png"), nullptr);
    EXPECT_EQ(manager()->Find("used.png")->count, 1);
    manager()->Release(used);
    EXPECT_EQ(manager()->Find("used.png"), nullptr);

    // Releasing null is allowed and does nothing, which the count of live records below confirms
    // together with the releases above.
    manager()->Release(nullptr);
    EXPECT_EQ(LiveRecords(), 0u);
}

TEST_F(ManagerTest, TheDestructorListsTheGarbageAndRecordsInUseGoAtTheirLastRelease)
{
    CD3DTexture* b = new CD3DTexture(nullptr, 2, 2, "b.png");
    // One use from AddNew() and one from GetPointer(), the 2 in the "b.png" line below.
    manager()->AddNew("b.png", b, false);
    manager()->GetPointer("b.png");
    manager()->AddNew("a.png", new CD3DTexture(nullptr, 2, 2, "a.png"), true);
    {
        logtest::CRecordedLog log;
        CD3DTextureManager::Delete();
        // Each line gives the name, the use count and the keep. The entries come sorted by name,
        // although "b.png" was added first.
        const std::vector<std::pair<std::string, int>> expected = {
            {"CTextureManager unreleased garbage!\n", vosk::LOG_ERROR},
            {"a.png\t0, 1\n", vosk::LOG_ERROR},
            {"b.png\t2, 0\n", vosk::LOG_ERROR}};
        EXPECT_EQ(log.listener.lines, expected);
    }
    // The held file no surface used is gone; the record two surfaces use stays for both.
    EXPECT_EQ(LiveRecords(), 1u);
    // The uses left over are remembered outside the manager object, as they must still be counted
    // when a new manager has taken its place.
    EXPECT_EQ(CD3DTextureManager::GetOrphanUses(b), 2);
    // Surfaces that go later release their record through a manager that does not list it.
    manager()->Release(b);
    // One of two uses is given back, so the record has to stay for the other.
    EXPECT_EQ(LiveRecords(), 1u);
    EXPECT_EQ(b->fileName, "b.png");
    // A new record of the same name in the new manager is its own.
    CD3DTexture* again = new CD3DTexture(nullptr, 2, 2, "b.png");
    manager()->AddNew("b.png", again, false);
    manager()->Release(b);
    // The one record left is `again`: the release took away the last use of `b` and deleted it,
    // and the new entry of the same name kept its count of 1.
    EXPECT_EQ(LiveRecords(), 1u);
    EXPECT_EQ(CD3DTextureManager::GetOrphanUses(b), 0);
    ASSERT_NE(manager()->Find("b.png"), nullptr);
    EXPECT_EQ(manager()->Find("b.png")->count, 1);
    manager()->Release(again);
    EXPECT_EQ(LiveRecords(), 0u);

    logtest::CRecordedLog log;
    CD3DTextureManager::Delete();
    // A manager with nothing left in it says so with a debug line instead of the garbage list.
    EXPECT_EQ(log.listener.lines,
              (std::vector<std::pair<std::string, int>>{{"CTextureManager died gracefully\n", vosk::LOG_DEBUG}}));
}

TEST(DrawingHelper, TheDirtyRectangleGrowsToTheBoundingBox)
{
    // The box spans everything added: x from 10 to 40 and y from 0 to 15 give (10, 0, 30, 15), in
    // either order. The last row shows that a rectangle reaching past the 64 x 32 buffer is kept
    // unclipped. `wholeBuffer` asks whether the box covers the buffer, not whether each pixel was
    // added: in the fourth row two partial rectangles are enough.
    const struct
    {
        std::vector<CRect<int>> added;
        CRect<int> dirty;
        bool wholeBuffer;
    } table[] = {
        {{{10, 10, 5, 5}, {30, 0, 10, 4}}, {10, 0, 30, 15}, false},
        {{{30, 0, 10, 4}, {10, 10, 5, 5}}, {10, 0, 30, 15}, false},
        {{{5, 5, 1, 1}}, {5, 5, 1, 1}, false},
        {{{0, 0, 64, 10}, {0, 20, 1, 12}}, {0, 0, 64, 32}, true},
        {{{-4, -4, 70, 40}}, {-4, -4, 70, 40}, true},
    };
    // The count is global, so helpers that exist already are taken into account instead of
    // expecting 0.
    const int live = vosk::CD3DDrawingHelper::GetLiveCount();
    for (const auto& row : table) {
        vosk::CD3DDrawingHelper helper(64, 32);
        EXPECT_TRUE(vosk::g_DrawingHelpersDirty);  // a new helper sets the switch
        EXPECT_EQ(vosk::CD3DDrawingHelper::GetLiveCount(), live + 1);
        // Cleared so that the check after the loop shows only what ExtendDirtyRect() did.
        vosk::g_DrawingHelpersDirty = false;
        EXPECT_FALSE(helper.IsDirty());
        for (const CRect<int>& r : row.added)
            helper.ExtendDirtyRect(r);
        EXPECT_TRUE(helper.IsDirty());
        EXPECT_EQ(helper.GetDirtyRect(), row.dirty);
        // Only a box that covers the whole buffer sets the global switch; a smaller one marks just
        // its helper.
        EXPECT_EQ(vosk::g_DrawingHelpersDirty, row.wholeBuffer);
    }
    EXPECT_EQ(vosk::CD3DDrawingHelper::GetLiveCount(), live);
    // The switch is global and the last row sets it, so it is put back for the tests that follow.
    vosk::g_DrawingHelpersDirty = false;
}

class TextureTest : public ::testing::Test
{
protected:
    CGfxRig rig;
    CImageFolder folder;
};

TEST_F(TextureTest, AFileLoadedTwiceIsOneRecordWithTwoUses)
{
    const std::string file = folder.Png("two.png", 4, 3, [](int x, int y) { return 0xff000000u | uint32_t(x * 16 + y); });
    // Counted first, because records made outside this test may be alive; the checks are on the
    // difference.
    const size_t before = LiveRecords();
    IPixel* a = Gfx::LoadImage(file);
    IPixel* b = Gfx::LoadImage(file);
    // Has to hold before the records are compared, since two null images would both give null
    // there.
    ASSERT_FALSE(a->IsNull());
    EXPECT_NE(a, b);
    EXPECT_EQ(RecordOf(a), RecordOf(b));
    EXPECT_EQ(LiveRecords(), before + 1);
    const auto* entry = CD3DTextureManager::GetSingleton()->Find(file);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->count, 2);
    EXPECT_EQ(a->GetFilename(), file);
    EXPECT_EQ(a->GetWidth(), 4);
    EXPECT_EQ(a->GetHeight(), 3);

    Gfx::FreeImage(a);
    // Looked up anew instead of through `entry`, which goes away with the last use.
    EXPECT_EQ(CD3DTextureManager::GetSingleton()->Find(file)->count, 1);
    Gfx::FreeImage(b);
    EXPECT_EQ(CD3DTextureManager::GetSingleton()->Find(file), nullptr);
    EXPECT_EQ(LiveRecords(), before);

    const int entries = CD3DTextureManager::GetSingleton()->GetEntryCount();
    // An empty name gives the null image without adding an entry to the manager.
    EXPECT_TRUE(Gfx::LoadImage("")->IsNull());
    EXPECT_EQ(CD3DTextureManager::GetSingleton()->GetEntryCount(), entries);
}

TEST_F(TextureTest, APreloadHoldsTheFileUntilTheUnloadAndNoSurfaceUsesIt)
{
    const std::string file = folder.Png("fade.png", 2, 2, [](int, int) { return 0xff102030u; });
    const size_t before = LiveRecords();
    Gfx::PreloadImage(file);
    const auto* entry = CD3DTextureManager::GetSingleton()->Find(file);
    ASSERT_NE(entry, nullptr);
    // A preload is a keep without a use, so freeing surfaces cannot remove the file while it is
    // preloaded.
    EXPECT_EQ(entry->count, 0);
    EXPECT_TRUE(entry->keep);
    Gfx::PreloadImage(file);  // already there: unchanged
    EXPECT_EQ(LiveRecords(), before + 1);

    IPixel* shown = Gfx::LoadImage(file);
    // The surface shares the preloaded record and adds its one use; the keep is not counted.
    EXPECT_EQ(CD3DTextureManager::GetSingleton()->Find(file)->count, 1);
    Gfx::FreeImage(shown);
    ASSERT_NE(CD3DTextureManager::GetSingleton()->Find(file), nullptr);  // kept
    Gfx::UnloadImage(file);
    EXPECT_EQ(CD3DTextureManager::GetSingleton()->Find(file), nullptr);
    EXPECT_EQ(LiveRecords(), before);

    // Unloaded while shown: it goes with the surface.
    Gfx::PreloadImage(file);
    shown = Gfx::LoadImage(file);
    Gfx::UnloadImage(file);
    ASSERT_NE(CD3DTextureManager::GetSingleton()->Find(file), nullptr);
    // The unload ended the keep but left the texture in place, so the surface can still be drawn.
    EXPECT_FALSE(shown->IsEmpty());
    Gfx::FreeImage(shown);
    EXPECT_EQ(CD3DTextureManager::GetSingleton()->Find(file), nullptr);
}

TEST_F(TextureTest, BadImageFilesGiveTheirLineAndTheNullSurface)
{
    const std::string good = folder.Png("good.png", 8, 8, [](int, int) { return 0xffffffffu; });
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string truncated = folder.File("truncated.png"), garbage = folder.File("garbage.png"),
                      huge = folder.File("huge.png"), missing = folder.File("missing.png");
    // 40 bytes still hold the PNG signature (8) and the complete header chunk (25), so the size
    // can be read and it is the pixel data that fails. That is why this file gets the other error
    // text.
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, 40);
    std::ofstream(garbage, std::ios::binary) << "plainly not a picture";
    std::string wide = bytes;
    // In a PNG the width is the big-endian number at bytes 16 to 19, after the signature and the
    // header chunk's length and type. 0x2328 is 9000.
    wide[16] = 0, wide[17] = 0, wide[18] = char(0x23), wide[19] = char(0x28);  // 9000 pixels wide
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is loaded.
    std::ofstream(huge, std::ios::binary) << wide;

    const std::string infoFailed = "), because D3DXGetImageInfoFromFile failed.";
    // Three of the files fail when their information is read, the truncated one only when the
    // texture is created.
    const struct
    {
        std::string file, line;
    } table[] = {{missing, "Couldn't load image (" + missing + infoFailed},
                 {garbage, "Couldn't load image (" + garbage + infoFailed},
                 {huge, "Couldn't load image (" + huge + infoFailed},
                 {truncated, "Couldn't load image (" + truncated + "), because D3DXCreateTextureFromFileEx failed."}};
    const size_t before = LiveRecords();
    for (const auto& row : table) {
        {
            logtest::CRecordedLog log;
            EXPECT_TRUE(Gfx::LoadImage(row.file)->IsNull()) << row.file;
            // Exactly one line for each failed load.
            EXPECT_EQ(gfxengine::AllLines(log), std::vector<std::string>{row.line});
            EXPECT_EQ(log.listener.lines.front().second, vosk::LOG_ERROR);
        }
        // With the switch off the same load fails in silence, and so does a preload. It is global,
        // so it has to be on again before the next row expects its line.
        vosk::g_ReportImageErrors = false;
        {
            logtest::CRecordedLog log;
            EXPECT_TRUE(Gfx::LoadImage(row.file)->IsNull());
            Gfx::PreloadImage(row.file);
            EXPECT_TRUE(log.listener.lines.empty());
        }
        vosk::g_ReportImageErrors = true;
        // Neither the failed loads nor the failed preload may leave an entry, or a later load
        // would find a record without an image.
        EXPECT_EQ(CD3DTextureManager::GetSingleton()->Find(row.file), nullptr);
    }
    EXPECT_EQ(LiveRecords(), before);
    EXPECT_TRUE(vosk::logImageLoadErrors);
}

TEST_F(TextureTest, BuffersThatCannotBeMadeGiveTheirLineAndTheNullSurface)
{
    // Too wide, without a width, and negative: each is refused, and the line repeats the size as
    // it was asked for.
    for (auto size : {std::make_pair(9000, 4), std::make_pair(0, 16), std::make_pair(-2, -2)}) {
        logtest::CRecordedLog log;
        EXPECT_TRUE(Gfx::NewBuffer(size.first, size.second)->IsNull());
        EXPECT_EQ(gfxengine::AllLines(log),
                  std::vector<std::string>{"D3D_NewBuffer() - Couldn't create new buffer (" + std::to_string(size.first) +
                                           ", " + std::to_string(size.second) +
                                           "), because D3DXCreateTexture failed."});
    }
    vosk::g_ReportImageErrors = false;
    logtest::CRecordedLog log;
    EXPECT_TRUE(Gfx::NewBuffer(9000, 4)->IsNull());
    EXPECT_TRUE(log.listener.lines.empty());
    vosk::g_ReportImageErrors = true;
}

TEST_F(TextureTest, WithoutADeviceAFileRecordWaitsForTheNextRecreation)
{
    const std::string file = folder.Png("later.png", 3, 2, [](int, int) { return 0xff00ff00u; });
    // The device is taken away before the load and put back by hand below; the recreation needs
    // it.
    CGfxRig::info()->device = nullptr;
    IPixel* surface = nullptr;
    {
        logtest::CRecordedLog log;
        surface = Gfx::LoadImage(file);
        EXPECT_EQ(gfxengine::AllLines(log),
                  std::vector<std::string>{"Couldn't load image (" + file + "), because Direct3D device wasn't initialized."});
    }
    // Unlike a bad file, a missing device does not give the null image. The error is logged, but
    // the surface is real, empty for now, and already knows its size from the file.
    ASSERT_FALSE(surface->IsNull());
    EXPECT_TRUE(surface->IsEmpty());
    EXPECT_EQ(surface->GetWidth(), 3);
    CGfxRig::info()->device = rig.device;
    // Loads the waiting record from its file, so the file has to exist until then. The surface is
    // the same one, so its owner has nothing to do.
    vosk::D3D_RecreateAllTextures();
    EXPECT_FALSE(surface->IsEmpty());
    EXPECT_EQ(CGfxRig::Texels(surface), std::vector<uint32_t>(6, 0xff00ff00u));
    Gfx::FreeImage(surface);
}

TEST_F(TextureTest, ALossAndResetReloadsFilesAndRestoresHelperPixels)
{
    const std::string file = folder.Png("keep.png", 4, 4, [](int x, int y) { return 0xff000000u | uint32_t(x << 16 | y); });
    IPixel* picture = Gfx::LoadImage(file);
    // Copied before the loss, to compare with what the reload brings.
    const std::vector<uint32_t> loaded = CGfxRig::Texels(picture);

    // A buffer painted through its helper, and one painted straight into its texture.
    IPixel* painted = Gfx::NewBuffer(8, 4);
    RecordOf(painted)->helper = vosk::D3D_CreateDrawingHelper(RecordOf(painted));
    // With a helper present this is the helper's memory and not the texture, so painting into it
    // does not show until a flush.
    vosk::CPixelBuffer* pixels = painted->GetPixelBuffer(false);
    ASSERT_NE(pixels, nullptr);
    for (int x = 0; x < 8; ++x)
        pixels->Pixel(x, 2) = 0x80112233u;
    // Painting does not mark anything by itself: the painted row has to be reported, or the flush
    // leaves it out.
    RecordOf(painted)->helper->ExtendDirtyRect(CRect<int>(0, 2, 8, 1));
    vosk::D3D_UpdateDrawingHelpers();
    IPixel* bare = Gfx::NewBuffer(5, 5);
    // Written into the texture directly, without a helper, so no copy of these pixels is left when
    // the device is lost.
    CGfxRig::Fill(bare, [](int, int) { return 0xffabcdefu; });

    rig.LoseAndReset();
    // The file is read again, so the picture comes back without its owner doing anything.
    EXPECT_EQ(CGfxRig::Texels(picture), loaded);
    EXPECT_EQ(CGfxRig::Texels(bare), std::vector<uint32_t>(25, 0u));  // back transparent
    EXPECT_EQ(CGfxRig::Texels(painted), std::vector<uint32_t>(32, 0u));  // until the flush
    // No rectangle is added here: after the reset the helper counts as changed by itself, so an
    // ordinary flush brings its pixels back.
    vosk::D3D_UpdateDrawingHelpers();
    const std::vector<uint32_t> restored = CGfxRig::Texels(painted);
    // The buffer is 8 wide, so i / 8 is the row, and the painted row 2 is the texels 16 to 23. The
    // rest is transparent as before the loss.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(restored[size_t(i)], i / 8 == 2 ? 0x80112233u : 0u) << i;

    for (IPixel* s : {picture, painted, bare})
        Gfx::FreeImage(s);
}

TEST_F(TextureTest, HelpersStartAsTheTextureAndFlushOnlyTheirDirtyRectangle)
{
    IPixel* buffer = Gfx::NewBuffer(6, 6);
    CGfxRig::Fill(buffer, [](int x, int y) { return uint32_t(0xff000000u | (x << 8) | y); });
    CD3DTexture* record = RecordOf(buffer);
    // No record, no helper: null is passed through.
    EXPECT_EQ(vosk::D3D_CreateDrawingHelper(nullptr), nullptr);
    // Made after the fill, because a helper starts as a copy of the texture. Without the copy, a
    // flush would overwrite texels that nobody painted.
    record->helper = vosk::D3D_CreateDrawingHelper(record);
    vosk::CPixelBuffer* pixels = buffer->GetPixelBuffer(false);
    // Pixel (5, 4) was filled as x << 8 | y, which is 0x0504 under the opaque alpha.
    EXPECT_EQ(pixels->Pixel(5, 4), 0xff000504u);

    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            pixels->Pixel(x, y) = 0xff777777u;
    // All 36 pixels were painted, but only 2 x 3 of them are reported.
    record->helper->ExtendDirtyRect(CRect<int>(1, 1, 2, 3));
    record->helper->Update(record);
    EXPECT_FALSE(record->helper->IsDirty());
    const std::vector<uint32_t> texels = CGfxRig::Texels(buffer);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // x 1 and 2, y 1 to 3. The other 30 texels must still have the colours of the first
            // fill.
            const bool inside = x >= 1 && x < 3 && y >= 1 && y < 4;
            EXPECT_EQ(texels[size_t(y * 6 + x)], inside ? 0xff777777u : uint32_t(0xff000000u | (x << 8) | y));
        }

    // A lock that fails keeps the rectangle for the next flush.
    record->helper->ExtendDirtyRect(CRect<int>(0, 0, 1, 1));
    platform::gfx::SLockedRect held;
    // The test holds the lock itself, so the helper's own lock must fail.
    ASSERT_EQ(record->texture->LockRect(0, held, nullptr, 0), platform::gfx::EResult::Ok);
    {
        logtest::CRecordedLog log;
        record->helper->Update(record);
        EXPECT_EQ(gfxengine::LinesOf(log, vosk::LOG_WARNING),
                  std::vector<std::string>{"CD3DDrawingHelper::Update() - LockRect failed"});
    }
    // Has to come before the flush below, which would otherwise fail in the same way.
    record->texture->UnlockRect(0);
    // Had the failed update cleared the rectangle, the painted pixel would be lost without a
    // trace, as nothing would report it again.
    EXPECT_TRUE(record->helper->IsDirty());
    vosk::D3D_UpdateDrawingHelpers();
    EXPECT_FALSE(record->helper->IsDirty());
    // The pixel painted long before arrives now, through the rectangle kept from the failed
    // update.
    EXPECT_EQ(CGfxRig::Texels(buffer)[0], 0xff777777u);

    // A dirty rectangle reaching past the texture copies what lies on it.
    record->helper->ExtendDirtyRect(CRect<int>(4, 4, 50, 50));
    record->helper->Update(record);
    // Of the 50 x 50 only the 2 x 2 corner lies on the 6 x 6 texture. The rectangle is done with
    // after that; the part outside does not stay dirty.
    EXPECT_FALSE(record->helper->IsDirty());
    Gfx::FreeImage(buffer);
}

TEST_F(TextureTest, SurfacesFreedAfterTheManagerWentStaySafe)
{
    const std::string file = folder.Png("late.png", 2, 2, [](int, int) { return 0xffffffffu; });
    const size_t before = LiveRecords();
    IPixel* surface = Gfx::LoadImage(file);
    IPixel* second = Gfx::LoadImage(file);
    {
        logtest::CRecordedLog log;
        vosk::D3D_DestroyTextureManager();
        // Two uses and no keep: the manager reports the record but leaves it to the surfaces.
        EXPECT_EQ(gfxengine::AllLines(log),
                  (std::vector<std::string>{"CTextureManager unreleased garbage!", file + "\t2, 0"}));
    }
    vosk::D3D_ReleaseAllTextures();
    // Releasing all textures reaches the record although no manager lists it any more. The surface
    // is empty, but its record is still there.
    EXPECT_TRUE(surface->IsEmpty());
    // The first surface to go leaves the record to the second one.
    Gfx::FreeImage(surface);
    // The record has to outlive the first surface: the second one still reads its name and width
    // from it.
    EXPECT_EQ(LiveRecords(), before + 1);
    EXPECT_EQ(RecordOf(second)->fileName, file);
    EXPECT_EQ(second->GetWidth(), 2);
    Gfx::FreeImage(second);
    // The last surface took the record with it, so nothing leaks after the manager is gone.
    EXPECT_EQ(LiveRecords(), before);
}

}  // namespace
