#pragma once
// vosk::CStaticArray<T, N>: N elements stored inline with a virtual Clear.
// vosk::CStaticArrayWithPush<T, N> adds a used count; Push writes at the count and wraps
// from N - 1 back to 0.

namespace vosk {

template <class T, int N>
class CStaticArray
{
public:
    CStaticArray() { Clear(); }
    virtual ~CStaticArray() = default;

    virtual void Clear()
    {
        for (int i = 0; i < N; ++i)
            elements[i] = T();
    }

    T& operator[](int i) { return elements[i]; }
    const T& operator[](int i) const { return elements[i]; }
    int GetSize() const { return size; }

protected:
    int size = N;
    T elements[N];
};

template <class T, int N>
class CStaticArrayWithPush : public CStaticArray<T, N>
{
public:
    void Clear() override
    {
        CStaticArray<T, N>::Clear();
        count = 0;
    }

    void Push(const T& value)
    {
        if (count < 0 || count >= N)
            count = 0;
        this->elements[count] = value;
        count = (count + 1 >= N) ? 0 : count + 1;
    }

    int GetCount() const { return count; }
    void SetCount(int c) { count = c; }

private:
    int count = 0;
};

}  // namespace vosk
