/*
 * Arrays store raw pointers and leave ownership, equality and description to a copied set of
 * callbacks. The C functions first turn the reference into the implementation through ArrayOf or
 * MutableArrayOf, which give null for an unsuitable object, and then work on its vector. Values
 * enter through Add, which retains, and leave through Drop, which releases, so the two must stay
 * balanced. There is no locking here.
 */
#include "CFArray.h"

#include <cstdio>
#include <new>
#include <vector>

#include "CFObject.h"
#include "CFString.h"

using compat::CFObject;

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, compat::RetainCallBack, compat::ReleaseCallBack,
                                                CFCopyDescription, CFEqual};

struct CFArrayImpl : CFObject
{
  // The callbacks are copied, so the caller's struct need not outlive the array. Null becomes a
  // set of null callbacks, which means no retain or release and comparison by address.
  CFArrayImpl(const CFArrayCallBacks* callBacks, bool isMutable)
      : CFObject(compat::kTypeIDArray), mCallBacks(callBacks ? *callBacks : CFArrayCallBacks{}),
        mMutable(isMutable)
  {
  }
  ~CFArrayImpl() override { RemoveAll(); }

  const void* Keep(const void* value) const
  {
    // What retain returns is what gets stored, so a callback may substitute another pointer; later
    // releases and comparisons then see that one.
    return mCallBacks.retain ? mCallBacks.retain(nullptr, value) : value;
  }
  void Add(const void* value) { mValues.push_back(Keep(value)); }
  void Drop(const void* value) const
  {
    if (mCallBacks.release)
      mCallBacks.release(nullptr, value);
  }
  void RemoveAll()
  {
    std::vector<const void*> values;
    values.swap(mValues);  // release callbacks may look at the array
    for (const void* value : values)
      Drop(value);
  }
  bool Same(const void* a, const void* b) const
  {
    // Identical pointers match without asking the callback, so equal runs only for differing
    // addresses.
    return a == b || (mCallBacks.equal && mCallBacks.equal(a, b));
  }
  bool Equals(const CFObject& other) const override
  {
    // The cast is unchecked: other must already be known to be an array. Elements are compared
    // with this array's equal callback, not the other's.
    const auto& that = static_cast<const CFArrayImpl&>(other);
    if (mValues.size() != that.mValues.size())
      return false;
    for (size_t i = 0; i < mValues.size(); ++i)
    {
      if (!Same(mValues[i], that.mValues[i]))
        return false;
    }
    return true;
  }
  // The callbacks offer no hash for elements, so the count is used. Equal arrays have equal
  // counts, hence equal hashes; unequal arrays of the same length collide.
  CFHashCode Hash() const override { return mValues.size(); }
  std::string Describe() const override
  {
    std::string text = "(\n";
    for (const void* value : mValues)
    {
      text += "    ";
      if (CFStringRef description =
              mCallBacks.copyDescription ? mCallBacks.copyDescription(value) : nullptr)
      {
        const char* utf8 = CFStringGetCStringPtr(description, kCFStringEncodingUTF8);
        text += utf8 ? utf8 : "";
        // The description is an owned copy, released only after its characters have been appended,
        // since utf8 may point into it.
        CFRelease(description);
      }
      else
      {
        char address[32];
        std::snprintf(address, sizeof address, "%p", value);
        text += address;
      }
      text += ",\n";
    }
    return text + ")";
  }

  CFArrayCallBacks mCallBacks;
  std::vector<const void*> mValues;
  bool mMutable;
};

namespace
{
const CFArrayImpl* ArrayOf(CFArrayRef array)
{
  return compat::As<const CFArrayImpl>(array, compat::kTypeIDArray);
}
CFArrayImpl* MutableArrayOf(CFMutableArrayRef array)
{
  auto* a = compat::As<CFArrayImpl>(array, compat::kTypeIDArray);
  // An immutable array gives null just as a wrong object does, which is how the mutating calls
  // come to ignore it.
  return a && a->mMutable ? a : nullptr;
}
bool InArray(const CFArrayImpl* a, CFIndex index)
{
  return a && index >= 0 && index < static_cast<CFIndex>(a->mValues.size());
}
// The part of the range that lies inside the array.
std::pair<size_t, size_t> Clip(const CFArrayImpl& a, CFRange range)
{
  const auto count = static_cast<CFIndex>(a.mValues.size());
  // The start is clamped to 0..count and the end to begin..count. With 5 values, {3, 4} gives 3 to
  // 5 and {-2, 4} gives 0 to 2, because the end is counted from the original location. A negative
  // length gives an empty range.
  const CFIndex begin = range.location < 0 ? 0 : range.location > count ? count : range.location;
  CFIndex end = range.length < 0 ? begin : range.location + range.length;
  end = end > count ? count : end < begin ? begin : end;
  return {static_cast<size_t>(begin), static_cast<size_t>(end)};
}
}  // namespace

CFTypeID CFArrayGetTypeID(void) { return compat::kTypeIDArray; }

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex count,
                         const CFArrayCallBacks* callBacks)
{
  // Null values are accepted when count is 0, which makes an empty array.
  if (count < 0 || (!values && count > 0))
    return nullptr;
  auto* array = new (std::nothrow) CFArrayImpl(callBacks, false);
  if (!array)
    return nullptr;
  for (CFIndex i = 0; i < count; ++i)
    array->Add(values[i]);
  return array;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks)
{
  // Capacity is checked for its sign and otherwise ignored; the array grows as needed.
  if (capacity < 0)
    return nullptr;
  return new (std::nothrow) CFArrayImpl(callBacks, true);
}

CFIndex CFArrayGetCount(CFArrayRef array)
{
  const CFArrayImpl* a = ArrayOf(array);
  return a ? static_cast<CFIndex>(a->mValues.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
  const CFArrayImpl* a = ArrayOf(array);
  return InArray(a, index) ? a->mValues[static_cast<size_t>(index)] : nullptr;
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef array, CFRange range, const void* value)
{
  const CFArrayImpl* a = ArrayOf(array);
  if (!a)
    return kCFNotFound;
  const auto [begin, end] = Clip(*a, range);
  for (size_t i = begin; i < end; ++i)
  {
    // The stored value is passed to the equal callback first and the sought one second, which
    // matters if a callback treats them differently.
    if (a->Same(a->mValues[i], value))
      return static_cast<CFIndex>(i);
  }
  return kCFNotFound;
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value)
{
  if (CFArrayImpl* a = MutableArrayOf(array))
    a->Add(value);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef array, CFIndex index)
{
  CFArrayImpl* a = MutableArrayOf(array);
  if (!InArray(a, index))
    return;
  // Erase before releasing: a release callback that looks at the array then no longer finds a
  // value that may already be freed.
  const void* old = a->mValues[static_cast<size_t>(index)];
  a->mValues.erase(a->mValues.begin() + index);
  a->Drop(old);
}
