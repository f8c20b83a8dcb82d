#pragma once
// The C++ base of every stand-in object. Not a platform interface: other stand-ins in compat/
// (the run loop, views) derive their objects from it so that CFRetain, CFRelease, CFGetTypeID and
// the live-object count work on them too.
#include <atomic>
#include <string>

#include "CFBase.h"

namespace compat
{

// Type IDs of the stand-in's own classes. Other stand-ins take fresh ones with NewTypeID.
enum ETypeID : CFTypeID
{
  kTypeIDAllocator = 1,
  kTypeIDString,
  kTypeIDNumber,
  kTypeIDData,
  kTypeIDArray,
  kTypeIDDictionary,
  kTypeIDURL,
  kTypeIDBundle,
  kTypeIDFirstFree = 64,
};

// [any-thread] A type ID no other class uses.
CFTypeID NewTypeID();

class CFObject
{
public:
  explicit CFObject(CFTypeID typeID);
  CFObject(const CFObject&) = delete;
  CFObject& operator=(const CFObject&) = delete;
  virtual ~CFObject();

  CFTypeID TypeID() const { return mTypeID; }
  virtual bool Equals(const CFObject& other) const { return this == &other; }
  virtual CFHashCode Hash() const { return reinterpret_cast<CFHashCode>(this); }
  virtual std::string Describe() const;

  // For objects that live as long as the process (constants, bundles): retain and release no
  // longer change anything and the object leaves the live count.
  void MakeImmortal();

  void Retain();
  bool Release();  // true when this dropped the last reference
  // Frees the object once its last reference is gone. Cocoa model objects run their dealloc
  // first, so CFRelease and release agree.
  virtual void Free() { delete this; }
  CFIndex RetainCount() const { return mRetainCount.load(std::memory_order_relaxed); }

private:
  CFTypeID mTypeID;
  std::atomic<CFIndex> mRetainCount{1};
  bool mImmortal = false;
};

// The object behind a reference, or null for NULL.
inline const CFObject* ObjectOf(CFTypeRef ref) { return static_cast<const CFObject*>(ref); }

// The object behind a reference when it has the given class and type ID, else null.
template <class T>
T* As(CFTypeRef ref, CFTypeID typeID)
{
  auto* object = const_cast<CFObject*>(ObjectOf(ref));
  if (!object || object->TypeID() != typeID)
    return nullptr;
  return static_cast<T*>(object);
}

// CFRetain and CFRelease in the shape of the collections' retain and release callbacks.
const void* RetainCallBack(CFAllocatorRef allocator, const void* value);
void ReleaseCallBack(CFAllocatorRef allocator, const void* value);

}  // namespace compat
