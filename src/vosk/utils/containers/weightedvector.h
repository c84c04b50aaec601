/*
 * Appends each item at the running total and finds positions by a linear walk; after entries are
 * changed through GetEntries, RecountStarts must run before the next Find or Insert.
 */
#pragma once
// vosk::CWeightedVector<T>: items with integer weights covering [0, total) without gaps;
// Find maps a position to the item whose stretch holds it.

#include <list>

namespace vosk {

template <class T>
class CWeightedVector
{
public:
    struct CEntry
    {
        int start;
        int weight;
        T item;
    };
    typedef std::list<CEntry> list_type;
    typedef typename list_type::iterator iterator;

    void Insert(const T& item, int weight)
    {
        entries.push_back(CEntry{total, weight, item});
        total += weight;
    }

    iterator Find(int position)
    {
        if (position < 0 || position >= total)
            return entries.end();
        // Stretches are half-open: with weights 2 and 3, position 2 gives the second item; an item
        // of weight 0 is never found.
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->start <= position && position < it->start + it->weight)
                return it;
        return entries.end();
    }

    // Rebuilds starts and total in list order: erasing the first of weights 2 and 3 leaves start
    // 0, total 3.
    void RecountStarts()
    {
        total = 0;
        for (CEntry& e : entries) {
            e.start = total;
            total += e.weight;
        }
    }

    int GetTotal() const { return total; }
    list_type& GetEntries() { return entries; }
    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    bool IsEmpty() const { return entries.empty(); }

private:
    list_type entries;
    int total = 0;
};

}  // namespace vosk
