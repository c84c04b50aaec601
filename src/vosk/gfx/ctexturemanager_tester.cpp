// The texture manager's built-in self-test: use counts, keeps and releases on records
// without a device, so it runs with or without the graphics task.
#include "vosk/gfx/texturemanager.h"
#include "vosk/tester/testcheck.h"
#include "vosk/tester/tester.h"

namespace vosk {

namespace {

size_t LiveRecords()
{
    const CAutoList<CD3DTexture>::list_type* list = CAutoList<CD3DTexture>::GetExistingList();
    return list ? list->size() : 0;
}

int CTextureManagerTest()
{
    CD3DTextureManager* manager = CD3DTextureManager::GetSingleton();
    const int entriesBefore = manager->GetEntryCount();
    const size_t recordsBefore = LiveRecords();
    const std::string shared = "ctexturemanager_test/shared.png", held = "ctexturemanager_test/held.png";
    VOSK_TEST_CHECK(manager->Find(shared) == nullptr && manager->Find(held) == nullptr);

    // A file used by two surfaces: one entry, two uses; it goes with the last.
    CD3DTexture* record = new CD3DTexture(nullptr, 4, 4, shared);
    manager->AddNew(shared, record, false);
    VOSK_TEST_CHECK(manager->Find(shared) && manager->Find(shared)->count == 1);
    VOSK_TEST_CHECK(manager->GetPointer(shared) == record);
    VOSK_TEST_CHECK(manager->Find(shared)->count == 2 && !manager->Find(shared)->keep);
    manager->Release(record);
    VOSK_TEST_CHECK(manager->Find(shared) && manager->Find(shared)->count == 1);
    manager->Release(record);
    VOSK_TEST_CHECK(manager->Find(shared) == nullptr);
    VOSK_TEST_CHECK(LiveRecords() == recordsBefore);

    // A preloaded file is held without a use: a surface's use comes and goes, the unload frees it.
    CD3DTexture* preloaded = new CD3DTexture(nullptr, 8, 2, held);
    manager->AddNew(held, preloaded, true);
    VOSK_TEST_CHECK(manager->Find(held) && manager->Find(held)->count == 0 && manager->Find(held)->keep);
    VOSK_TEST_CHECK(manager->GetPointer(held) == preloaded);
    manager->Release(preloaded);
    VOSK_TEST_CHECK(manager->Find(held) && manager->Find(held)->count == 0);
    manager->UnloadFile(held);
    VOSK_TEST_CHECK(manager->Find(held) == nullptr);

    // Unloading while a surface still uses the file frees it with that surface.
    preloaded = new CD3DTexture(nullptr, 8, 2, held);
    manager->AddNew(held, preloaded, true);
    manager->GetPointer(held);
    manager->UnloadFile(held);
    VOSK_TEST_CHECK(manager->Find(held) && manager->Find(held)->count == 1 && !manager->Find(held)->keep);
    manager->Release(preloaded);
    VOSK_TEST_CHECK(manager->Find(held) == nullptr);

    // A record the manager does not hold is released at once.
    manager->Release(new CD3DTexture(nullptr, 1, 1, std::string()));
    VOSK_TEST_CHECK(manager->GetEntryCount() == entriesBefore);
    VOSK_TEST_CHECK(LiveRecords() == recordsBefore);
    return 0;
}

tester::CTester registerTextureManager(CTextureManagerTest, "CTextureManagerTest",
                                       "..\\src\\vosk\\gfx\\tests\\ctexturemanager_tester");

}  // namespace

}  // namespace vosk
