#pragma once
// The configuration record a plug-in class builds and hands down its constructor chain. It is
// read during construction only.

#include <cstdint>

namespace iplug
{

// What a plug-in is to hosts; the component type it is published under follows from it.
enum EPluginKind : int32_t
{
  kPluginKindEffect = 0,
  kPluginKindInstrument = 1,
  kPluginKindMidiEffect = 2,
};

struct IPluginSetup
{
  int32_t mParamCount = 0;
  int32_t mPresetCount = 0;
  const char* mChannelIOText = "";  // channel I/O configurations, e.g. "0-2" or "1-1 2-2"
  const char* mDisplayName = "";    // plug-in name; at most 128 characters are taken
  const char* mProductTitle = "";   // product name; at most 128 characters
  const char* mMakerName = "";      // maker name; at most 128 characters
  int32_t mPackedVersion = 0;       // 0xMMMMmmbb
  int32_t mUniqueCode = 0;          // four-character plug-in code
  int32_t mMakerCode = 0;           // four-character maker code
  int32_t mLatencySamples = 0;
  bool mAcceptsMidi = false;
  bool mEmitsMidi = false;
  bool mUsesMpe = false;
  bool mChunkedState = false;  // program and bank files carry the opaque state chunk
  EPluginKind mPluginKind = kPluginKindEffect;
  bool mHasEditor = false;
  int32_t mViewWidth = 0;  // default editor size in points
  int32_t mViewHeight = 0;
  int32_t mViewMinWidth = 0;  // limits; the receiver orders each pair smaller first
  int32_t mViewMaxWidth = 0;
  int32_t mViewMinHeight = 0;
  int32_t mViewMaxHeight = 0;
  bool mHostMayResize = false;  // stored, read by nothing
  const char* mBundleIdent = "";
};

}  // namespace iplug
