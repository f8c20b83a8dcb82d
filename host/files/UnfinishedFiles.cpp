#include "UnfinishedFiles.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace host::files
{

namespace
{
// A few at once: a command writes at most one audio file while others are finished one by one.
constexpr int kSlots = 8;

// A slot's path is written before it is marked in use and unmarked before it is reused, so a
// signal handler reading a slot in use sees a whole path. Lock-free atomics are safe there.
struct Slot
{
  std::atomic<bool> inUse{false};
  char path[PATH_MAX] = {};
};
Slot sSlots[kSlots];
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

bool AddUnfinishedFile(const char* path)
{
  const size_t length = std::strlen(path);
  if (length >= PATH_MAX)
    return false;
  for (Slot& slot : sSlots)
    if (!slot.inUse.load(std::memory_order_acquire))
    {
      std::memcpy(slot.path, path, length + 1);
      slot.inUse.store(true, std::memory_order_release);
      return true;
    }
  return false;
}

void ForgetUnfinishedFile(const char* path)
{
  for (Slot& slot : sSlots)
    if (slot.inUse.load(std::memory_order_acquire) && std::strcmp(slot.path, path) == 0)
      slot.inUse.store(false, std::memory_order_release);
}

void RemoveUnfinishedFiles()
{
  for (Slot& slot : sSlots)
    if (slot.inUse.load(std::memory_order_acquire))
      ::unlink(slot.path);
}

}  // namespace host::files
