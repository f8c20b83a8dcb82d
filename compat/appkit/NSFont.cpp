/*
 * Makes autoreleased descriptors and fonts, filling in their fields before they are returned. A
 * font holds a reference to its descriptor from fontWithDescriptor until dealloc.
 */
#include "NSFont.h"

#include <cmath>

NSFontDescriptor* NSFontDescriptor::fontDescriptorWithName(const std::string& family, CGFloat size)
{
  auto* descriptor = new NSFontDescriptor;
  descriptor->mFamily = family;
  descriptor->mSize = size;
  return compat::Autorelease(descriptor);
}

NSFontDescriptor* NSFontDescriptor::compatDescriptorWithFile(const std::string& family,
                                                             const std::string& filePath)
{
  // Size 0 because the font's size is given later, to fontWithDescriptor.
  NSFontDescriptor* descriptor = fontDescriptorWithName(family, 0);
  descriptor->mFilePath = filePath;
  return descriptor;
}

NSFont* NSFont::fontWithDescriptor(NSFontDescriptor* descriptor, CGFloat size)
{
  // Written as a negated comparison so that NaN is refused as well as zero and negative sizes;
  // infinity needs the second test.
  if (!descriptor || !(size > 0) || !std::isfinite(size))
    return nullptr;
  auto* font = new NSFont;
  font->mDescriptor = compat::Retain(descriptor);
  font->mSize = size;
  return compat::Autorelease(font);
}

NSFont* NSFont::systemFontOfSize(CGFloat size)
{
  // A size of 0 or less gives a 13-point font instead of null.
  return fontWithDescriptor(NSFontDescriptor::fontDescriptorWithName("sans-serif", size),
                            size > 0 ? size : 13);
}

void NSFont::dealloc()
{
  compat::SetRetained(mDescriptor, static_cast<NSFontDescriptor*>(nullptr));
  NSObject::dealloc();
}
