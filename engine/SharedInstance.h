#pragma once
// One read-only object shared by every engine of the process: built by its first user, freed by
// its last. Users come and go on any thread; one that arrives during the build waits for it.
#include <mutex>

template <typename T>
class SharedInstance
{
public:
  constexpr SharedInstance() = default;
  SharedInstance(const SharedInstance&) = delete;
  SharedInstance& operator=(const SharedInstance&) = delete;

  // The shared object, made by `build` (an owning T*, null when it fails) if there is none yet;
  // null when the build fails. Each non-null result is paired with one Release.
  // [main-thread] (thread-safe)
  template <typename Build>
  const T* Acquire(Build build)
  {
    // Held through the build, so a user arriving meanwhile waits for the same object.
    std::lock_guard lock(mMutex);
    if (mUsers == 0)
    {
      mObject = build();
      if (!mObject)
        return nullptr;
    }
    ++mUsers;
    return mObject;
  }

  // Drops one use; the last frees the object. Null, and anything that is not a use of the shared
  // object, is ignored. [main-thread] (thread-safe)
  void Release(const T* object)
  {
    if (!object)
      return;
    std::lock_guard lock(mMutex);
    if (object != mObject || mUsers == 0)
      return;
    if (--mUsers == 0)
    {
      delete mObject;
      mObject = nullptr;
    }
  }

private:
  std::mutex mMutex;
  T* mObject = nullptr;  // guarded by mMutex
  int mUsers = 0;        // guarded by mMutex
};
