#pragma once
// AppKit fonts as the native text field uses them: a descriptor (a family, and the font file
// when the font came from one) at a point size. Drivers turn them into their own fonts.
// Calls not marked otherwise are [any-thread] (the objects are immutable).
#include <string>

#include "CGGeometry.h"
#include "NSObject.h"

class NSFontDescriptor : public NSObject
{
public:
  // [any-thread] A new autoreleased descriptor of a family; filePath "" for an installed font.
  static NSFontDescriptor* fontDescriptorWithName(const std::string& family, CGFloat size);
  static NSFontDescriptor* compatDescriptorWithFile(const std::string& family,
                                                    const std::string& filePath);
  const std::string& family() const { return mFamily; }
  const std::string& compatFilePath() const { return mFilePath; }
  CGFloat pointSize() const { return mSize; }
  const char* className() const override { return "NSFontDescriptor"; }

private:
  std::string mFamily;
  std::string mFilePath;
  CGFloat mSize = 0;
};

class NSFont : public NSObject
{
public:
  // [any-thread] A new autoreleased font; null without a descriptor or with a size that is not
  // positive (the platform then answers nil too).
  static NSFont* fontWithDescriptor(NSFontDescriptor* descriptor, CGFloat size);
  static NSFont* systemFontOfSize(CGFloat size);  // [any-thread] autoreleased

  CGFloat pointSize() const { return mSize; }
  const std::string& familyName() const { return mDescriptor->family(); }
  NSFontDescriptor* fontDescriptor() const { return mDescriptor; }  // borrowed
  const char* className() const override { return "NSFont"; }

protected:
  void dealloc() override;

private:
  NSFontDescriptor* mDescriptor = nullptr;  // retained
  CGFloat mSize = 0;
};
