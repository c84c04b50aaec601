#pragma once
// vosk::CPlugFactory<Key, Product>: a table of makers that create products by key. Makers
// are owned by the table; the first maker registered under a key stays (a later one is
// deleted and ignored). Create answers null for an unknown key. No locking: registration
// happens during static initialisation and on the main thread.

#include <map>
#include <memory>

namespace vosk {

template <class Key, class Product>
class CPlugFactory
{
public:
    class CGenericMaker
    {
    public:
        virtual ~CGenericMaker() = default;
        virtual Product* Create() = 0;
    };

    // Makes T with its default constructor.
    template <class T>
    class CTemplateMaker : public CGenericMaker
    {
    public:
        Product* Create() override { return new T; }
    };

    CPlugFactory() = default;
    CPlugFactory(const CPlugFactory&) = delete;
    CPlugFactory& operator=(const CPlugFactory&) = delete;

    template <class T>
    bool Register(const Key& key)
    {
        if (IsRegistered(key))
            return false;
        return Register(key, new CTemplateMaker<T>);
    }

    // Takes ownership of the maker; false (and the maker deleted) when the key is taken.
    bool Register(const Key& key, CGenericMaker* maker)
    {
        std::unique_ptr<CGenericMaker> owned(maker);
        if (!owned || IsRegistered(key))
            return false;
        makers.emplace(key, std::move(owned));
        return true;
    }

    bool IsRegistered(const Key& key) const { return makers.count(key) != 0; }

    Product* Create(const Key& key) const
    {
        auto it = makers.find(key);
        return it == makers.end() ? nullptr : it->second->Create();
    }

private:
    std::map<Key, std::unique_ptr<CGenericMaker>> makers;
};

}  // namespace vosk
