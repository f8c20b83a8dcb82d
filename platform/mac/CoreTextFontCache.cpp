/*
 * Keeps a mutex-guarded list of font records together with a count of its users. Remember takes
 * the em factor from the font's bytes, and Find returns a copy holding its own descriptor
 * reference, which stays valid after the last RemoveUser empties the list.
 */
#include "CoreTextFontCache.h"

namespace iplug::igraphics
{

constinit PlatformFontCache sPlatformFontCache;

FontDescriptorRecord::FontDescriptorRecord(CTFontDescriptorRef descriptor, double emFactor)
    : mDescriptor(descriptor), mEmFactor(emFactor)
{
  if (mDescriptor)
    CFRetain(mDescriptor);
}

FontDescriptorRecord::FontDescriptorRecord(const FontDescriptorRecord& other)
    : FontDescriptorRecord(other.mDescriptor, other.mEmFactor)
{
}

FontDescriptorRecord& FontDescriptorRecord::operator=(const FontDescriptorRecord& other)
{
  // Retained before the old one is released, so self-assignment cannot drop the last reference.
  if (other.mDescriptor)
    CFRetain(other.mDescriptor);
  if (mDescriptor)
    CFRelease(mDescriptor);
  mDescriptor = other.mDescriptor;
  mEmFactor = other.mEmFactor;
  return *this;
}

FontDescriptorRecord::~FontDescriptorRecord()
{
  if (mDescriptor)
    CFRelease(mDescriptor);
}

void PlatformFontCache::AddUser()
{
  std::lock_guard<std::mutex> lock(mMutex);
  ++mUsers;
}

void PlatformFontCache::RemoveUser()
{
  // Declared outside the locked block, so the swapped-out records release their descriptors after
  // the mutex is free.
  std::vector<Entry> released;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // The test for zero keeps a surplus call from making the count negative.
    if (mUsers > 0 && --mUsers == 0)
      released.swap(mEntries);
  }
}

int PlatformFontCache::UserCount() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mUsers;
}

void PlatformFontCache::Remember(const char* fontID, const PlatformFont& font)
{
  if (!fontID)
    return;
  std::lock_guard<std::mutex> lock(mMutex);
  // Checked first, so a repeated identifier costs no copy of the font's bytes.
  for (const Entry& entry : mEntries)
    if (entry.mName == fontID)
      return;
  auto descriptor = static_cast<CTFontDescriptorRef>(font.NativeDescriptor());
  const std::unique_ptr<IFontBytes> bytes = font.CopyFontBytes();
  if (!descriptor || !bytes || !bytes->IsUsable())
    return;
  mEntries.push_back({fontID, FontDescriptorRecord(descriptor, bytes->EmFactor())});
}

std::optional<FontDescriptorRecord> PlatformFontCache::Find(const char* fontID) const
{
  std::lock_guard<std::mutex> lock(mMutex);
  for (const Entry& entry : mEntries)
    if (fontID && entry.mName == fontID)
      return entry.mRecord;
  return std::nullopt;
}

}  // namespace iplug::igraphics
