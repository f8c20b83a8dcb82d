// The replaced allocator. Each function forwards to the next definition in the process (the C
// library's, or a sanitizer's), looked up on first use; dlsym may itself allocate while the
// functions are looked up, and those requests are served from a small static arena.

#include "AllocationCounter.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{

using MallocFn = void* (*)(size_t);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
using FreeFn = void (*)(void*);
using AlignedAllocFn = void* (*)(size_t, size_t);
using PosixMemalignFn = int (*)(void**, size_t, size_t);

MallocFn gMalloc = nullptr;
CallocFn gCalloc = nullptr;
ReallocFn gRealloc = nullptr;
FreeFn gFree = nullptr;
AlignedAllocFn gAlignedAlloc = nullptr;
AlignedAllocFn gMemalign = nullptr;
PosixMemalignFn gPosixMemalign = nullptr;
bool gResolving = false;  // the first allocation happens before main, on one thread

alignas(std::max_align_t) char gArena[8192];
size_t gArenaUsed = 0;

bool InArena(const void* p) { return p >= gArena && p < gArena + sizeof(gArena); }

void* FromArena(size_t size)
{
  const size_t step = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  if (gArenaUsed + step > sizeof(gArena))
    return nullptr;
  void* p = gArena + gArenaUsed;
  gArenaUsed += step;
  return p;
}

template <class F>
F Next(const char* name)
{
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Returns false while the lookup is under way: the caller serves the request from the arena.
bool Resolve()
{
  if (gMalloc)
    return true;
  if (gResolving)
    return false;
  gResolving = true;
  gCalloc = Next<CallocFn>("calloc");
  gRealloc = Next<ReallocFn>("realloc");
  gFree = Next<FreeFn>("free");
  gAlignedAlloc = Next<AlignedAllocFn>("aligned_alloc");
  gMemalign = Next<AlignedAllocFn>("memalign");
  gPosixMemalign = Next<PosixMemalignFn>("posix_memalign");
  gMalloc = Next<MallocFn>("malloc");
  gResolving = false;
  return gMalloc != nullptr;
}

thread_local bool tCounting = false;
thread_local int tCalls = 0;

void Count()
{
  if (tCounting)
    tCalls++;
}

}  // namespace

namespace alloccount
{

void Begin()
{
  tCalls = 0;
  tCounting = true;
}

int End()
{
  tCounting = false;
  return tCalls;
}

}  // namespace alloccount

extern "C"
{

  void* malloc(size_t size)
  {
    if (!Resolve())
      return FromArena(size);
    Count();
    return gMalloc(size);
  }

  void* calloc(size_t count, size_t size)
  {
    if (!Resolve())
      return FromArena(count * size);  // the arena starts zeroed and is never reused
    Count();
    return gCalloc(count, size);
  }

  void* realloc(void* p, size_t size)
  {
    if (!Resolve())
      return nullptr;
    Count();
    return gRealloc(p, size);
  }

  void free(void* p)
  {
    if (!p || InArena(p))
      return;
    Resolve();
    Count();
    gFree(p);
  }

  void* aligned_alloc(size_t alignment, size_t size)
  {
    if (!Resolve())
      return nullptr;
    Count();
    return gAlignedAlloc(alignment, size);
  }

  void* memalign(size_t alignment, size_t size)
  {
    if (!Resolve())
      return nullptr;
    Count();
    return gMemalign(alignment, size);
  }

  int posix_memalign(void** out, size_t alignment, size_t size)
  {
    if (!Resolve())
      return ENOMEM;
    Count();
    return gPosixMemalign(out, alignment, size);
  }

}  // extern "C"

// operator new and delete through the functions above, so the counter sees them whatever the
// runtime's own operators would have used.
namespace
{
void* NewOrThrow(size_t size)
{
  if (void* p = malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}

void* AlignedNew(size_t size, std::align_val_t alignment) noexcept
{
  const size_t a = static_cast<size_t>(alignment);
  void* p = nullptr;
  return posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, size ? size : 1) == 0 ? p
                                                                                         : nullptr;
}

void* AlignedNewOrThrow(size_t size, std::align_val_t alignment)
{
  if (void* p = AlignedNew(size, alignment))
    return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t size) { return NewOrThrow(size); }
void* operator new[](size_t size) { return NewOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
  return malloc(size ? size : 1);
}
void* operator new(size_t size, std::align_val_t a) { return AlignedNewOrThrow(size, a); }
void* operator new[](size_t size, std::align_val_t a) { return AlignedNewOrThrow(size, a); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
  return AlignedNew(size, a);
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
  return AlignedNew(size, a);
}
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
