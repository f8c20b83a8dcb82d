#pragma once
// The third class of the plug-in object's chain: what identifies the plug-in, what the binding
// learned about the host, the preset slots, the state chunk and bulk operations on parameters.
//
// The state chunk is every parameter's current value as an 8-byte little-endian double in
// parameter-index order, nothing before or after.

#include <functional>
#include <span>

#include "IDataChunk.h"
#include "IGEditorDelegate.h"
#include "IPluginSetup.h"
#include "IPresetSlot.h"
#include "WDLPointerList.h"
#include "WDLStringBuf.h"

namespace iplug
{

class IPluginBase : public igraphics::IGEditorDelegate
{
public:
  using ParamFunction = std::function<void(int paramIdx, IParam& param)>;

  static constexpr int kMaxIdentityText = 128;  // names taken from the setup are cut to this

  IPluginBase(int nParams, int nPresets);
  ~IPluginBase() override;

  // ---- Identity ---------------------------------------------------------------------------------
  // [main-thread] Copies names (cut to 128 characters), codes, version, flags, API kind, bundle
  // identifier and the editor size with its limits (each pair ordered smaller first).
  void ApplySetup(const IPluginSetup& setup, int apiKind);

  // [any-thread] The packed version 0xMMMMmmbb, or MMMM * 10000 + mm * 100 + bb when decimal.
  int GetVersionNumber(bool decimal) const;
  void VersionText(WDL_StringBuf& text) const;      // [any-thread] "v%d.%d.%d"
  int HostVersionNumber(bool decimal) const;        // [any-thread]
  void HostVersionText(WDL_StringBuf& text) const;  // [any-thread]
  const char* ApiName() const;                      // [any-thread] "" for an unknown kind
  static const char* ArchitectureName() { return "x86-64"; }
  // [any-thread] "<version> <api> (<architecture>), built on <date> at <hh:mm> "
  void BuildInfoText(WDL_StringBuf& text, const char* date, const char* time) const;

  // ---- Bulk parameter operations ----------------------------------------------------------------
  // Ranges are inclusive. A range that is empty or reaches outside the parameter list is refused
  // as a whole: the call returns false and changes nothing. None of these notifies anybody;
  // callers that want the engine and editor to follow call NotifyAllParamsChanged afterwards.

  // [main-thread] Parameters first..last become doubles named nameFormat printed with firstNumber,
  // firstNumber + 1, ... False as well when the parameters refuse the set-up or the numbers
  // overflow.
  bool SetupParamRange(int first, int last, int firstNumber, const char* nameFormat,
                       double defaultValue, double minValue, double maxValue, double step,
                       const char* label, int optionBits, const char* group,
                       const IParam::Shape& shape, IParam::EUnitCode unit,
                       const IParam::DisplayFunc& formatter);
  // [main-thread] Each destination becomes a copy of its source (name edited by search and
  // replacement, group replaced when newGroup is not empty) and takes the source's value.
  bool CloneParamRange(int firstSource, int lastSource, int firstDestination,
                       const char* searchText, const char* replacementText, const char* newGroup);
  // [any-thread] count values from firstSource.. to firstDestination.., through IParam::Set.
  bool CopyParamRange(int firstSource, int firstDestination, int count);
  // [main-thread] The k-th parameter of destinationGroup takes the value of the k-th of sourceGroup.
  // It lists the two groups in memory of its own, so it is no call for the render thread.
  void CopyParamGroup(const char* sourceGroup, const char* destinationGroup);
  bool ForEachParamInRange(int first, int last, const ParamFunction& function);  // [any-thread]
  void ForEachParamInGroup(const char* group, const ParamFunction& function);    // [any-thread]
  void DefaultParamValues();                                                     // [any-thread]
  bool DefaultParamValues(int first, int last);                                  // [any-thread]
  void DefaultParamValues(const char* group);                                    // [any-thread]
  void RandomiseParamValues();                     // [main-thread] uses rand()
  bool RandomiseParamValues(int first, int last);  // [main-thread]
  void RandomiseParamValues(const char* group);    // [main-thread]
  void PrintParamValues();  // [any-thread] visits every parameter, prints nothing

  // ---- State --------------------------------------------------------------------------------
  // [any-thread] Appends the state chunk; false when memory ran out.
  bool WriteParamValues(IDataChunk& chunk);
  // [any-thread] Reads one value per parameter from startPos. The chunk is checked before
  // anything is stored: when it is too short, startPos is negative or a value is not finite, no
  // parameter changes, nobody is notified and the result is -1. Otherwise every value is stepped,
  // clamped and stored, NotifyAllParamsChanged(kOriginRecall) runs and the result is the position
  // after the last value (startPos when there are no parameters). Bytes after the last value are
  // ignored.
  int ReadParamValues(const IDataChunk& chunk, int startPos);
  // [any-thread] ReadState from position 0; a result of 0 or below is failure.
  bool RestoreState(const IDataChunk& chunk);
  static bool StateReadSucceeded(int readResult) { return readResult > 0; }

  // ---- Preset slots -------------------------------------------------------------------------
  // All run on the host's calling thread or the main thread. Bad input (an index out of range, a
  // damaged file or chunk, values that are not finite) is refused with false or -1 and changes
  // nothing.

  // A value of a named parameter for AddPresetFromNamedValues.
  struct INamedParamValue
  {
    int mParamIndex;
    double mValue;
  };

  int NPresets() const { return mPresetSlots.GetSize(); }
  // Makes the slot current: a slot not stored yet first becomes "user preset N" holding the
  // current values; the slot's state is then read into the parameters.
  bool SelectPreset(int index);
  // The first slot with exactly this name; false for a null or empty name or none found.
  bool SelectPreset(const char* name);
  const char* PresetNameAt(int index) const;  // "" out of range
  // Up to count slots not stored yet take the current state, named name ("Empty" when null).
  void FillUnusedPresets(const char* name, int count);
  void FillAllUnusedPresets();
  // The first slot not stored takes one value per parameter, in index order (exactly NParams()
  // finite values). False when every slot is stored.
  bool AddPresetFromValues(const char* name, std::span<const double> values);
  // As above with the named parameters' values and every other parameter's current value.
  bool AddPresetFromNamedValues(const char* name, std::span<const INamedParamValue> values);
  bool AddPresetFromChunk(const char* name, const IDataChunk& chunk);
  // The slot receives exactly byteCount bytes decoded from the base64 text (zeros where the text
  // runs short).
  bool AddPresetFromBase64(const char* name, const char* base64, int byteCount);
  void RemoveUnusedPresets();
  // The current slot's state is replaced by the current values; a non-empty name renames it.
  void StoreCurrentPreset(const char* name = nullptr);

  // Every slot in order: int32 name length, the name, a stored byte, and the state when stored.
  bool WriteBankChunk(IDataChunk& chunk);
  // Reads all slots from startPos, then selects the current slot again. Returns the position
  // after the last slot, or -1 (nothing changed) when the chunk is short or malformed.
  int ReadBankChunk(const IDataChunk& chunk, int startPos);

  // Append one line of source text describing the current preset; false when the file cannot
  // be written. DumpPresetNamedValues takes one identifier per parameter.
  bool DumpPresetValues(const char* path);
  bool DumpPresetNamedValues(const char* path, std::span<const char* const> paramIdentifiers);
  bool DumpPresetBase64(const char* path);

  // Program (.fxp) and bank (.fxb) files; false for a null or empty path, a file that cannot be
  // read or written, or (loading) one that is damaged or belongs to another plug-in.
  bool SaveProgramFile(const char* path);
  bool SaveBankFile(const char* path);
  bool LoadProgramFile(const char* path);
  bool LoadBankFile(const char* path);

  // ---- Virtual operations added here, in slot order --------------------------------------------
  virtual void ReportParamListChanged() {}                                        // [main-thread]
  virtual bool WriteState(IDataChunk& chunk) { return WriteParamValues(chunk); }  // [any-thread]
  virtual int ReadState(const IDataChunk& chunk, int startPos)                    // [any-thread]
  {
    return ReadParamValues(chunk, startPos);
  }
  virtual bool WriteExtraState(IDataChunk&) { return true; }                        // [any-thread]
  virtual int ReadExtraState(const IDataChunk&, int startPos) { return startPos; }  // [any-thread]
  virtual void OnPresetListChanged() {}                                             // [main-thread]
  virtual void OnPresetRestored() {}                                                // [main-thread]

  // ---- Members ----------------------------------------------------------------------------------
  int mActivePreset = 0;
  bool mChunkedState = false;
  WDL_StringBuf mDisplayName;
  WDL_StringBuf mProductTitle;
  WDL_StringBuf mMakerName;
  int mUniqueCode = 0;
  int mMakerCode = 0;
  int mPackedVersion = 0;
  int mHostRelease = 0;  // packed like mPackedVersion; 0 until the host is identified
  int mHostKind = -1;    // -1 until identified, 0 for an unknown host
  int mApiKind = -1;     // index into the API-name table; 2 for the AudioUnit binding
  WDL_StringBuf mBundleIdent;
  bool mHasEditor = false;
  bool mHostMayResize = false;
  WDL_PointerList<const char>
      mGroupNameList;                         // not owned: points into the parameters' group fields
  WDL_PointerList<IPresetSlot> mPresetSlots;  // owned

private:
  bool IsValidRange(int first, int last) const;
  bool IsValidSpan(int first, int count) const;
};

}  // namespace iplug
