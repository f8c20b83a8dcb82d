#pragma once
// The platform font cache: for every registered font identifier, the font's Core Text descriptor
// and its em factor, from which the native text field makes its font. One cache per process,
// shared by the editors of all plug-in instances; each IGraphicsMac counts as a user while it
// lives, and the last one empties it. The editors use it on the main thread; its mutex makes every
// operation safe from any thread all the same.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CoreText.h"
#include "PlatformFont.h"

namespace iplug::igraphics
{

// A registered font as the native text field needs it. Copies share the descriptor.
class FontDescriptorRecord
{
public:
  FontDescriptorRecord(CTFontDescriptorRef descriptor, double emFactor);  // retains descriptor
  FontDescriptorRecord(const FontDescriptorRecord& other);
  FontDescriptorRecord& operator=(const FontDescriptorRecord& other);
  ~FontDescriptorRecord();

  CTFontDescriptorRef mDescriptor;  // retained
  double mEmFactor;                 // unitsPerEm / (ascender - descender)
};

class PlatformFontCache
{
public:
  constexpr PlatformFontCache() = default;
  PlatformFontCache(const PlatformFontCache&) = delete;
  PlatformFontCache& operator=(const PlatformFontCache&) = delete;

  // [any-thread] An IGraphicsMac comes and goes; the last to go empties the cache.
  void AddUser();
  void RemoveUser();
  int UserCount() const;  // [any-thread]

  // [any-thread] Records the font's descriptor and em factor under the identifier. An
  // identifier already recorded keeps its first record; a font whose bytes cannot be had or have
  // no usable face is not recorded (its em factor would be meaningless).
  void Remember(const char* fontID, const PlatformFont& font);

  // [any-thread] The record of a font identifier, or nothing.
  std::optional<FontDescriptorRecord> Find(const char* fontID) const;

private:
  struct Entry
  {
    std::string mName;
    FontDescriptorRecord mRecord;
  };

  mutable std::mutex mMutex;  // guards the user count and the entries
  int mUsers = 0;
  std::vector<Entry> mEntries;
};

// The process's platform font cache, constant-initialised: usable before any static constructor.
extern constinit PlatformFontCache sPlatformFontCache;

}  // namespace iplug::igraphics
