/*
 * Checks how number objects convert between integer and floating types, and how data objects copy
 * bytes in and out. The number tests run tables of Conversion rows: each row creates an object
 * from its input, reads it back as another type, and compares both the value written and the
 * returned flag. A lossy read returns false yet still writes the nearest result it can, so both
 * are checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CoreFoundation.h"

namespace
{

// In must be the C type that inType names, and Out the one outType names, because the values pass
// through untyped pointers.
template <class In, class Out>
struct Conversion
{
  In in;
  CFNumberType inType;
  CFNumberType outType;
  Out expected;
  bool exact;
};

TEST(CFNumber, ConvertsBetweenTypesAndReportsLoss)
{
  // 1LL << 40 does not fit in 32 bits, so the largest SInt32 is expected, not the low 32 bits,
  // which would be 0.
  const Conversion<SInt64, SInt32> fromInteger[] = {
      {65536, kCFNumberSInt64Type, kCFNumberSInt32Type, 65536, true},
      {-5, kCFNumberSInt64Type, kCFNumberSInt32Type, -5, true},
      {1LL << 40, kCFNumberSInt64Type, kCFNumberSInt32Type, std::numeric_limits<SInt32>::max(),
       false},
  };
  for (const auto& c : fromInteger)
  {
    CFNumberRef n = CFNumberCreate(nullptr, c.inType, &c.in);
    SInt32 out = 0;
    EXPECT_EQ(CFNumberGetValue(n, c.outType, &out), c.exact) << c.in;
    EXPECT_EQ(out, c.expected);
    CFRelease(n);
  }
  const Conversion<Float64, SInt32> fromReal[] = {
      {2.0, kCFNumberFloat64Type, kCFNumberSInt32Type, 2, true},
      {2.75, kCFNumberFloat64Type, kCFNumberSInt32Type, 2, false},
      {NAN, kCFNumberFloat64Type, kCFNumberSInt32Type, 0, false},
  };
  for (const auto& c : fromReal)
  {
    CFNumberRef n = CFNumberCreate(nullptr, c.inType, &c.in);
    // Starts at -1 so that the 0 expected for NAN must have been written by the call.
    SInt32 out = -1;
    EXPECT_EQ(CFNumberGetValue(n, c.outType, &out), c.exact) << c.in;
    EXPECT_EQ(out, c.expected);
    EXPECT_TRUE(CFNumberIsFloatType(n));
    CFRelease(n);
  }
  // A Float64 has 53 significant bits: 2^53 + 1 rounds to 2^53, and 2^63 - 1 rounds up to 2^63.
  const Conversion<SInt64, Float64> toReal[] = {
      {1LL << 53, kCFNumberSInt64Type, kCFNumberFloat64Type, 0x1p53, true},
      {(1LL << 53) + 1, kCFNumberSInt64Type, kCFNumberFloat64Type, 0x1p53, false},
      {std::numeric_limits<SInt64>::max(), kCFNumberSInt64Type, kCFNumberFloat64Type, 0x1p63,
       false},
  };
  for (const auto& c : toReal)
  {
    CFNumberRef n = CFNumberCreate(nullptr, c.inType, &c.in);
    Float64 out = 0;
    EXPECT_EQ(CFNumberGetValue(n, c.outType, &out), c.exact) << c.in;
    EXPECT_EQ(out, c.expected);
    CFRelease(n);
  }
}

TEST(CFNumber, KeepsItsTypeAndComparesByValue)
{
  const SInt32 fourCC = FourCC("Qlot");
  const Float64 same = fourCC;
  CFNumberRef a = CFNumberCreate(nullptr, kCFNumberSInt32Type, &fourCC);
  CFNumberRef b = CFNumberCreate(nullptr, kCFNumberFloat64Type, &same);
  EXPECT_EQ(CFNumberGetType(a), kCFNumberSInt32Type);
  EXPECT_TRUE(CFEqual(a, b));
  SInt32 back = 0;
  EXPECT_TRUE(CFNumberGetValue(a, kCFNumberSInt32Type, &back));
  EXPECT_EQ(back, fourCC);
  EXPECT_EQ(CFNumberCreate(nullptr, 99, &fourCC), nullptr);
  EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberSInt32Type, nullptr), nullptr);
  CFRelease(a);
  CFRelease(b);
}

TEST(CFData, CopiesBytesAndRefusesBadRanges)
{
  UInt8 bytes[] = {1, 2, 3, 4};
  CFDataRef data = CFDataCreate(nullptr, bytes, 4);
  bytes[0] = 9;  // the data holds its own copy
  ASSERT_EQ(CFDataGetLength(data), 4);
  EXPECT_EQ(CFDataGetBytePtr(data)[0], 1);
  UInt8 out[4] = {0, 0, 0, 0};
  CFDataGetBytes(data, CFRangeMake(1, 2), out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 3);
  // Clears the 2 left by the previous copy, so that a write by the next call would show.
  out[0] = 0;
  CFDataGetBytes(data, CFRangeMake(3, 2), out);  // runs past the end: nothing copied
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(CFDataCreate(nullptr, nullptr, 3), nullptr);
  EXPECT_EQ(CFDataCreate(nullptr, bytes, -1), nullptr);
  // A null pointer is accepted when the length is 0, unlike the length of 3 above.
  CFDataRef empty = CFDataCreate(nullptr, nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CFDataGetLength(empty), 0);
  CFRelease(empty);
  CFRelease(data);
}

}  // namespace
