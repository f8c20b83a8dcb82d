/*
 * Reads integers from text and builds character sets out of UTF-16 units.
 */
#include "NSString.h"

#include <climits>

#include "EventTranslation.h"

int NSStringIntValue(const std::string& text)
{
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
  {
    value = value * 10 + (text[i] - '0');
    // Stopping once past 2147483648 keeps a long run of digits from overflowing value, and still
    // leaves it large enough to be clamped below.
    if (value > static_cast<long long>(INT_MAX) + 1)
      break;
  }
  // "-2147483648" arrives with value at INT_MAX + 1 and gives INT_MIN, as does anything further
  // down.
  if (negative)
    return value > static_cast<long long>(INT_MAX) ? INT_MIN : static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

NSCharacterSet* NSCharacterSet::characterSetWithCharactersInString(const std::string& characters)
{
  auto* set = new NSMutableCharacterSet;
  set->addCharactersInString(characters);
  return compat::Autorelease(set);
}

void NSMutableCharacterSet::addCharactersInString(const std::string& characters)
{
  // A character outside the basic plane goes in as its two surrogates, each a member by itself.
  for (char16_t unit : compat::Utf16FromUtf8(characters))
    mMembers.insert(unit);
}
