/*
 * Builds a set once from an array of values and then answers membership questions by scanning a
 * vector. Creation feeds the values through Add, which uses the same Contains search as the public
 * query, so duplicates are dropped by the rule that later finds them. The hash callback plays no
 * part in the search.
 */
#include "CFSet.h"

#include <new>
#include <vector>

#include "CFObject.h"
#include "CFString.h"

using compat::CFObject;

const CFSetCallBacks kCFTypeSetCallBacks = {
    0, compat::RetainCallBack, compat::ReleaseCallBack, CFCopyDescription, CFEqual, CFHash};

namespace
{
CFTypeID SetTypeID()
{
  static const CFTypeID id = compat::NewTypeID();
  return id;
}
}  // namespace

struct CFSetImpl : CFObject
{
  // The callbacks are copied; without them values are kept as raw pointers and compared by
  // address.
  explicit CFSetImpl(const CFSetCallBacks* callBacks)
      : CFObject(SetTypeID()), mCallBacks(callBacks ? *callBacks : CFSetCallBacks{})
  {
  }
  ~CFSetImpl() override
  {
    for (const void* value : mValues)
      if (mCallBacks.release)
        mCallBacks.release(nullptr, value);
  }

  bool Contains(const void* value) const
  {
    for (const void* kept : mValues)
      if (kept == value || (mCallBacks.equal && mCallBacks.equal(kept, value)))
        return true;
    return false;
  }
  // Keeps what the retain callback returns, which may differ from the pointer passed in.
  void Add(const void* value)
  {
    if (!Contains(value))
      mValues.push_back(mCallBacks.retain ? mCallBacks.retain(nullptr, value) : value);
  }

  const CFSetCallBacks mCallBacks;
  std::vector<const void*> mValues;
};

CFSetRef CFSetCreate(CFAllocatorRef, const void** values, CFIndex count,
                     const CFSetCallBacks* callBacks)
{
  if (count < 0 || (!values && count > 0))
    return nullptr;
  auto* set = new (std::nothrow) CFSetImpl(callBacks);
  if (!set)
    return nullptr;
  for (CFIndex i = 0; i < count; ++i)
    set->Add(values[i]);
  return set;
}

Boolean CFSetContainsValue(CFSetRef set, const void* value)
{
  const auto* s = compat::As<CFSetImpl>(set, SetTypeID());
  return s && s->Contains(value);
}
