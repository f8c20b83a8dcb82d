#include "CFDictionary.h"

#include <new>
#include <utility>
#include <vector>

#include "CFObject.h"
#include "CFString.h"

using compat::CFObject;

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, compat::RetainCallBack, compat::ReleaseCallBack, CFCopyDescription, CFEqual, CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {
    0, compat::RetainCallBack, compat::ReleaseCallBack, CFCopyDescription, CFEqual};

struct CFDictionaryImpl : CFObject
{
  using Pair = std::pair<const void*, const void*>;

  CFDictionaryImpl(const CFDictionaryKeyCallBacks* keys, const CFDictionaryValueCallBacks* values,
                   bool isMutable)
      : CFObject(compat::kTypeIDDictionary),
        mKeyCallBacks(keys ? *keys : CFDictionaryKeyCallBacks{}),
        mValueCallBacks(values ? *values : CFDictionaryValueCallBacks{}), mMutable(isMutable)
  {
  }
  ~CFDictionaryImpl() override { RemoveAll(); }

  Pair* Find(const void* key)
  {
    for (Pair& pair : mPairs)
    {
      if (pair.first == key || (mKeyCallBacks.equal && mKeyCallBacks.equal(pair.first, key)))
      {
        return &pair;
      }
    }
    return nullptr;
  }
  const void* RetainKey(const void* key) const
  {
    return mKeyCallBacks.retain ? mKeyCallBacks.retain(nullptr, key) : key;
  }
  const void* RetainValue(const void* value) const
  {
    return mValueCallBacks.retain ? mValueCallBacks.retain(nullptr, value) : value;
  }
  void ReleaseKey(const void* key) const
  {
    if (mKeyCallBacks.release)
      mKeyCallBacks.release(nullptr, key);
  }
  void ReleaseValue(const void* value) const
  {
    if (mValueCallBacks.release)
      mValueCallBacks.release(nullptr, value);
  }
  void Add(const void* key, const void* value)
  {
    mPairs.emplace_back(RetainKey(key), RetainValue(value));
  }
  // The pair keeps its key; the new value is retained before the old one is released, so
  // setting a value to itself is safe.
  void Replace(Pair& pair, const void* value)
  {
    const void* old = pair.second;
    pair.second = RetainValue(value);
    ReleaseValue(old);
  }
  void RemoveAll()
  {
    std::vector<Pair> pairs;
    pairs.swap(mPairs);
    for (const Pair& pair : pairs)
    {
      ReleaseKey(pair.first);
      ReleaseValue(pair.second);
    }
  }
  bool Equals(const CFObject& other) const override
  {
    auto& that = const_cast<CFDictionaryImpl&>(static_cast<const CFDictionaryImpl&>(other));
    if (mPairs.size() != that.mPairs.size())
      return false;
    for (const Pair& pair : mPairs)
    {
      const Pair* match = that.Find(pair.first);
      if (!match)
        return false;
      const bool same =
          match->second == pair.second ||
          (mValueCallBacks.equal && mValueCallBacks.equal(match->second, pair.second));
      if (!same)
        return false;
    }
    return true;
  }
  CFHashCode Hash() const override { return mPairs.size(); }
  std::string Describe() const override
  {
    return "<CFDictionary " + std::to_string(mPairs.size()) + " pairs>";
  }

  CFDictionaryKeyCallBacks mKeyCallBacks;
  CFDictionaryValueCallBacks mValueCallBacks;
  std::vector<Pair> mPairs;  // in insertion order
  bool mMutable;
};

namespace
{
CFDictionaryImpl* DictionaryOf(CFDictionaryRef dictionary)
{
  return compat::As<CFDictionaryImpl>(dictionary, compat::kTypeIDDictionary);
}
CFDictionaryImpl* MutableDictionaryOf(CFMutableDictionaryRef dictionary)
{
  CFDictionaryImpl* d = DictionaryOf(dictionary);
  return d && d->mMutable ? d : nullptr;
}
}  // namespace

CFTypeID CFDictionaryGetTypeID(void) { return compat::kTypeIDDictionary; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex count, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks)
{
  if (count < 0 || (count > 0 && (!keys || !values)))
    return nullptr;
  auto* d = new (std::nothrow) CFDictionaryImpl(keyCallBacks, valueCallBacks, false);
  if (!d)
    return nullptr;
  for (CFIndex i = 0; i < count; ++i)
  {
    if (auto* pair = d->Find(keys[i]))
    {
      d->Replace(*pair, values[i]);
    }
    else
    {
      d->Add(keys[i], values[i]);
    }
  }
  return d;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks)
{
  if (capacity < 0)
    return nullptr;
  return new (std::nothrow) CFDictionaryImpl(keyCallBacks, valueCallBacks, true);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary)
{
  const CFDictionaryImpl* d = DictionaryOf(dictionary);
  return d ? static_cast<CFIndex>(d->mPairs.size()) : 0;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key)
{
  CFDictionaryImpl* d = DictionaryOf(dictionary);
  return d && d->Find(key);
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key)
{
  CFDictionaryImpl* d = DictionaryOf(dictionary);
  const auto* pair = d ? d->Find(key) : nullptr;
  return pair ? pair->second : nullptr;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, const void* key,
                                      const void** value)
{
  CFDictionaryImpl* d = DictionaryOf(dictionary);
  const auto* pair = d ? d->Find(key) : nullptr;
  if (pair && value)
    *value = pair->second;
  return pair != nullptr;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys,
                                  const void** values)
{
  const CFDictionaryImpl* d = DictionaryOf(dictionary);
  if (!d)
    return;
  for (size_t i = 0; i < d->mPairs.size(); ++i)
  {
    if (keys)
      keys[i] = d->mPairs[i].first;
    if (values)
      values[i] = d->mPairs[i].second;
  }
}

void CFDictionaryApplyFunction(CFDictionaryRef dictionary, CFDictionaryApplierFunction applier,
                               void* context)
{
  const CFDictionaryImpl* d = DictionaryOf(dictionary);
  if (!d || !applier)
    return;
  const std::vector<CFDictionaryImpl::Pair> pairs = d->mPairs;
  for (const auto& [key, value] : pairs)
    applier(key, value, context);
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value)
{
  CFDictionaryImpl* d = MutableDictionaryOf(dictionary);
  if (!d)
    return;
  if (auto* pair = d->Find(key))
  {
    d->Replace(*pair, value);
  }
  else
  {
    d->Add(key, value);
  }
}

void CFDictionaryAddValue(CFMutableDictionaryRef dictionary, const void* key, const void* value)
{
  CFDictionaryImpl* d = MutableDictionaryOf(dictionary);
  if (d && !d->Find(key))
    d->Add(key, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key)
{
  CFDictionaryImpl* d = MutableDictionaryOf(dictionary);
  auto* pair = d ? d->Find(key) : nullptr;
  if (!pair)
    return;
  const CFDictionaryImpl::Pair removed = *pair;
  d->mPairs.erase(d->mPairs.begin() + (pair - d->mPairs.data()));
  d->ReleaseKey(removed.first);
  d->ReleaseValue(removed.second);
}
