#pragma once
// A process-wide store of decoded resources (bitmaps, SVG documents, typefaces, platform fonts)
// shared by every editor of every plug-in instance in the process. Entries are found by resource
// name and scale; the lookups themselves belong with the loaders that fill each cache.
//
// The cache owns its entries and, through them, one reference to each object. Holding the object
// by shared_ptr lets a cache be declared for a type that is only forward-declared here (the SVG
// document of the drawing backend) and still destroy it correctly.

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "IGraphicsStructs.h"
#include "WDLPointerList.h"
#include "WDLStringBuf.h"

namespace iplug::igraphics
{

// [any-thread] A 64-bit hash of the name followed by the scale formatted as "-%.1fx".
uint64_t ResourceKeyHash(const char* name, double scale);

template <class T>
struct IResourceCacheEntry
{
  uint64_t mKeyHash = 0;  // hash of the name followed by the scale as "-%.1fx"
  WDL_StringBuf mName;    // the resource name the object was stored under
  double mScale = 1.0;    // the scale the object was made for
  std::shared_ptr<T> mObject;
};

template <class T>
class IResourceCache
{
public:
  IResourceCache() = default;
  IResourceCache(const IResourceCache&) = delete;
  IResourceCache& operator=(const IResourceCache&) = delete;
  // [main-thread] Every entry (and its object) goes first, then the mutex.
  ~IResourceCache() { mEntries.DeleteAllItems(true); }

  // The operations below assume the caller holds mMutex (the lock is not recursive, so a
  // loader takes it once for a whole lookup-decode-store sequence).

  // The first entry matching name and scale, in insertion order; null when none.
  const IResourceCacheEntry<T>* FindEntry(const char* name, double scale) const
  {
    const uint64_t hash = ResourceKeyHash(name, scale);
    for (int i = 0; i < mEntries.GetSize(); ++i)
    {
      const IResourceCacheEntry<T>* e = mEntries.Get(i);
      if (e->mKeyHash == hash && e->mScale == scale && std::strcmp(e->mName.Get(), name) == 0)
        return e;
    }
    return nullptr;
  }
  // The object of that entry; null when none.
  T* Find(const char* name, double scale) const
  {
    const IResourceCacheEntry<T>* e = FindEntry(name, scale);
    return e ? e->mObject.get() : nullptr;
  }
  // The shared reference of the first entry holding that object; empty when none.
  std::shared_ptr<T> Share(const T* object) const
  {
    for (int i = 0; i < mEntries.GetSize(); ++i)
      if (mEntries.Get(i)->mObject.get() == object)
        return mEntries.Get(i)->mObject;
    return nullptr;
  }
  // Appends without looking for an existing entry.
  void Add(std::shared_ptr<T> object, const char* name, double scale)
  {
    auto* e = new IResourceCacheEntry<T>;
    e->mKeyHash = ResourceKeyHash(name, scale);
    e->mName.Set(name);
    e->mScale = scale;
    e->mObject = std::move(object);
    mEntries.Add(e);
  }
  // Deletes the first entry holding the object; false when there is none.
  bool Remove(const T* object)
  {
    for (int i = 0; i < mEntries.GetSize(); ++i)
      if (mEntries.Get(i)->mObject.get() == object)
      {
        mEntries.Delete(i, true);
        return true;
      }
    return false;
  }
  int Size() const { return mEntries.GetSize(); }

  int32_t mUserCount = 0;  // live graphics objects using the cache; guarded by mMutex
  std::mutex mMutex;       // guards the count and the entries; never held with another cache's
  WDL_PointerList<IResourceCacheEntry<T>> mEntries;  // owned, in insertion order
};

class ISVGDocument;  // the drawing backend's parsed SVG document

// The two caches the graphics library owns; made when the library is loaded and destroyed when
// it is unloaded. Lock order when both are needed: bitmaps, then SVG.
extern IResourceCache<APIBitmap> sBitmapCache;
extern IResourceCache<ISVGDocument> sSVGCache;

}  // namespace iplug::igraphics
