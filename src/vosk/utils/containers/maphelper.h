#pragma once
// One-to-many maps: vosk::CMapHelper keeps each key's values in insertion order,
// vosk::CMapHelperSorted in ascending order (pointers compare by the values they point to).
// A key exists exactly while its list is non-empty.

#include <list>
#include <map>
#include <type_traits>

namespace vosk {

namespace impl {
template <class V>
bool MapValueLess(const V& a, const V& b)
{
    if constexpr (std::is_pointer_v<V>)
        return *a < *b;
    else
        return a < b;
}
}  // namespace impl

template <class K, class V, bool Sorted>
class CMapHelperBase
{
public:
    typedef std::list<V> list_type;
    typedef std::map<K, list_type> map_type;

    bool HasKey(const K& key) const { return values.find(key) != values.end(); }

    void Insert(const K& key, const V& value)
    {
        list_type& list = values[key];
        if (!Sorted) {
            list.push_back(value);
            return;
        }
        // after the last smaller element, or at the front
        auto pos = list.begin();
        for (auto it = list.begin(); it != list.end(); ++it)
            if (impl::MapValueLess(*it, value))
                pos = std::next(it);
        list.insert(pos, value);
    }

    void Remove(const K& key, const V& value)
    {
        auto found = values.find(key);
        if (found == values.end())
            return;
        found->second.remove(value);
        if (found->second.empty())
            values.erase(found);
    }

    void RemoveValue(const V& value)
    {
        for (auto it = values.begin(); it != values.end();) {
            it->second.remove(value);
            if (it->second.empty())
                it = values.erase(it);
            else
                ++it;
        }
    }

    // The key's values; null when the key is missing.
    const list_type* Find(const K& key) const
    {
        auto found = values.find(key);
        return found == values.end() ? nullptr : &found->second;
    }

    void Clear() { values.clear(); }
    bool IsEmpty() const { return values.empty(); }
    std::size_t KeyCount() const { return values.size(); }

    typename map_type::const_iterator begin() const { return values.begin(); }
    typename map_type::const_iterator end() const { return values.end(); }

private:
    map_type values;
};

template <class K, class V>
class CMapHelper : public CMapHelperBase<K, V, false>
{
};

template <class K, class V>
class CMapHelperSorted : public CMapHelperBase<K, V, true>
{
};

}  // namespace vosk
