#pragma once
// Scalar types and status codes shared by every platform stand-in, sized as on a 64-bit Mac.
#include <cstddef>
#include <cstdint>

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;
typedef unsigned char Boolean;
typedef UInt8 Byte;
typedef unsigned long ByteCount;
typedef SInt32 OSStatus;
typedef SInt16 OSErr;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef char* Ptr;
typedef Ptr* Handle;

// A four-character code as the platform writes it ('lpcm'), without multi-character literals.
constexpr FourCharCode FourCC(const char (&text)[5])
{
  return (FourCharCode(UInt8(text[0])) << 24) | (FourCharCode(UInt8(text[1])) << 16) |
         (FourCharCode(UInt8(text[2])) << 8) | FourCharCode(UInt8(text[3]));
}

// Byte order of a 32-bit version: on little-endian machines the major release is the top byte.
struct NumVersion
{
  UInt8 nonRelRev;       // non-release revision
  UInt8 stage;           // development stage
  UInt8 minorAndBugRev;  // minor release in the high nibble, bug fix in the low nibble
  UInt8 majorRev;        // major release
};

enum : OSStatus
{
  noErr = 0,
  paramErr = -50,
  coreFoundationUnknownErr = -4960,
};
