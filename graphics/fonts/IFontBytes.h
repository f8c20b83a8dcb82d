#pragma once
// A font file read for one face: what the drawing backend needs to make a typeface of it (the bytes
// and the face index) and to lay text out with it (units per em, the 'hhea' vertical metrics), and
// the family and style names by which a face of a collection is chosen.
//
// Font files are hostile input. Every read is checked against the data: a face whose header,
// table directory or one of the tables 'head', 'name' and 'hhea' lies outside the bytes is not
// usable, and neither is one whose em box is empty (zero units per em, or an ascender not above
// the descender), which would make the em factor infinite.

#include <cstdint>

#include "WDLHeapBuf.h"
#include "WDLStringBuf.h"

namespace iplug::igraphics
{

class IFontBytes
{
public:
  IFontBytes() = default;
  // mFace points into mData: the record is never copied or moved.
  IFontBytes(const IFontBytes&) = delete;
  IFontBytes& operator=(const IFontBytes&) = delete;

  // [any-thread] Copies the whole font file into mData and reads face faceIndex of it. An
  // unusable face leaves mFace null, the offsets and metrics zero and mFaceIndex at -1.
  void Read(const void* data, int size, int faceIndex);

  // [any-thread] As Read, without copying the bytes: everything but mData is set, and mFace
  // points into data (borrowed, must outlive its use).
  void ReadFace(const uint8_t* data, int size, int faceIndex);

  // [any-thread] The face index is not negative and the face, 'head', 'name' and 'hhea' were
  // found, with a non-empty em box.
  bool IsUsable() const;

  // [any-thread] unitsPerEm / (ascender - descender): times a text size measured from ascender
  // to descender it gives the em size. Only meaningful for a usable face (0 otherwise).
  double EmFactor() const;

  const uint8_t* mFace = nullptr;  // the face's offset table inside mData; null without a face
  uint32_t mHeadOffset = 0;        // offsets from the start of the file, 0 when absent
  uint32_t mNameOffset = 0;
  uint32_t mHheaOffset = 0;
  uint32_t mFdscOffset = 0;
  WDL_StringBuf mFamily;  // name ID 1, UTF-8
  WDL_StringBuf mStyle;   // name ID 2, UTF-8
  uint16_t mMacStyle = 0;
  uint16_t mUnitsPerEm = 0;
  int16_t mAscender = 0;
  int16_t mDescender = 0;  // negative below the baseline
  int16_t mLineGap = 0;
  WDL_HeapBuf mData{4096};  // owned copy of the whole font file
  int32_t mFaceIndex = -1;  // face within a collection; -1 when none was usable
};

// [any-thread] The first face of a font file whose style name equals style; -1 when a face before
// it is not usable (which is also how the faces of a collection run out).
int FaceIndexForStyle(const void* data, int size, const char* style);

}  // namespace iplug::igraphics
