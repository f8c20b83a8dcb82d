#pragma once
// Foundation URLs: web addresses and file URLs. URLs are immutable: every call [any-thread].
#include <string>

#include "NSObject.h"

class NSURL : public NSObject
{
public:
  // [any-thread] A new autoreleased URL, or nil for text that is no URL (empty, blanks, control
  // or non-ASCII characters, characters URLs never hold, a broken percent escape).
  static NSURL* URLWithString(const std::string& text);
  // [any-thread] A new autoreleased file URL of a path (a relative path is taken from the
  // current folder); characters URLs cannot hold are percent-escaped.
  static NSURL* fileURLWithPath(const std::string& path);

  const std::string& absoluteString() const { return mText; }
  bool isFileURL() const;
  // The path component with escapes decoded ("/a b" for "file:///a%20b").
  std::string path() const;

  const char* className() const override { return "NSURL"; }

private:
  explicit NSURL(const std::string& text) : mText(text) {}
  std::string mText;
};
