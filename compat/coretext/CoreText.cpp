/*
 * Describes and finds fonts through fontconfig patterns wrapped in reference-counted objects. A
 * graphics font becomes a sized font, whose descriptor is queried from its FreeType face; a
 * descriptor can also be built from a family and style name and then matched against the fonts
 * fontconfig lists. Attributes are read from the pattern on request, so a descriptor stores
 * nothing else. Each descriptor owns one pattern reference, and whoever creates a descriptor must
 * destroy the pattern if the allocation fails.
 */
#include "CoreText.h"

#include <fontconfig/fontconfig.h>
// after fontconfig.h, which it builds on
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "CoreTextObjects.h"

using compat::CFObject;

const CFStringRef kCTFontFamilyNameAttribute = CFSTR("NSFontFamilyAttribute");
const CFStringRef kCTFontStyleNameAttribute = CFSTR("NSFontFaceAttribute");
const CFStringRef kCTFontURLAttribute = CFSTR("NSCTFontFileURLAttribute");

namespace
{
CFTypeID FontTypeID()
{
  // Assigned on the first call; a function-local static is initialized once even when threads
  // race.
  static const CFTypeID id = compat::NewTypeID();
  return id;
}

CFTypeID DescriptorTypeID()
{
  static const CFTypeID id = compat::NewTypeID();
  return id;
}
}  // namespace

struct CTFontImpl : CFObject
{
  CTFontImpl(CGFontRef font, CGFloat size) : CFObject(FontTypeID()), mFont(font), mSize(size)
  {
    // Keeps the graphics font, and through it the face and provider, alive after the caller
    // releases its own reference.
    CGFontRetain(font);
  }
  ~CTFontImpl() override { CGFontRelease(mFont); }

  CGFontRef mFont;
  CGFloat mSize;
};

struct CTFontDescriptorImpl : CFObject
{
  // Takes over the caller's pattern reference without adding one.
  explicit CTFontDescriptorImpl(FcPattern* pattern)
      : CFObject(DescriptorTypeID()), mPattern(pattern)
  {
  }
  ~CTFontDescriptorImpl() override { FcPatternDestroy(mPattern); }

  // Reads the first value only and copies it, so the result may outlive the pattern; a missing
  // property gives an empty string.
  std::string Text(const char* object) const
  {
    FcChar8* value = nullptr;
    if (FcPatternGetString(mPattern, object, 0, &value) != FcResultMatch || !value)
      return {};
    return reinterpret_cast<const char*>(value);
  }
  int Index() const
  {
    // Remains 0 when the pattern has no index, as in a descriptor made from attributes.
    int index = 0;
    FcPatternGetInteger(mPattern, FC_INDEX, 0, &index);
    return index;
  }
  std::string Describe() const override
  {
    return "<CTFontDescriptor " + Text(FC_FAMILY) + " " + Text(FC_STYLE) + ">";
  }

  FcPattern* mPattern;  // owned reference
};

namespace
{
const CTFontDescriptorImpl* DescriptorOf(CTFontDescriptorRef descriptor)
{
  return compat::As<const CTFontDescriptorImpl>(descriptor, DescriptorTypeID());
}

std::string Utf8(CFTypeRef string)
{
  // A value of another type counts as an empty name, which the caller then leaves out of the
  // pattern.
  if (CFGetTypeID(string) != CFStringGetTypeID())
    return {};
  const char* text = CFStringGetCStringPtr(static_cast<CFStringRef>(string), kCFStringEncodingUTF8);
  return text ? text : "";
}

CFStringRef NewString(const std::string& text)
{
  // Turns an absent name into NULL, so that CTFontDescriptorCopyAttribute does not return an empty
  // string for it.
  return text.empty() ? nullptr
                      : CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// Adds a font file to fontconfig's application fonts once per process.
void AddApplicationFont(const std::string& path)
{
  static std::mutex mutex;
  static std::set<std::string>* added = new std::set<std::string>;  // never freed
  std::lock_guard<std::mutex> lock(mutex);
  // The insert succeeds only for a new path. The lock is held through the fontconfig call, so a
  // second thread with the same path returns only after the first has finished adding it.
  if (added->insert(path).second)
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()));
}
}  // namespace

CTFontRef CTFontCreateWithGraphicsFont(CGFontRef graphicsFont, CGFloat size,
                                       const CGAffineTransform*, CTFontDescriptorRef)
{
  if (!compat::As<CGFontImpl>(graphicsFont, compat::GraphicsFontTypeID()))
    return nullptr;
  return new (std::nothrow) CTFontImpl(graphicsFont, size);
}

CTFontDescriptorRef CTFontCopyFontDescriptor(CTFontRef font)
{
  const auto* f = compat::As<const CTFontImpl>(font, FontTypeID());
  if (!f)
    return nullptr;
  const auto* graphicsFont = static_cast<const CGFontImpl*>(compat::ObjectOf(f->mFont));
  const auto* provider =
      static_cast<const CGDataProviderImpl*>(compat::ObjectOf(graphicsFont->mProvider));
  const std::string& path = provider->mPath;
  // The 0 is the face index, matching the face that CGFontCreateWithDataProvider opens. A provider
  // over bytes has an empty path, so its descriptor later yields no file URL.
  FcPattern* pattern = FcFreeTypeQueryFace(
      graphicsFont->mFace, reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr);
  if (!pattern)
    return nullptr;
  auto* descriptor = new (std::nothrow) CTFontDescriptorImpl(pattern);
  if (!descriptor)
  {
    // No descriptor exists to own the pattern here, so it must be destroyed by hand.
    FcPatternDestroy(pattern);
    return nullptr;
  }
  if (!path.empty())
    AddApplicationFont(path);
  return descriptor;
}

CTFontDescriptorRef CTFontDescriptorCreateWithAttributes(CFDictionaryRef attributes)
{
  FcPattern* pattern = FcPatternCreate();
  if (!pattern)
    return nullptr;
  const std::string family = Utf8(CFDictionaryGetValue(attributes, kCTFontFamilyNameAttribute));
  const std::string style = Utf8(CFDictionaryGetValue(attributes, kCTFontStyleNameAttribute));
  if (!family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!style.empty())
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
  auto* descriptor = new (std::nothrow) CTFontDescriptorImpl(pattern);
  if (!descriptor)
    FcPatternDestroy(pattern);
  return descriptor;
}

CFArrayRef CTFontDescriptorCreateMatchingFontDescriptors(CTFontDescriptorRef descriptor,
                                                         CFSetRef mandatoryAttributes)
{
  const CTFontDescriptorImpl* wanted = DescriptorOf(descriptor);
  if (!wanted)
    return nullptr;
  FcPattern* query = FcPatternCreate();
  // Lists the properties each result will carry: file and index are needed for sorting, file also
  // for the URL attribute. The final null ends the argument list.
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, nullptr);
  const std::pair<CFStringRef, const char*> names[] = {{kCTFontFamilyNameAttribute, FC_FAMILY},
                                                       {kCTFontStyleNameAttribute, FC_STYLE}};
  for (const auto& [attribute, object] : names)
  {
    const std::string value = wanted->Text(object);
    // A name restricts the search only if the descriptor has it and the set asks for it. For
    // family "DejaVu Sans" and style "Bold", a set with just the family attribute lists all styles
    // of that family; a null set requires both. With no name added, the query is empty and matches
    // every font.
    if (query && !value.empty() &&
        (!mandatoryAttributes || CFSetContainsValue(mandatoryAttributes, attribute)))
      FcPatternAddString(query, object, reinterpret_cast<const FcChar8*>(value.c_str()));
  }
  FcFontSet* found = query && objects ? FcFontList(nullptr, query, objects) : nullptr;
  if (query)
    FcPatternDestroy(query);
  if (objects)
    FcObjectSetDestroy(objects);
  if (!found)
    return nullptr;

  std::vector<CTFontDescriptorImpl*> matches;
  for (int i = 0; i < found->nfont; ++i)
  {
    // The font set drops its own references when destroyed below, so each descriptor needs one of
    // its own. If the allocation fails, that extra reference is given back and the loop goes on
    // with the next font.
    FcPatternReference(found->fonts[i]);
    if (auto* match = new (std::nothrow) CTFontDescriptorImpl(found->fonts[i]))
      matches.push_back(match);
    else
      FcPatternDestroy(found->fonts[i]);
  }
  FcFontSetDestroy(found);
  std::sort(matches.begin(), matches.end(),
            [](const auto* a, const auto* b)
            {
              // Makes the order independent of how fontconfig lists fonts: "a.ttc" index 0,
              // "a.ttc" index 1, then "b.ttf" index 0.
              const int order = a->Text(FC_FILE).compare(b->Text(FC_FILE));
              return order != 0 ? order < 0 : a->Index() < b->Index();
            });
  CFArrayRef array = nullptr;
  if (!matches.empty())
  {
    std::vector<const void*> values(matches.begin(), matches.end());
    array = CFArrayCreate(nullptr, values.data(), CFIndex(values.size()), &kCFTypeArrayCallBacks);
  }
  // The array's callbacks retain its elements, so the creation references are released here; if
  // the array could not be made, this frees the descriptors.
  for (CTFontDescriptorImpl* match : matches)
    CFRelease(match);
  return array;
}

CFTypeRef CTFontDescriptorCopyAttribute(CTFontDescriptorRef descriptor, CFStringRef attribute)
{
  const CTFontDescriptorImpl* d = DescriptorOf(descriptor);
  if (!d || !attribute)
    return nullptr;
  // Keys are compared by content, so an equal string that is not the constant itself works too.
  if (CFEqual(attribute, kCTFontFamilyNameAttribute))
    return NewString(d->Text(FC_FAMILY));
  if (CFEqual(attribute, kCTFontStyleNameAttribute))
    return NewString(d->Text(FC_STYLE));
  if (CFEqual(attribute, kCTFontURLAttribute))
  {
    const std::string path = d->Text(FC_FILE);
    if (path.empty())
      return nullptr;
    return CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), false);
  }
  return nullptr;
}
