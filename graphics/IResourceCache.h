#pragma once
// A process-wide store of decoded resources (bitmaps, SVG documents, typefaces, platform fonts)
// shared by every editor of every plug-in instance in the process. Entries are found by resource
// name and scale; the lookups themselves belong with the loaders that fill each cache.
//
// The cache owns its entries and, through them, one reference to each object. Holding the object
// by shared_ptr lets a cache be declared for a type that is only forward-declared here (the SVG
// document of the drawing backend) and still destroy it correctly.

#include <cstdint>
#include <memory>
#include <mutex>

#include "IGraphicsStructs.h"
#include "WDLPointerList.h"
#include "WDLStringBuf.h"

namespace iplug::igraphics
{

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
