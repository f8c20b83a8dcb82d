#include "CFObject.h"

#include <cstdio>
#include <cstdlib>

#include "CFString.h"

namespace compat
{
namespace
{
std::atomic<CFIndex> gLiveObjects{0};
std::atomic<CFTypeID> gNextTypeID{kTypeIDFirstFree};

[[noreturn]] void Fail(const char* call)
{
  std::fprintf(stderr, "compat: %s called with NULL\n", call);
  std::abort();
}
}  // namespace

CFTypeID NewTypeID() { return gNextTypeID.fetch_add(1); }

CFObject::CFObject(CFTypeID typeID) : mTypeID(typeID) { gLiveObjects.fetch_add(1); }

CFObject::~CFObject()
{
  if (!mImmortal)
    gLiveObjects.fetch_sub(1);
}

std::string CFObject::Describe() const
{
  char text[64];
  std::snprintf(text, sizeof text, "<CFType %lu %p>", mTypeID, static_cast<const void*>(this));
  return text;
}

void CFObject::MakeImmortal()
{
  if (mImmortal)
    return;
  mImmortal = true;
  gLiveObjects.fetch_sub(1);
}

const void* RetainCallBack(CFAllocatorRef, const void* value) { return CFRetain(value); }

void ReleaseCallBack(CFAllocatorRef, const void* value) { CFRelease(value); }

void CFObject::Retain()
{
  if (!mImmortal)
    mRetainCount.fetch_add(1, std::memory_order_relaxed);
}

bool CFObject::Release()
{
  if (mImmortal)
    return false;
  return mRetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

}  // namespace compat

using compat::CFObject;

struct CFAllocatorImpl : CFObject
{
  CFAllocatorImpl() : CFObject(compat::kTypeIDAllocator) { MakeImmortal(); }
};

namespace
{
const CFAllocatorImpl& SystemAllocator()
{
  static const CFAllocatorImpl* allocator = new CFAllocatorImpl;
  return *allocator;
}
}  // namespace

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = &SystemAllocator();
const CFAllocatorRef kCFAllocatorMalloc = &SystemAllocator();

CFTypeRef CFRetain(CFTypeRef object)
{
  if (!object)
    compat::Fail("CFRetain");
  const_cast<CFObject*>(compat::ObjectOf(object))->Retain();
  return object;
}

void CFRelease(CFTypeRef object)
{
  if (!object)
    compat::Fail("CFRelease");
  auto* target = const_cast<CFObject*>(compat::ObjectOf(object));
  if (target->Release())
    target->Free();
}

CFIndex CFGetRetainCount(CFTypeRef object)
{
  return object ? compat::ObjectOf(object)->RetainCount() : 0;
}

CFTypeID CFGetTypeID(CFTypeRef object) { return object ? compat::ObjectOf(object)->TypeID() : 0; }

Boolean CFEqual(CFTypeRef a, CFTypeRef b)
{
  if (a == b)
    return true;
  if (!a || !b)
    return false;
  const CFObject& left = *compat::ObjectOf(a);
  const CFObject& right = *compat::ObjectOf(b);
  return left.TypeID() == right.TypeID() && left.Equals(right);
}

CFHashCode CFHash(CFTypeRef object) { return object ? compat::ObjectOf(object)->Hash() : 0; }

CFStringRef CFCopyDescription(CFTypeRef object)
{
  if (!object)
    return nullptr;
  std::string text = compat::ObjectOf(object)->Describe();
  return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

void* CFAllocatorAllocate(CFAllocatorRef, CFIndex size, CFOptionFlags)
{
  return size > 0 ? std::malloc(static_cast<size_t>(size)) : nullptr;
}

void CFAllocatorDeallocate(CFAllocatorRef, void* memory) { std::free(memory); }

CFIndex CFCompatLiveObjectCount(void) { return compat::gLiveObjects.load(); }
