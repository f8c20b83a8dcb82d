#include "CFNumber.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "CFObject.h"

using compat::CFObject;

namespace
{
enum class EStorage
{
  kNone,
  kInteger,
  kFloat
};

struct TypeInfo
{
  EStorage storage;
  int bytes;
};

// How each number type is stored in memory on a 64-bit Mac.
TypeInfo InfoOf(CFNumberType type)
{
  switch (type)
  {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
      return {EStorage::kInteger, 1};
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
      return {EStorage::kInteger, 2};
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
      return {EStorage::kInteger, 4};
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
      return {EStorage::kInteger, 8};
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
      return {EStorage::kFloat, 4};
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
      return {EStorage::kFloat, 8};
    default:
      return {EStorage::kNone, 0};
  }
}
}  // namespace

struct CFNumberImpl : CFObject
{
  CFNumberImpl(CFNumberType type, int64_t integer, double real)
      : CFObject(compat::kTypeIDNumber), mType(type), mInteger(integer), mReal(real)
  {
  }
  bool IsFloat() const { return InfoOf(mType).storage == EStorage::kFloat; }
  double AsDouble() const { return IsFloat() ? mReal : static_cast<double>(mInteger); }
  bool Equals(const CFObject& other) const override
  {
    const auto& that = static_cast<const CFNumberImpl&>(other);
    if (!IsFloat() && !that.IsFloat())
      return mInteger == that.mInteger;
    return AsDouble() == that.AsDouble();
  }
  CFHashCode Hash() const override
  {
    return IsFloat() ? std::hash<double>{}(mReal) : static_cast<CFHashCode>(mInteger);
  }
  std::string Describe() const override
  {
    char text[64];
    if (IsFloat())
    {
      std::snprintf(text, sizeof text, "%.17g", mReal);
    }
    else
    {
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(mInteger));
    }
    return text;
  }

  CFNumberType mType;
  int64_t mInteger;  // the value when the type is an integer type
  double mReal;      // the value when the type is a floating-point type
};

CFTypeID CFNumberGetTypeID(void) { return compat::kTypeIDNumber; }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value)
{
  const TypeInfo info = InfoOf(type);
  if (info.storage == EStorage::kNone || !value)
    return nullptr;
  int64_t integer = 0;
  double real = 0;
  if (info.storage == EStorage::kFloat)
  {
    if (info.bytes == 4)
    {
      float f;
      std::memcpy(&f, value, 4);
      real = f;
    }
    else
    {
      std::memcpy(&real, value, 8);
    }
  }
  else
  {
    switch (info.bytes)
    {
      case 1:
      {
        int8_t v;
        std::memcpy(&v, value, 1);
        integer = v;
        break;
      }
      case 2:
      {
        int16_t v;
        std::memcpy(&v, value, 2);
        integer = v;
        break;
      }
      case 4:
      {
        int32_t v;
        std::memcpy(&v, value, 4);
        integer = v;
        break;
      }
      default:
        std::memcpy(&integer, value, 8);
        break;
    }
  }
  return new (std::nothrow) CFNumberImpl(type, integer, real);
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
  const auto* n = compat::As<const CFNumberImpl>(number, compat::kTypeIDNumber);
  return n ? n->mType : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
  const auto* n = compat::As<const CFNumberImpl>(number, compat::kTypeIDNumber);
  return n && n->IsFloat();
}

namespace
{
template <class T>
bool StoreInteger(const CFNumberImpl& n, void* value)
{
  constexpr auto lo = std::numeric_limits<T>::min();
  constexpr auto hi = std::numeric_limits<T>::max();
  T result;
  bool exact;
  if (n.IsFloat())
  {
    const double v = n.mReal;
    if (std::isnan(v))
    {
      result = 0;
      exact = false;
    }
    else if (v <= static_cast<double>(lo))
    {
      result = lo;
      exact = v == static_cast<double>(lo);
    }
    else if (v >= static_cast<double>(hi))
    {
      result = hi;
      exact = false;
    }
    else
    {
      result = static_cast<T>(v);
      exact = static_cast<double>(result) == v;
    }
  }
  else
  {
    const int64_t v = n.mInteger;
    result = v < lo ? lo : v > hi ? hi : static_cast<T>(v);
    exact = result == v;
  }
  std::memcpy(value, &result, sizeof result);
  return exact;
}
}  // namespace

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value)
{
  const auto* n = compat::As<const CFNumberImpl>(number, compat::kTypeIDNumber);
  const TypeInfo info = InfoOf(type);
  if (!n || !value || info.storage == EStorage::kNone)
    return false;
  if (info.storage == EStorage::kFloat)
  {
    const double v = n->AsDouble();
    if (info.bytes == 4)
    {
      const float f = static_cast<float>(v);
      std::memcpy(value, &f, 4);
      return std::isfinite(f) || !std::isfinite(v);
    }
    std::memcpy(value, &v, 8);
    // The largest integers round up to 2^63, which no int64_t holds: test the range before
    // converting back.
    return n->IsFloat() || (v < 0x1p63 && static_cast<int64_t>(v) == n->mInteger);
  }
  switch (info.bytes)
  {
    case 1:
      return StoreInteger<int8_t>(*n, value);
    case 2:
      return StoreInteger<int16_t>(*n, value);
    case 4:
      return StoreInteger<int32_t>(*n, value);
    default:
      return StoreInteger<int64_t>(*n, value);
  }
}
