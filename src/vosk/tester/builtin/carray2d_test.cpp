// Built-in test of vosk::CArray2D: resizing keeps the overlapping cells in place.
#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/containers/array2d.h"

namespace vosk {
namespace test {

namespace {

// The diagonal cells (i, i) of the top-left n x n block hold 7, the other cells of the
// block 0.
int CheckDiagonal(const CArray2D<int>& array, int n)
{
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            VOSK_TEST_CHECK(array.Get(x, y) == (x == y ? 7 : 0));
    return 0;
}

// Compares the size three ways, so that the stated dimensions, the cell count and the real storage
// have to agree: 20 x 10 needs 200 elements.
int CheckSize(const CArray2D<int>& array, int width, int height)
{
    VOSK_TEST_CHECK(array.GetWidth() == width && array.GetHeight() == height);
    VOSK_TEST_CHECK(array.GetCount() == width * height);
    VOSK_TEST_CHECK(array.GetElements().size() == static_cast<std::size_t>(width * height));
    return 0;
}

}  // namespace

int CArray2DTest()
{
    CArray2D<int> array;
    array.Resize(10, 11);
    if (int failed = CheckSize(array, 10, 11))
        return failed;
    // The array is 10 wide and 11 high, and x comes before y in Set and Get. The sum of 3 below
    // shows that the other 109 cells add up to 0.
    array.Set(1, 2, 3);
    int sum = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 10; ++x)
            sum += array.Get(x, y);
    VOSK_TEST_CHECK(array.Get(1, 2) == 3 && sum == 3);

    // Drops the 3 at (1, 2), which CheckDiagonal would otherwise find where it expects 0.
    array = CArray2D<int>();
    VOSK_TEST_CHECK(array.IsEmpty() && array.GetCount() == 0);
    array.Resize(10, 10);
    for (int i = 0; i < 10; ++i)
        array.Set(i, i, 7);
    if (int failed = CheckDiagonal(array, 10))
        return failed;

    // Only the width grows. In row-by-row storage cell (1, 1) would have to move from index 11 to
    // index 21.
    array.Resize(20, 10);
    if (int failed = CheckSize(array, 20, 10))
        return failed;
    if (int failed = CheckDiagonal(array, 10))
        return failed;
    array.Resize(20, 20);
    if (int failed = CheckSize(array, 20, 20))
        return failed;
    if (int failed = CheckDiagonal(array, 10))
        return failed;
    // Shrinking keeps the cells (0, 0) to (4, 4), so the block to compare is now 5 wide.
    array.Resize(5, 5);
    if (int failed = CheckSize(array, 5, 5))
        return failed;
    if (int failed = CheckDiagonal(array, 5))
        return failed;
    array = CArray2D<int>();
    return 0;
}

}  // namespace test
}  // namespace vosk
