#pragma once
// Foundation strings: in this model a string is a std::string of UTF-8 ("" or std::nullopt
// stand for nil where it matters), and AppKit's UTF-16 units appear only where callers count
// them (event characters, character sets). What NSString adds is here. All calls [any-thread].
#include <set>
#include <string>

#include "NSObject.h"

// NSString's intValue: leading blanks, an optional sign and the digits that follow; 0 when there
// are none; INT_MAX or INT_MIN when the number does not fit.
int NSStringIntValue(const std::string& text);

class NSCharacterSet : public NSObject
{
public:
  // A new autoreleased set of the string's characters.
  static NSCharacterSet* characterSetWithCharactersInString(const std::string& characters);
  bool characterIsMember(char16_t character) const { return mMembers.count(character) > 0; }
  const char* className() const override { return "NSCharacterSet"; }

protected:
  std::set<char16_t> mMembers;
};

class NSMutableCharacterSet : public NSCharacterSet
{
public:
  // Made with new (one reference, owned by the caller) and filled with addCharactersInString.
  void addCharactersInString(const std::string& characters);
  const char* className() const override { return "NSMutableCharacterSet"; }
};
