/*
 * Carries the plug-in's identity and its parameter state. The constructor creates the preset
 * slots, and ApplySetup later copies the identity that the version, API name and build texts are
 * made from. State is written and read as one double per parameter in index order, so both
 * directions must walk the parameters alike. RestoreState goes through the virtual ReadState,
 * which leads to ReadParamValues unless a subclass overrides it.
 */
#include "IPluginBase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

namespace iplug
{
namespace
{
// Indexed by mApiKind, so the order is fixed: 2 must remain "AU".
constexpr const char* kApiNames[] = {"VST2", "VST3", "AU", "AUv3", "AAX", "APP", "WAM", "WEB"};
constexpr int kVersionTextLength = 32;
constexpr int kBuildInfoLength = 256;
constexpr int kValueBytes = static_cast<int>(sizeof(double));
// The state chunk is little-endian and written in host byte order: a big-endian build would write
// chunks no other machine reads.
static_assert(std::endian::native == std::endian::little,
              "the state chunk is written in host byte order");

// 0x00010203 becomes 1 * 10000 + 2 * 100 + 3 = 10203. Decimal numbers sort like the packed ones
// only while minor and bugfix stay below 100.
int DecimalVersion(int packed)
{
  const int major = (packed >> 16) & 0xFFFF;
  const int minor = (packed >> 8) & 0xFF;
  const int bugfix = packed & 0xFF;
  return major * 10000 + minor * 100 + bugfix;
}

void WriteVersionText(int packed, WDL_StringBuf& text)
{
  text.SetPrintf(kVersionTextLength, "v%d.%d.%d", (packed >> 16) & 0xFFFF, (packed >> 8) & 0xFF,
                 packed & 0xFF);
}
}  // namespace

IPluginBase::IPluginBase(int nParams, int nPresets) : igraphics::IGEditorDelegate(nParams)
{
  for (int i = 0; i < nPresets; ++i)
  {
    IPresetSlot* slot = new IPresetSlot();
    // A slot the list did not take is freed here, and the loop ends with fewer slots than asked
    // for; NPresets tells the real number.
    if (!mPresetSlots.Add(slot))
    {
      delete slot;
      break;
    }
  }
}

IPluginBase::~IPluginBase() { mPresetSlots.DeleteAllItems(true); }

// ---- Identity -----------------------------------------------------------------------------------

void IPluginBase::ApplySetup(const IPluginSetup& setup, int apiKind)
{
  mUniqueCode = setup.mUniqueCode;
  mMakerCode = setup.mMakerCode;
  mPackedVersion = setup.mPackedVersion;
  mDisplayName.Set(setup.mDisplayName ? setup.mDisplayName : "", kMaxIdentityText);
  mProductTitle.Set(setup.mProductTitle ? setup.mProductTitle : "", kMaxIdentityText);
  mMakerName.Set(setup.mMakerName ? setup.mMakerName : "", kMaxIdentityText);
  mHasEditor = setup.mHasEditor;
  mHostMayResize = setup.mHostMayResize;
  mChunkedState = setup.mChunkedState;
  mApiKind = apiKind;
  mBundleIdent.Set(setup.mBundleIdent ? setup.mBundleIdent : "");
  mViewWidth = setup.mViewWidth;
  mViewHeight = setup.mViewHeight;
  // Both limits are read from the setup, not from the members, so a swapped pair such as 800 and
  // 400 is stored as 400 and 800. The view size itself is not clamped to them.
  mViewMinWidth = std::min(setup.mViewMinWidth, setup.mViewMaxWidth);
  mViewMaxWidth = std::max(setup.mViewMinWidth, setup.mViewMaxWidth);
  mViewMinHeight = std::min(setup.mViewMinHeight, setup.mViewMaxHeight);
  mViewMaxHeight = std::max(setup.mViewMinHeight, setup.mViewMaxHeight);
}

int IPluginBase::GetVersionNumber(bool decimal) const
{
  return decimal ? DecimalVersion(mPackedVersion) : mPackedVersion;
}

void IPluginBase::VersionText(WDL_StringBuf& text) const { WriteVersionText(mPackedVersion, text); }

int IPluginBase::HostVersionNumber(bool decimal) const
{
  return decimal ? DecimalVersion(mHostRelease) : mHostRelease;
}

void IPluginBase::HostVersionText(WDL_StringBuf& text) const
{
  WriteVersionText(mHostRelease, text);
}

const char* IPluginBase::ApiName() const
{
  constexpr int count = static_cast<int>(std::size(kApiNames));
  return (mApiKind >= 0 && mApiKind < count) ? kApiNames[mApiKind] : "";
}

void IPluginBase::BuildInfoText(WDL_StringBuf& text, const char* date, const char* time) const
{
  WDL_StringBuf version;
  VersionText(version);
  // The precision in %.5s cuts a time such as "14:05:33" to "14:05".
  text.SetPrintf(kBuildInfoLength, "%s %s (%s), built on %s at %.5s ", version.Get(), ApiName(),
                 ArchitectureName(), date ? date : "", time ? time : "");
}

// ---- State ----------------------------------------------------------------------------------------

bool IPluginBase::WriteParamValues(IDataChunk& chunk)
{
  for (int i = 0; i < NParams(); ++i)
  {
    const double value = GetParam(i)->Value();
    // A failed append leaves the values written so far in the chunk, so the caller has to discard
    // it.
    if (!chunk.Append(value))
      return false;
  }
  return true;
}

int IPluginBase::ReadParamValues(const IDataChunk& chunk, int startPos)
{
  const int nParams = NParams();
  if (startPos < 0)
    return -1;
  // Summed in 64 bits so that a large startPos cannot wrap around and pass the test. Three
  // parameters read from position 8 need 8 + 3 * 8 = 32 bytes.
  const int64_t end = static_cast<int64_t>(startPos) + static_cast<int64_t>(nParams) * kValueBytes;
  if (end > chunk.ByteCount())
    return -1;

  // Checked as a whole before anything is stored, so a bad chunk leaves every parameter alone.
  for (int i = 0, pos = startPos; i < nParams; ++i)
  {
    double value = 0.0;
    pos = chunk.ReadAt(pos, value);
    if (!std::isfinite(value))
      return -1;
  }

  int pos = startPos;
  for (int i = 0; i < nParams; ++i)
  {
    double value = 0.0;
    pos = chunk.ReadAt(pos, value);
    GetParam(i)->Set(value);
  }
  // Sent once, after the last value is stored, so listeners find the complete new set and not a
  // mix of old and new.
  NotifyAllParamsChanged(kOriginRecall);
  return pos;
}

bool IPluginBase::RestoreState(const IDataChunk& chunk)
{
  // With three parameters the default read returns 24, a success. Without parameters it returns 0,
  // which counts as failure.
  return StateReadSucceeded(ReadState(chunk, 0));
}

}  // namespace iplug
