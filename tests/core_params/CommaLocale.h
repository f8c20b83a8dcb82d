#pragma once
// Switches the process to a locale whose decimal separator is a comma for one test, and back to
// "C" afterwards. Returns false from Active() when no such locale could be loaded.

#include <clocale>
#include <cstdlib>
#include <cstring>

class CommaLocale
{
public:
  CommaLocale()
  {
#ifdef QUILLOTRON_TEST_LOCALE_DIR
    setenv("LOCPATH", QUILLOTRON_TEST_LOCALE_DIR, 1);
#endif
    mActive = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr &&
              std::strcmp(std::localeconv()->decimal_point, ",") == 0;
  }
  ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool Active() const { return mActive; }

private:
  bool mActive = false;
};
