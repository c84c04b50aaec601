// Built-in test of vosk::CSmartPtr: an object lives exactly as long as its last holder,
// in plain holders, in lists and in two-dimensional arrays of holders.
#include <list>

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/containers/array2d.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {
namespace test {

namespace {
// Raised by PointerTest's constructor and lowered by its destructor. The steps compare it with a
// base taken at the start, not with 0.
int livePointerTests = 0;
}  // namespace

// Copying is deleted, so the counting constructor is the only way to make an object and the live
// count stays exact.
class PointerTest
{
public:
    explicit PointerTest(int value) : value(value) { ++livePointerTests; }
    ~PointerTest() { --livePointerTests; }
    PointerTest(const PointerTest&) = delete;
    PointerTest& operator=(const PointerTest&) = delete;

    int value;
};

int GetPointerTestCount()
{
    return livePointerTests;
}

namespace {

typedef CSmartPtr<PointerTest> CHolder;
typedef CArray2D<CHolder> CGrid;

// The cast back from void* is valid only if object really points to a PointerTest.
std::size_t HoldersOf(void* object)
{
    return CSmartPtrManager<PointerTest>::GetSingleton()->GetReferenceCount(static_cast<PointerTest*>(object));
}

// An int has no constructor that could count, so these steps read the manager's own object count,
// relative to its value at the start.
int SmartIntSteps()
{
    CSmartPtrManager<int>* manager = CSmartPtrManager<int>::GetSingleton();
    const std::size_t before = manager->GetObjectCount();
    CSmartPtr<int> p1(new int(1));
    CSmartPtr<int> p2(p1);
    VOSK_TEST_CHECK(manager->GetReferenceCount(p1.Get()) == 2u);
    // p2 lets go of the first int, whose count falls from 2 to 1, and becomes the holder of the
    // second.
    p2 = new int(2);
    VOSK_TEST_CHECK(manager->GetReferenceCount(p1.Get()) == 1u && *p1 == 1 && *p2 == 2);
    VOSK_TEST_CHECK(manager->GetObjectCount() == before + 2);
    // The cast gives the null the type int*, so this is an assignment of a raw pointer like the
    // one above. The int 2 loses its last holder.
    p2 = static_cast<int*>(nullptr);
    VOSK_TEST_CHECK(p2.IsNull() && manager->GetObjectCount() == before + 1);
    // p2 is already null here, so the count can only return to its start through p1.
    p2.Release();
    p1.Release();
    VOSK_TEST_CHECK(manager->GetObjectCount() == before);
    return 0;
}

int ReassignSteps(int base)
{
    CHolder s1(new PointerTest(5));
    CHolder s2;
    s2 = s1;
    VOSK_TEST_CHECK(livePointerTests == base + 1 && HoldersOf(s1.Get()) == 2u);
    // The first pass takes s1 off object 5, which s2 keeps alive. Each later pass takes s1 off
    // object i - 1, which has no other holder and goes.
    for (int i = 0; i < 25; ++i) {
        CHolder made(new PointerTest(i));
        s1 = made;
        // Leaves s1 as the only holder, so the check shows that dropping one of two holders keeps
        // the object.
        made.Release();
        // object 5 (held by s2) and the newest (held by s1) only
        VOSK_TEST_CHECK(livePointerTests == base + 2 && s1->value == i && s2->value == 5);
    }
    s2.Release();
    VOSK_TEST_CHECK(livePointerTests == base + 1);
    s1.Release();
    VOSK_TEST_CHECK(livePointerTests == base);

    s1 = new PointerTest(5);
    PointerTest* object = s1.Get();
    CHolder& same = s1;  // through a reference: a self-assignment on purpose, not a slip
    // s1 is the only holder, so an assignment that let go of the old object before taking the new
    // one would delete it here.
    s1 = same;
    VOSK_TEST_CHECK(s1.Get() == object && HoldersOf(object) == 1u && livePointerTests == base + 1);
    s1.Release();
    VOSK_TEST_CHECK(livePointerTests == base);
    return 0;
}

// The local holder ends with each pass and leaves the list's copy as the only one. The front holds
// 5 and the back 1.
void AppendFiveToOne(std::list<CHolder>& list)
{
    for (int v = 5; v >= 1; --v) {
        CHolder made(new PointerTest(v));
        list.push_back(made);
    }
}

int ListSteps(int base)
{
    std::list<CHolder> l1;
    AppendFiveToOne(l1);
    VOSK_TEST_CHECK(livePointerTests == base + 5);
    int expected = 5;
    auto it = l1.begin();
    for (int i = 0; i < 4; ++i, ++it, --expected)
        VOSK_TEST_CHECK((*it)->value == expected && HoldersOf(it->Get()) == 1u);
    // With i = 0 four objects remain, with i = 4 none.
    for (int i = 0; i < 5; ++i) {
        l1.erase(l1.begin());
        VOSK_TEST_CHECK(livePointerTests == base + 4 - i);
    }
    VOSK_TEST_CHECK(l1.empty());

    std::list<CHolder> l2;
    std::list<CHolder> l3;
    AppendFiveToOne(l2);
    l3.clear();
    // Copies holders, not objects: still five objects, now with two holders each.
    l3.insert(l3.end(), l2.begin(), l2.end());
    VOSK_TEST_CHECK(HoldersOf(l2.front().Get()) == 2u);
    // Emptying l2 deletes nothing, because l3 still holds all five. The next erase from l3 then
    // does delete object 5.
    for (int i = 0; i < 5; ++i)
        l2.erase(l2.begin());
    VOSK_TEST_CHECK(livePointerTests == base + 5);
    l3.erase(l3.begin());
    VOSK_TEST_CHECK(livePointerTests == base + 4 && l3.front()->value == 4);
    l3.clear();
    l2.clear();
    l1.clear();
    VOSK_TEST_CHECK(livePointerTests == base);
    return 0;
}

// 1 at (0,0), 2 at (0,1), 3 at (0,2), 4 at (1,0) twice over, 5 at (2,0): five live objects.
void StoreSix(CGrid& grid)
{
    grid.Get(0, 0) = new PointerTest(1);
    grid.Get(0, 1) = new PointerTest(2);
    grid.Get(0, 2) = new PointerTest(3);
    grid.Get(1, 0) = new PointerTest(4);
    // Replaces the 4 just stored, which goes with its only holder.
    grid.Get(1, 0) = new PointerTest(4);
    grid.Get(2, 0) = new PointerTest(5);
}

int GridSteps(int base)
{
    CGrid g;
    g.Resize(10, 10);
    StoreSix(g);
    VOSK_TEST_CHECK(livePointerTests == base + 5);
    g.Fill(CHolder());
    VOSK_TEST_CHECK(livePointerTests == base);
    StoreSix(g);
    // (1, 0) is listed twice, so its second turn assigns null to a holder that is already null.
    const int cells[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 0}, {2, 0}};
    for (const auto& cell : cells)
        g.Get(cell[0], cell[1]) = static_cast<PointerTest*>(nullptr);
    VOSK_TEST_CHECK(livePointerTests == base);

    CGrid h;
    h.Resize(10, 10);
    StoreSix(h);
    h = CGrid();
    VOSK_TEST_CHECK(livePointerTests == base && h.IsEmpty());
    h.Resize(10, 10);
    StoreSix(h);
    // A second holder of object 1, inside the block that the crop keeps; its first holder at (0,
    // 0) falls outside.
    h.Get(1, 1) = h.Get(0, 0);
    VOSK_TEST_CHECK(HoldersOf(h.Get(0, 0).Get()) == 2u);

    // crop to the 5 x 5 block at (1, 1)
    CGrid cropped(5, 5);
    // The offset moves cell (x, y) of h to (x - 1, y - 1): (1, 1) lands on (0, 0), while (2, 0)
    // would land on (1, -1) and is left out.
    cropped.CopyFrom(-1, -1, h);
    // Replaces the 10 x 10 cells, so objects 2 to 5 lose their last holders. Object 1 lives on
    // through the copied holder.
    h = cropped;
    cropped = CGrid();
    VOSK_TEST_CHECK(h.GetWidth() == 5 && h.GetHeight() == 5);
    VOSK_TEST_CHECK(livePointerTests == base + 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            VOSK_TEST_CHECK((x == 0 && y == 0) ? (!h.Get(x, y).IsNull() && h.Get(x, y)->value == 1)
                                               : h.Get(x, y).IsNull());
    h = CGrid();
    g = CGrid();
    VOSK_TEST_CHECK(livePointerTests == base);
    return 0;
}

}  // namespace

int CSmartPtrTest()
{
    // Taken before any step; each step has to bring the count back to it, since the next one
    // starts from the same base.
    const int base = livePointerTests;
    if (int failed = SmartIntSteps())
        return failed;
    if (int failed = ReassignSteps(base))
        return failed;
    if (int failed = ListSteps(base))
        return failed;
    return GridSteps(base);
}

}  // namespace test
}  // namespace vosk
