#include "CFData.h"

#include <cstring>
#include <new>
#include <vector>

#include "CFObject.h"

using compat::CFObject;

struct CFDataImpl : CFObject
{
  CFDataImpl(const UInt8* bytes, CFIndex length, bool isMutable)
      : CFObject(compat::kTypeIDData), mBytes(bytes, bytes + length), mMutable(isMutable)
  {
  }
  bool Equals(const CFObject& other) const override
  {
    return mBytes == static_cast<const CFDataImpl&>(other).mBytes;
  }
  CFHashCode Hash() const override { return mBytes.size(); }
  std::string Describe() const override
  {
    return "<CFData " + std::to_string(mBytes.size()) + " bytes>";
  }

  std::vector<UInt8> mBytes;
  bool mMutable;
};

namespace
{
const CFDataImpl* DataOf(CFDataRef data)
{
  return compat::As<const CFDataImpl>(data, compat::kTypeIDData);
}
}  // namespace

CFTypeID CFDataGetTypeID(void) { return compat::kTypeIDData; }

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
  if (length < 0 || (!bytes && length > 0))
    return nullptr;
  return new (std::nothrow) CFDataImpl(bytes, length, false);
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex)
{
  return new (std::nothrow) CFDataImpl(nullptr, 0, true);
}

CFIndex CFDataGetLength(CFDataRef data)
{
  const CFDataImpl* d = DataOf(data);
  return d ? static_cast<CFIndex>(d->mBytes.size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef data)
{
  const CFDataImpl* d = DataOf(data);
  return d ? d->mBytes.data() : nullptr;
}

void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer)
{
  const CFDataImpl* d = DataOf(data);
  if (!d || !buffer || range.location < 0 || range.length < 0 ||
      range.location + range.length > static_cast<CFIndex>(d->mBytes.size()))
  {
    return;
  }
  if (range.length > 0)
    std::memcpy(buffer, d->mBytes.data() + range.location, range.length);
}

void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length)
{
  auto* d = compat::As<CFDataImpl>(data, compat::kTypeIDData);
  if (!d || !d->mMutable || !bytes || length <= 0)
    return;
  d->mBytes.insert(d->mBytes.end(), bytes, bytes + length);
}
