/*
 * Each conversion runs under a guard that switches the calling thread's locale and restores it on
 * scope exit; FormatText gets its guard through FormatTextV.
 */
#include "NumberText.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace
{
locale_t CLocale()
{
  // Created on the first call, then shared by all threads.
  static const locale_t sLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return sLocale;
}

// Switches the calling thread to the "C" locale for its lifetime; other threads are unaffected.
class ScopedCLocale
{
public:
  // If the locale could not be created, mPrevious is null, nothing is switched and the destructor
  // restores nothing.
  ScopedCLocale() : mPrevious(CLocale() ? uselocale(CLocale()) : static_cast<locale_t>(nullptr)) {}
  ~ScopedCLocale()
  {
    if (mPrevious)
      uselocale(mPrevious);
  }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
  locale_t mPrevious;
};
}  // namespace

int FormatTextV(char* out, size_t size, const char* format, va_list args)
{
  ScopedCLocale cLocale;
  return std::vsnprintf(out, size, format, args);
}

int FormatText(char* out, size_t size, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  const int n = FormatTextV(out, size, format, args);
  va_end(args);
  return n;
}

bool ReadDecimal(const char* text, double& value)
{
  if (!text)
    return false;
  char* end = nullptr;
  double v = 0.0;
  {
    ScopedCLocale cLocale;
    v = std::strtod(text, &end);
  }
  // "1.5 dB" gives 1.5; "abc" consumes nothing and "1e999" overflows to infinity, so both fail.
  if (end == text || !std::isfinite(v))
    return false;
  value = v;
  return true;
}
