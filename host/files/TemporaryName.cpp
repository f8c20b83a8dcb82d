#include "TemporaryName.h"

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>

namespace host::files
{

namespace
{
// Of the output's name; a name that fills a folder entry (255 bytes) leaves no room for more.
constexpr size_t kNameBytes = 32;
constexpr size_t kSuffixBytes = 8;

uint64_t RandomBits()
{
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == sizeof bits)
    return bits;
  // No entropy yet (early boot): distinct enough, and a taken name is made again anyway.
  static std::atomic<uint64_t> sCount{0};
  return static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15u ^
         static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         (sCount++ << 48);
}
}  // namespace

std::string TemporaryName(const std::string& folder, const std::string& name)
{
  size_t kept = std::min(name.size(), kNameBytes);
  // Cut between characters, not inside one of UTF-8's several bytes.
  while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
    --kept;
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix(kSuffixBytes, ' ');
  uint64_t bits = RandomBits();
  for (char& letter : suffix)
  {
    letter = kLetters[bits % 62];
    bits /= 62;
  }
  const std::string file = '.' + name.substr(0, kept) + '.' + suffix;
  return folder.empty() ? file : (std::filesystem::path(folder) / file).string();
}

}  // namespace host::files
