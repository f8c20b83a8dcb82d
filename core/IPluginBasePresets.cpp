// The preset slots of IPluginBase: selection, filling, the bank chunk, dumps, program and bank files.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "IPluginBase.h"
#include "NumberText.h"
#include "PresetFileFormat.h"

namespace iplug
{
namespace
{

constexpr const char* kUserPresetName = "user preset";

void SetSlotName(IPresetSlot& slot, const char* name)
{
  const size_t length = name ? strnlen(name, IPresetSlot::kNameCapacity - 1) : 0;
  if (length)
    std::memmove(slot.mPresetName, name, length);
  slot.mPresetName[length] = '\0';
}

ByteSpan BytesOf(const IDataChunk& chunk)
{
  return ByteSpan(chunk.Get(), static_cast<size_t>(chunk.ByteCount()));
}

bool CopyInto(IDataChunk& chunk, ByteSpan bytes)
{
  chunk.Clear();
  if (bytes.empty())
    return true;
  return chunk.AppendBytes(bytes.data(), static_cast<int>(bytes.size())) ==
         static_cast<int>(bytes.size());
}

// The current state into a slot's chunk. It is written aside first and moved in only when whole,
// so a failed write leaves the slot's chunk as it was.
bool CaptureStateInto(IPluginBase& plugin, IDataChunk& slotChunk)
{
  IDataChunk state;
  if (!plugin.WriteState(state))
    return false;
  slotChunk = std::move(state);
  return true;
}

// Text of a value in the dumps, by the parameter's kind.
std::string DumpValueText(const IParam& param)
{
  char text[IParam::kMaxValueTextLength] = {};
  const double value = param.Value();
  switch (param.Kind())
  {
    case IParam::kKindBool:
      return value >= 0.5 ? "true" : "false";
    case IParam::kKindInt:
    case IParam::kKindEnum:
      FormatText(text, sizeof(text), "%d", static_cast<int>(value));
      break;
    default:
      FormatText(text, sizeof(text), "%.6f", value);
      break;
  }
  return text;
}

// "user preset N", N one more than the slots whose names already contain "user preset".
void NameAsNextUserPreset(const WDL_PointerList<IPresetSlot>& slots, IPresetSlot& slot)
{
  int userPresets = 0;
  for (int i = 0; i < slots.GetSize(); ++i)
    if (std::strstr(slots.Get(i)->mPresetName, kUserPresetName))
      ++userPresets;
  char name[IPresetSlot::kNameCapacity];
  FormatText(name, sizeof(name), "%s %d", kUserPresetName, userPresets + 1);
  SetSlotName(slot, name);
}

// A name inside a double-quoted source string.
std::string Quoted(const char* name)
{
  std::string out = "\"";
  for (const char* c = name; *c; ++c)
  {
    if (*c == '"' || *c == '\\')
      out += '\\';
    out += *c;
  }
  return out + "\"";
}

}  // namespace

// ---- Selection -------------------------------------------------------------------------------

bool IPluginBase::SelectPreset(int index)
{
  IPresetSlot* slot = mPresetSlots.Get(index);
  if (!slot)
    return false;
  if (!slot->mStored)
  {
    if (!CaptureStateInto(*this, slot->mStateChunk))
      return false;
    NameAsNextUserPreset(mPresetSlots, *slot);
    slot->mStored = true;
  }
  if (!StateReadSucceeded(ReadState(slot->mStateChunk, 0)))
    return false;
  mActivePreset = index;
  OnPresetRestored();
  OnStateRestored();
  return true;
}

bool IPluginBase::SelectPreset(const char* name)
{
  if (!name || !*name)
    return false;
  for (int i = 0; i < NPresets(); ++i)
    if (std::strcmp(mPresetSlots.Get(i)->mPresetName, name) == 0)
      return SelectPreset(i);
  return false;
}

const char* IPluginBase::PresetNameAt(int index) const
{
  const IPresetSlot* slot = mPresetSlots.Get(index);
  return slot ? slot->mPresetName : "";
}

// ---- Filling ---------------------------------------------------------------------------------

namespace
{
IPresetSlot* FirstUnstored(const WDL_PointerList<IPresetSlot>& slots)
{
  for (int i = 0; i < slots.GetSize(); ++i)
    if (!slots.Get(i)->mStored)
      return slots.Get(i);
  return nullptr;
}

bool Fill(IPresetSlot* slot, const char* name, ByteSpan state)
{
  if (!slot || !CopyInto(slot->mStateChunk, state))
    return false;
  SetSlotName(*slot, name);
  slot->mStored = true;
  return true;
}
}  // namespace

void IPluginBase::FillUnusedPresets(const char* name, int count)
{
  IDataChunk state;
  if (!WriteState(state))
    return;
  for (int n = 0; n < count; ++n)
    if (!Fill(FirstUnstored(mPresetSlots), name ? name : "Empty", BytesOf(state)))
      return;
}

void IPluginBase::FillAllUnusedPresets() { FillUnusedPresets(nullptr, NPresets()); }

bool IPluginBase::AddPresetFromValues(const char* name, std::span<const double> values)
{
  if (values.size() != static_cast<size_t>(NParams()))
    return false;
  IDataChunk state;
  for (double v : values)
    if (!std::isfinite(v) || state.Append(v) == 0)
      return false;
  return Fill(FirstUnstored(mPresetSlots), name, BytesOf(state));
}

bool IPluginBase::AddPresetFromNamedValues(const char* name,
                                           std::span<const INamedParamValue> values)
{
  std::vector<double> all(static_cast<size_t>(NParams()));
  for (int i = 0; i < NParams(); ++i)
    all[i] = GetParam(i)->Value();
  for (const INamedParamValue& named : values)
  {
    if (!GetParam(named.mParamIndex))
      return false;
    all[named.mParamIndex] = named.mValue;
  }
  return AddPresetFromValues(name, all);
}

bool IPluginBase::AddPresetFromChunk(const char* name, const IDataChunk& chunk)
{
  return Fill(FirstUnstored(mPresetSlots), name, BytesOf(chunk));
}

bool IPluginBase::AddPresetFromBase64(const char* name, const char* base64, int byteCount)
{
  if (byteCount < 0)
    return false;
  return Fill(FirstUnstored(mPresetSlots), name, DecodeBase64(base64, byteCount));
}

void IPluginBase::RemoveUnusedPresets()
{
  int active = mActivePreset;
  for (int i = NPresets() - 1; i >= 0; --i)
  {
    if (mPresetSlots.Get(i)->mStored)
      continue;
    mPresetSlots.Delete(i, true);
    if (i < active)
      --active;
  }
  // The current slot stays current when it is kept; when it goes, the slot that moves up into its
  // place becomes current (the last one when none does).
  mActivePreset = std::clamp(active, 0, std::max(NPresets() - 1, 0));
}

void IPluginBase::StoreCurrentPreset(const char* name)
{
  IPresetSlot* slot = mPresetSlots.Get(mActivePreset);
  if (!slot)
    return;
  if (!CaptureStateInto(*this, slot->mStateChunk))
    return;
  if (name && *name)
    SetSlotName(*slot, name);
}

// ---- Bank chunk ------------------------------------------------------------------------------

namespace
{
// The size of one slot's state in the bank chunk: what WriteState gives for the current values.
int StateSize(IPluginBase& plugin)
{
  IDataChunk state;
  return plugin.WriteState(state) ? state.ByteCount() : -1;
}
}  // namespace

bool IPluginBase::WriteBankChunk(IDataChunk& chunk)
{
  const int stateBytes = StateSize(*this);
  if (stateBytes < 0)
    return false;
  Bytes bank;
  for (int i = 0; i < NPresets(); ++i)
  {
    const IPresetSlot& slot = *mPresetSlots.Get(i);
    // Every stored state takes exactly stateBytes, so the records can be told apart again; a
    // slot whose chunk is too short to be read as a state is written as not stored.
    const bool stored = slot.mStored && slot.mStateChunk.ByteCount() >= stateBytes;
    AppendBankChunkSlot(bank, slot.mPresetName, stored,
                        stored ? BytesOf(slot.mStateChunk).first(stateBytes) : ByteSpan{});
  }
  if (bank.empty())
    return true;
  return chunk.AppendBytes(bank.data(), static_cast<int>(bank.size())) != 0;
}

int IPluginBase::ReadBankChunk(const IDataChunk& chunk, int startPos)
{
  if (startPos < 0)
    return -1;
  if (NPresets() == 0)
    return startPos;
  const int stateBytes = StateSize(*this);
  std::vector<BankChunkSlot> parsed;
  const int end = ParseBankChunk(BytesOf(chunk), startPos, NPresets(), stateBytes, parsed);
  if (end < 0)
    return -1;

  // Each stored state goes through ReadState, so it is checked and constrained like any state;
  // the slots change only once every state was read.
  IDataChunk saved;
  if (!WriteState(saved))
    return -1;
  std::vector<IDataChunk> states(parsed.size());
  for (size_t i = 0; i < parsed.size(); ++i)
  {
    if (!parsed[i].mStored)
      continue;
    IDataChunk raw;
    if (!CopyInto(raw, parsed[i].mState) || !StateReadSucceeded(ReadState(raw, 0)) ||
        !WriteState(states[i]))
    {
      ReadState(saved, 0);
      return -1;
    }
  }
  for (size_t i = 0; i < parsed.size(); ++i)
  {
    IPresetSlot& slot = *mPresetSlots.Get(static_cast<int>(i));
    SetSlotName(slot, parsed[i].mName.c_str());
    slot.mStored = parsed[i].mStored;
    slot.mStateChunk = std::move(states[i]);
  }
  SelectPreset(mActivePreset);
  return end;
}

// ---- Dumps -----------------------------------------------------------------------------------

bool IPluginBase::DumpPresetValues(const char* path)
{
  std::string text = "MakePreset(" + Quoted(PresetNameAt(mActivePreset));
  for (int i = 0; i < NParams(); ++i)
    text += ", " + DumpValueText(*GetParam(i));
  return AppendTextToFile(path, text + ");\n");
}

bool IPluginBase::DumpPresetNamedValues(const char* path,
                                        std::span<const char* const> paramIdentifiers)
{
  if (paramIdentifiers.size() != static_cast<size_t>(NParams()))
    return false;
  std::string text = "  MakePresetFromNamedParams(" + Quoted(PresetNameAt(mActivePreset)) + ", " +
                     std::to_string(NParams());
  for (int i = 0; i < NParams(); ++i)
  {
    const char* identifier = paramIdentifiers[i] ? paramIdentifiers[i] : "";
    text += std::string(",\n    ") + identifier + ", " + DumpValueText(*GetParam(i));
  }
  return AppendTextToFile(path, text + ");\n");
}

bool IPluginBase::DumpPresetBase64(const char* path)
{
  const IPresetSlot* slot = mPresetSlots.Get(mActivePreset);
  const ByteSpan chunk = slot ? BytesOf(slot->mStateChunk) : ByteSpan{};
  const std::string text = "MakePresetFromBlob(" + Quoted(PresetNameAt(mActivePreset)) + ", \"" +
                           EncodeBase64(chunk) + "\", " + std::to_string(chunk.size()) + ");\n";
  return AppendTextToFile(path, text);
}

// ---- Program and bank files ------------------------------------------------------------------

namespace
{
PresetFileIdentity IdentityOf(const IPluginBase& plugin)
{
  return PresetFileIdentity{plugin.mUniqueCode, plugin.GetVersionNumber(true), plugin.NParams()};
}

// A value-form program record of a slot: its stored values normalised. A value its chunk lacks
// (or holds as something not finite) counts as 0 in the parameter's own units, so a parameter
// whose range spans zero gets the position of zero, not its minimum.
ProgramValues SlotValues(const IPluginBase& plugin, const IPresetSlot& slot)
{
  ProgramValues program{slot.mPresetName,
                        std::vector<float>(static_cast<size_t>(plugin.NParams()), 0.0f)};
  for (int i = 0; i < plugin.NParams(); ++i)
  {
    double value = 0.0;
    if (slot.mStateChunk.ReadAt(i * 8, value) < 0 || !std::isfinite(value))
      value = 0.0;
    program.mValues[i] = static_cast<float>(plugin.GetParam(i)->ToNormalized(value));
  }
  return program;
}
}  // namespace

bool IPluginBase::SaveProgramFile(const char* path)
{
  if (!path || !*path)
    return false;
  const char* name = PresetNameAt(mActivePreset);
  Bytes file;
  if (mChunkedState)
  {
    IDataChunk state;
    if (!WriteState(state))
      return false;
    file = BuildProgramFile(IdentityOf(*this), name, MakeOpaqueChunk(BytesOf(state)));
  }
  else
  {
    ProgramValues program{name, {}};
    for (int i = 0; i < NParams(); ++i)
      program.mValues.push_back(static_cast<float>(GetParam(i)->GetNormalized()));
    file = BuildProgramFile(IdentityOf(*this), program);
  }
  return WriteWholeFile(path, file);
}

bool IPluginBase::SaveBankFile(const char* path)
{
  if (!path || !*path)
    return false;
  Bytes file;
  if (mChunkedState)
  {
    IDataChunk bank;
    if (!WriteBankChunk(bank))
      return false;
    file =
        BuildBankFile(IdentityOf(*this), NPresets(), mActivePreset, MakeOpaqueChunk(BytesOf(bank)));
  }
  else
  {
    std::vector<ProgramValues> programs;
    for (int i = 0; i < NPresets(); ++i)
      programs.push_back(SlotValues(*this, *mPresetSlots.Get(i)));
    file = BuildBankFile(IdentityOf(*this), mActivePreset, programs);
  }
  return WriteWholeFile(path, file);
}

bool IPluginBase::LoadProgramFile(const char* path)
{
  Bytes file;
  ParsedProgramFile program;
  if (!ReadWholeFile(path, file) || !ParseProgramFile(file, mUniqueCode, program))
    return false;

  if (program.mForm == EPresetFileForm::kChunk)
  {
    IDataChunk state;
    if (!mChunkedState || !CopyInto(state, program.mState) ||
        !StateReadSucceeded(ReadState(state, 0)))
      return false;
  }
  else
  {
    const int count = std::min(static_cast<int>(program.mValues.size()), NParams());
    for (int i = 0; i < count; ++i)
      GetParam(i)->SetNormalized(program.mValues[i]);
  }

  // The current slot now holds what was loaded, and counts as stored: selecting it must read
  // this state back, not store another copy.
  if (IPresetSlot* slot = mPresetSlots.Get(mActivePreset))
  {
    if (CaptureStateInto(*this, slot->mStateChunk))
      slot->mStored = true;
    if (!program.mName.empty())
      SetSlotName(*slot, program.mName.c_str());
    SelectPreset(mActivePreset);
  }
  else if (program.mForm == EPresetFileForm::kValues)
  {
    // No slot to select: the engine and the editor still have to follow the loaded values.
    NotifyAllParamsChanged(kOriginRecall);
    OnStateRestored();
  }
  OnPresetListChanged();
  return true;
}

bool IPluginBase::LoadBankFile(const char* path)
{
  Bytes file;
  ParsedBankFile bank;
  if (!ReadWholeFile(path, file) || !ParseBankFile(file, mUniqueCode, NParams(), NPresets(), bank))
    return false;

  if (bank.mForm == EPresetFileForm::kChunk)
  {
    IDataChunk chunk;
    if (!mChunkedState || !CopyInto(chunk, bank.mBankChunk) || ReadBankChunk(chunk, 0) < 0)
      return false;
  }
  else
  {
    for (size_t p = 0; p < bank.mPrograms.size(); ++p)
    {
      const ProgramValues& program = bank.mPrograms[p];
      for (int i = 0; i < NParams(); ++i)
        GetParam(i)->SetNormalized(program.mValues[i]);
      IPresetSlot& slot = *mPresetSlots.Get(static_cast<int>(p));
      // A slot not stored yet is named as selecting it would name it, unless the program has a
      // name of its own.
      if (!program.mName.empty())
        SetSlotName(slot, program.mName.c_str());
      else if (!slot.mStored)
        NameAsNextUserPreset(mPresetSlots, slot);
      if (CaptureStateInto(*this, slot.mStateChunk))
        slot.mStored = true;
    }
    SelectPreset(bank.mCurrentProgram);
  }
  OnPresetListChanged();
  return true;
}

}  // namespace iplug
