// quillotron-host validate: a conformance run through a unit's entry points, in the phases a
// platform's validator goes through. Each check prints "PASS <check>: <detail>" or
// "FAIL <check>: <detail>"; the run ends with "N passed, N failed".

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "HostCommands.h"
#include "HostText.h"
#include "HostedUnit.h"

namespace host
{

namespace
{
// Negative as a signed number, so it lies outside the sweep's run of 0 to 60 and is added to it
// separately.
constexpr AudioUnitPropertyID kPlugInObjectProperty = static_cast<AudioUnitPropertyID>(-101);

// The tally that the phases share by reference. RunValidate takes the exit status from failed, so
// a problem counts only if it goes through Check.
struct Report
{
  int passed = 0;
  int failed = 0;
  void Check(bool ok, const std::string& check, const std::string& detail)
  {
    std::printf("%s %s: %s\n", ok ? "PASS" : "FAIL", check.c_str(), detail.c_str());
    (ok ? passed : failed)++;
  }
};

std::string Status(OSStatus s) { return std::to_string(s); }

// What a validator knows of a unit before it looks closer.
struct UnitFacts
{
  // Taken from the type code in the saved state. It decides whether the phases send notes, and
  // which answer CheckMidi expects.
  bool takesMidi = false;
  // Anything above zero makes PreparedUnit attach SineInput.
  UInt32 inputBuses = 0;
  UInt32 outputBuses = 0;
  // The count the unit reports by default; later phases configure and render with it.
  UInt32 outputChannels = 2;
  UInt32 inputChannels = 0;
  UInt32 maxFrames = 0;
  // In the order the unit lists them. When it is empty the loops over parameters do nothing.
  std::vector<AudioUnitParameterID> params;
};

// Copies the bytes, so the result outlives the dictionary. Missing or wrongly typed data gives an
// empty vector, which a caller has to tell apart from a match.
std::vector<uint8_t> DataIn(CFDictionaryRef dict)
{
  const void* v = CFDictionaryGetValue(dict, CFSTR("data"));
  if (!v || CFGetTypeID(v) != CFDataGetTypeID())
    return {};
  auto data = static_cast<CFDataRef>(v);
  return std::vector<uint8_t>(CFDataGetBytePtr(data),
                              CFDataGetBytePtr(data) + CFDataGetLength(data));
}

// The caller owns the state returned and must release it; null means that the unit refused.
CFPropertyListRef SaveState(HostedUnit& unit)
{
  CFPropertyListRef state = nullptr;
  if (unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state) != noErr)
    return nullptr;
  return state;
}

// What a refused setting must leave as it was: the saved values, the current preset, every
// preset's name, the sample rate, the output format and the maximum frames.
std::string Fingerprint(HostedUnit& unit)
{
  // Everything goes into one string, so comparing two moments is a single ==. It is built through
  // the same entry points a host uses and sees only what they reveal.
  std::string text;
  if (CFPropertyListRef state = SaveState(unit))
  {
    const void* name = CFDictionaryGetValue(state, CFSTR("name"));
    // Base64 keeps arbitrary bytes comparable as text; "-" marks a name that is missing or not a
    // string.
    text +=
        "data " + Base64Encode(DataIn(state)) + ", name " +
        (name && CFGetTypeID(name) == CFStringGetTypeID() ? StringOf(static_cast<CFStringRef>(name))
                                                          : "-");
    CFRelease(state);
  }
  CFArrayRef presets = nullptr;
  if (unit.Get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, presets) == noErr &&
      presets)
  {
    // The presets belong to the array, so their names are copied out before the array is released
    // below.
    for (CFIndex i = 0; i < CFArrayGetCount(presets); i++)
      text +=
          ", preset " +
          StringOf(static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i))->presetName);
    CFRelease(presets);
  }
  // The number stays -1 if the unit does not answer, which sets that case apart from preset 0.
  // TakeString is called here for its release alone; its text is dropped.
  AUPreset current = {-1, nullptr};
  if (unit.Get(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, current) == noErr)
    TakeString(current.presetName);
  Float64 rate = 0;
  UInt32 frames = 0;
  AudioStreamBasicDescription format = {};
  unit.Get(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, rate);
  unit.Get(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, frames);
  unit.Get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, format);
  return text + ", current " + std::to_string(current.presetNumber) + ", rate " + JsonNumber(rate) +
         ", frames " + std::to_string(frames) + ", channels " +
         std::to_string(format.mChannelsPerFrame);
}

// Stops at the first bad sample and names the fault in why. Zero is allowed explicitly, since it
// too lies below the smallest normal float (about 1.18e-38); a value such as 1e-40 fails.
bool Finite(const std::vector<float>& samples, std::string& why)
{
  for (float s : samples)
  {
    if (!std::isfinite(s))
    {
      why = "a sample is not finite";
      return false;
    }
    if (s != 0.0f && std::fabs(s) < std::numeric_limits<float>::min())
    {
      why = "a sample is subnormal";
      return false;
    }
  }
  return true;
}

// Renders one block and appends it to out channel after channel, not interleaved: two channels of
// 512 frames add 512 samples of the first, then 512 of the second. The sample time advances only
// on success, so a refused block leaves the timeline where it was.
OSStatus RenderFrames(HostedUnit& unit, UInt32 frames, double& sampleTime, std::vector<float>& out,
                      UInt32 channels)
{
  // The spare sample is not announced: the byte size given to the unit below covers exactly the
  // frames asked for.
  std::vector<std::vector<float>> buffers(channels, std::vector<float>(frames + 1, 0.0f));
  // The list has a variable length, so it is laid over raw storage. 64-bit words give it the
  // alignment its pointers need, and the added word makes up for the division rounding down.
  std::vector<uint64_t> storage(AudioBufferListSize(channels) / sizeof(uint64_t) + 1);
  auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
  list->mNumberBuffers = channels;
  // One buffer for each channel, at 4 bytes a float: 512 frames are 2048 bytes.
  for (UInt32 c = 0; c < channels; c++)
    list->mBuffers[c] = {1, frames * 4, buffers[c].data()};
  AudioTimeStamp ts = {};
  // The flag tells the unit that the sample time is the one field of the stamp to rely on.
  ts.mFlags = kAudioTimeStampSampleTimeValid;
  ts.mSampleTime = sampleTime;
  AudioUnitRenderActionFlags flags = 0;
  const OSStatus status = unit.Render(&flags, &ts, 0, frames, list);
  if (status == noErr)
  {
    sampleTime += frames;
    for (UInt32 c = 0; c < channels; c++)
    {
      // Read through the list and not from the local buffers, because a unit may point mData at
      // memory of its own.
      const auto* data = static_cast<const float*>(list->mBuffers[c].mData);
      out.insert(out.end(), data, data + frames);
    }
  }
  return status;
}

// Input for effects: a quiet sine on every channel.
OSStatus SineInput(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp* ts, UInt32,
                   UInt32 frames, AudioBufferList* list)
{
  // Called by the unit while it renders, to fill the buffers it supplies. A buffer without memory
  // is refused, as there is nowhere to write.
  for (UInt32 c = 0; c < list->mNumberBuffers; c++)
  {
    auto* data = static_cast<float*>(list->mBuffers[c].mData);
    if (!data)
      return kAudioUnitErr_InvalidPropertyValue;
    // The phase comes from the sample time, so the sine runs on unbroken across blocks. A step of
    // 0.05 radians repeats about every 126 frames.
    for (UInt32 i = 0; i < frames; i++)
      data[i] = 0.25f * static_cast<float>(std::sin(0.05 * (ts->mSampleTime + i)));
  }
  return noErr;
}

// Opens a unit, gives it its formats and an input, and initializes it.
std::unique_ptr<HostedUnit> PreparedUnit(const HostOptions& options, const UnitFacts& facts,
                                         double rate, UInt32 maxFrames, std::string& error)
{
  auto unit = HostedUnit::Open(options.mPluginPath, options.mRoute, error);
  if (!unit)
    return nullptr;
  // Each step runs only if the one before gave noErr, so status ends up holding the first failure.
  // The formats and the input must be in place before Initialize.
  OSStatus status = unit->Configure(rate, maxFrames, facts.outputChannels);
  if (status == noErr && facts.inputBuses > 0)
  {
    // Attached to input bus 0. SineInput keeps no state, so its context pointer can be null.
    const AURenderCallbackStruct input = {&SineInput, nullptr};
    status = unit->Set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, input);
  }
  if (status == noErr)
    status = unit->Initialize();
  if (status != noErr)
  {
    // Returning null also destroys the half-prepared unit; the caller reports error under its own
    // check's name.
    error = "preparing the unit failed with status " + Status(status);
    return nullptr;
  }
  return unit;
}

// ---- the phases ------------------------------------------------------------------------------------

// Cold: the first unit of the process. Warm: a second one while the first is open, as a
// workstation opens a plug-in it already has in use.
bool CheckOpenTimes(const HostOptions& options, Report& report,
                    std::unique_ptr<HostedUnit>& keepOpen)
{
  std::string error;
  double ms[2] = {0, 0};
  // Holding both in one array keeps the first open while the second is timed, which is what makes
  // the second one warm.
  std::unique_ptr<HostedUnit> units[2];
  for (int i = 0; i < 2; i++)
  {
    // The steady clock cannot jump when the system time is set, so the difference is true elapsed
    // time.
    const auto start = std::chrono::steady_clock::now();
    units[i] = HostedUnit::Open(options.mPluginPath, options.mRoute, error);
    ms[i] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!units[i])
    {
      // A failure at either open ends the phase, and RunValidate then skips the rest of the run.
      report.Check(false, "open-times", error);
      return false;
    }
  }
  char detail[64];
  std::snprintf(detail, sizeof(detail), "cold=%.1f warm=%.1f", ms[0], ms[1]);
  // Passes at any speed: the times are there to be read, not judged.
  report.Check(true, "open-times", detail);
  // The first unit goes to the caller; the second closes on return.
  keepOpen = std::move(units[0]);
  return true;
}

// Fills the facts that later phases take as given, so it must run before them. It also judges the
// unit's defaults, while nothing has been configured yet.
void LearnFacts(HostedUnit& unit, UnitFacts& facts, Report& report)
{
  CFPropertyListRef state = SaveState(unit);
  if (state)
  {
    // Without a state the type is unknown, and the unit is treated as one that takes no MIDI.
    const UInt32 type = static_cast<UInt32>(DictionaryNumber(state, "type"));
    facts.takesMidi = type == kAudioUnitType_MusicDevice || type == kAudioUnitType_MusicEffect;
    CFRelease(state);
  }
  unit.Get(kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, facts.inputBuses);
  unit.Get(kAudioUnitProperty_ElementCount, kAudioUnitScope_Output, 0, facts.outputBuses);
  unit.Get(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, facts.maxFrames);

  AudioStreamBasicDescription out = {}, in = {};
  const OSStatus outStatus =
      unit.Get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, out);
  // A unit without input buses has no input format to ask for; noErr stands in, and inOk below
  // accepts it.
  const OSStatus inStatus =
      facts.inputBuses ? unit.Get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, in)
                       : noErr;
  facts.outputChannels = out.mChannelsPerFrame;
  facts.inputChannels = in.mChannelsPerFrame;
  // Both bits must be set, hence the masked comparison with the whole mask. Testing for non-zero
  // would accept a format that is float but interleaved.
  const UInt32 floatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsNonInterleaved;
  const bool outOk = outStatus == noErr && out.mFormatID == kAudioFormatLinearPCM &&
                     (out.mFormatFlags & floatFlags) == floatFlags && out.mBitsPerChannel == 32 &&
                     out.mChannelsPerFrame > 0 && out.mSampleRate > 0;
  const bool inOk = !facts.inputBuses ||
                    (inStatus == noErr && in.mFormatID == kAudioFormatLinearPCM &&
                     (in.mFormatFlags & floatFlags) == floatFlags && in.mBitsPerChannel == 32);
  char detail[160];
  std::snprintf(detail, sizeof(detail),
                "output %u ch at %.0f Hz%s, input buses %u, output buses %u, max frames %u",
                out.mChannelsPerFrame, out.mSampleRate,
                inOk && facts.inputBuses ? ", input float" : "", facts.inputBuses,
                facts.outputBuses, facts.maxFrames);
  // A maximum of 0 frames fails too, even when both formats are right.
  report.Check(outOk && inOk && facts.maxFrames > 0, "default-formats", detail);

  UInt32 size = 0;
  Boolean writable = false;
  if (unit.GetPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size,
                           &writable) == noErr)
  {
    // The size is in bytes, so 12 bytes make 3 ids. If the unit refuses the size, the list stays
    // empty.
    facts.params.resize(size / sizeof(AudioUnitParameterID));
    if (!facts.params.empty())
      unit.GetProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                       facts.params.data(), &size);
  }
}

// Properties whose value is an object the host must release, and those GetProperty cannot serve
// without fields filled in by the host.
bool GivesObject(AudioUnitPropertyID id)
{
  switch (id)
  {
    // For these ids the sweep releases the object it gets, and leaves out the write-back and the
    // short buffer, which suit plain records.
    case kAudioUnitProperty_ClassInfo:
    case kAudioUnitProperty_ParameterValueStrings:
    case kAudioUnitProperty_FactoryPresets:
    case kAudioUnitProperty_ElementName:
    case kAudioUnitProperty_MIDIOutputCallbackInfo:
      return true;
    default:
      return false;
  }
}

bool NeedsRequest(AudioUnitPropertyID id)
{
  switch (id)
  {
    // For these ids the sweep asks GetPropertyInfo alone, as a zeroed buffer is no valid request.
    // PresentPreset is exercised in CheckState instead.
    case kAudioUnitProperty_ParameterStringFromValue:
    case kAudioUnitProperty_ParameterIDName:
    case kAudioUnitProperty_ParameterClumpName:
    case kAudioUnitProperty_ParameterValueFromString:
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset:
    case kAudioUnitProperty_CocoaUI:
    case kPlugInObjectProperty:
      return true;
    default:
      return false;
  }
}

// Looks for contradictions between a unit's own answers: what GetPropertyInfo says must agree with
// what GetProperty and SetProperty then do. It does not demand that a given property exists. With
// 63 ids, 4 scopes and 3 elements it tries 756 combinations and reports them as one check.
void CheckPropertySweep(HostedUnit& unit, Report& report)
{
  int answered = 0, inconsistent = 0;
  std::string first;
  std::vector<AudioUnitPropertyID> ids;
  for (AudioUnitPropertyID id = 0; id <= 60; id++)
    ids.push_back(id);
  ids.push_back(kMusicDeviceProperty_InstrumentCount);
  ids.push_back(kPlugInObjectProperty);
  // Counts each problem but keeps the text of the first, so one fault repeated over many
  // combinations does not flood the report.
  auto problem = [&](const std::string& what)
  {
    if (inconsistent++ == 0)
      first = what;
  };
  // Scope 99 and element 999 probe places a unit is unlikely to have. Serving them is not a fault
  // in itself; a disagreement between the calls is.
  constexpr AudioUnitScope kNoSuchScope = 99;
  const AudioUnitScope scopes[] = {kAudioUnitScope_Global, kAudioUnitScope_Input,
                                   kAudioUnitScope_Output, kNoSuchScope};
  for (AudioUnitPropertyID id : ids)
    for (AudioUnitScope scope : scopes)
      for (AudioUnitElement element : {0u, 1u, 999u})
      {
        UInt32 size = 0;
        Boolean writable = false;
        const OSStatus info = unit.GetPropertyInfo(id, scope, element, &size, &writable);
        // The signed cast prints the plug-in object property as -101 and not as a huge unsigned
        // number.
        const std::string where = "property " + std::to_string(static_cast<SInt32>(id)) +
                                  " scope " + std::to_string(scope) + " element " +
                                  std::to_string(element);
        if (info != noErr)
        {
          // What GetPropertyInfo refuses, GetProperty refuses too (ElementName is served by
          // GetProperty alone).
          std::vector<uint64_t> data(128, 0);
          // Offers 1024 bytes, since a refused property has announced no size to go by.
          UInt32 got = static_cast<UInt32>(data.size() * sizeof(uint64_t));
          if (id != kAudioUnitProperty_ElementName && !NeedsRequest(id) &&
              unit.GetProperty(id, scope, element, data.data(), &got) == noErr)
            problem(where + " refused by GetPropertyInfo (" + Status(info) +
                    ") but served by GetProperty");
          continue;
        }
        answered++;
        // Such a combination still counts as answered; its value is just not read. The limit of 1
        // MiB keeps a wild size from being allocated.
        if (NeedsRequest(id) || size == 0 || size > 1 << 20)
          continue;
        // 64-bit words, all zero: the records are 8-byte aligned and hold no padding of ours.
        std::vector<uint64_t> data(size / sizeof(uint64_t) + 1);
        // A separate copy, because GetProperty overwrites it with the size it delivered. The
        // announced size is still needed for the comparison and for the short buffer.
        UInt32 got = size;
        const OSStatus status = unit.GetProperty(id, scope, element, data.data(), &got);
        // Refusing is allowed (some values need more than the info call knows); overrunning is not.
        bool ok = status != noErr || got <= size;
        if (status == noErr && id == kAudioUnitProperty_ParameterInfo)
        {
          // The record carries string references inside it, which would leak if the buffer were
          // simply dropped. Copying it out avoids reading the 64-bit words through another type.
          AudioUnitParameterInfo info;
          std::memcpy(&info, data.data(), sizeof(info));
          if (info.cfNameString)
            CFRelease(info.cfNameString);
          if (info.unitName)
            CFRelease(info.unitName);
        }
        if (status == noErr && GivesObject(id))
        {
          // The value is a single reference at the start of the buffer. A null one with noErr
          // counts as a problem, since the unit claimed to have given an object.
          CFTypeRef object = nullptr;
          std::memcpy(&object, data.data(), sizeof(object));
          ok = ok && object;
          if (object)
            CFRelease(object);
        }
        if (!ok)
          problem(where + " gave no value or more than its size");
        // What is reported writable takes back the value just read.
        if (status == noErr && writable && !GivesObject(id))
        {
          // Writes back got bytes and not size, so a value shorter than announced returns at its
          // true length.
          const OSStatus set = unit.SetProperty(id, scope, element, data.data(), got);
          if (set != noErr)
            problem(where + " is writable but refused its own value (" + Status(set) + ")");
        }
        // A buffer one byte short is refused, never overrun.
        if (status == noErr && size > 1 && !GivesObject(id))
        {
          // A Float64 property is offered 7 bytes here. This comes last because a partial write
          // would spoil the value that the write-back needs.
          UInt32 shortSize = size - 1;
          if (unit.GetProperty(id, scope, element, data.data(), &shortSize) == noErr)
            problem(where + " accepted a short buffer");
        }
      }
  report.Check(
      inconsistent == 0, "property-sweep",
      std::to_string(answered) +
          " property, scope and element combinations answered, writable ones written back" +
          (first.empty() ? "" : ", first problem: " + first));
}

// Reads each parameter's description without setting anything; CheckParameters does the setting.
// Failures are counted, and the first is named.
void CheckParameterInfo(HostedUnit& unit, const UnitFacts& facts, Report& report)
{
  int bad = 0, unnamed = 0;
  std::string first;
  for (AudioUnitParameterID id : facts.params)
  {
    AudioUnitParameterInfo info = {};
    const OSStatus status =
        unit.Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info);
    std::string name;
    if (status == noErr)
    {
      // A CoreFoundation name is preferred and released by TakeString; otherwise the record's
      // fixed character array serves.
      name = info.cfNameString ? TakeString(info.cfNameString) : std::string(info.name);
      if (info.unitName)
        CFRelease(info.unitName);
    }
    // A default of NaN needs no test of its own: comparisons with NaN are false, so the range test
    // fails.
    const bool ok = status == noErr && std::isfinite(info.minValue) &&
                    std::isfinite(info.maxValue) && info.minValue <= info.defaultValue &&
                    info.defaultValue <= info.maxValue &&
                    (info.flags & kAudioUnitParameterFlag_IsReadable) &&
                    (info.flags & kAudioUnitParameterFlag_IsWritable);
    // Adds 1 for an empty name. The count is shown in the detail but does not fail the check.
    unnamed += name.empty();
    if (!ok && bad++ == 0)
      first = "parameter " + std::to_string(id) + " (status " + Status(status) + ")";
  }
  // Uses the number of parameters as the id, which is past the last one when ids run from 0: with
  // 12 parameters, id 12 must give the invalid-element error.
  AudioUnitParameterInfo beyond = {};
  const OSStatus past = unit.Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                                 static_cast<AudioUnitElement>(facts.params.size()), beyond);
  report.Check(bad == 0 && past == kAudioUnitErr_InvalidElement, "parameter-info",
               std::to_string(facts.params.size()) + " parameters, " + std::to_string(unnamed) +
                   " without a name" + (bad ? ", first bad: " + first : "") +
                   ", one past the last: " + Status(past));
}

// One unit taken through every rate a host may choose, as a host does: uninitialize, set the
// formats, initialize, play.
void CheckFormats(const HostOptions& options, const UnitFacts& facts, Report& report)
{
  std::string error;
  const UInt32 frames = 512;
  // Starts at 44100 Hz, so even the first pass of the loop changes the format of a unit that has
  // been initialized before.
  auto unit = PreparedUnit(options, facts, 44100.0, frames, error);
  if (!unit)
  {
    report.Check(false, "format-changes", error);
    return;
  }
  std::string problems;
  // Each failing rate adds to problems and the loop goes on, so one line names all the rates that
  // failed.
  for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0})
  {
    const std::string at = " " + std::to_string(static_cast<int>(rate)) + " Hz: ";
    Float64 back = 0;
    // The format of an initialized unit is not free to change, so it is taken down first.
    unit->Uninitialize();
    OSStatus status = unit->Configure(rate, frames, facts.outputChannels);
    // Read back to catch a unit that answers noErr but keeps its old rate; back starts at 0, which
    // matches none of the rates tried.
    unit->Get(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, back);
    if (status == noErr)
      status = unit->Initialize();
    if (status != noErr || back != rate)
    {
      problems += at + "refused (" + Status(status) + ");";
      continue;
    }
    // Gives an instrument something to play, as silence would pass the finite test without proving
    // much.
    if (facts.takesMidi)
      unit->MIDIEvent(0x90, 69, 100, 0);
    double t = 0;
    std::vector<float> out;
    std::string why;
    // Four blocks of 512 make 2048 frames for each rate, with the sample time starting again from
    // 0. The loop ends at the first refused block.
    for (int block = 0; block < 4 && status == noErr; block++)
      status = RenderFrames(*unit, frames, t, out, facts.outputChannels);
    if (status != noErr)
      problems += at + "render status " + Status(status) + ";";
    else if (!Finite(out, why))
      problems += at + why + ";";
    // Ends the note, so it is not left held when the next rate begins.
    if (facts.takesMidi)
      unit->MIDIEvent(0x80, 69, 0, 0);
  }
  report.Check(problems.empty(), "format-changes",
               problems.empty() ? "22050 to 192000 Hz accepted, each rendered finite" : problems);
}

// One unit and one running sample time serve all the sizes, as a host may change its block length
// while playing. The largest size equals the configured maximum and must still be accepted.
void CheckRenderSizes(const HostOptions& options, const UnitFacts& facts, Report& report)
{
  std::string error;
  const UInt32 maxFrames = 4096;
  auto unit = PreparedUnit(options, facts, 48000.0, maxFrames, error);
  if (!unit)
  {
    report.Check(false, "render-sizes", error);
    return;
  }
  if (facts.takesMidi)
    unit->MIDIEvent(0x90, 60, 100, 0);
  double t = 0;
  std::string problems;
  for (UInt32 frames : {1u, 7u, 64u, 512u, maxFrames})
  {
    // A new vector for each size, so that a bad sample is blamed on the size that produced it.
    std::vector<float> out;
    const OSStatus status = RenderFrames(*unit, frames, t, out, facts.outputChannels);
    std::string why;
    if (status != noErr)
      problems += " " + std::to_string(frames) + " frames: status " + Status(status) + ";";
    else if (!Finite(out, why))
      problems += " " + std::to_string(frames) + " frames: " + why + ";";
  }
  std::vector<float> out;
  // RenderFrames allocates for the frames it asks for, so there is room for 4097 even if the unit
  // wrongly renders them.
  const OSStatus over = RenderFrames(*unit, maxFrames + 1, t, out, facts.outputChannels);
  if (over != kAudioUnitErr_InvalidPropertyValue)
    problems += " the maximum plus one gave " + Status(over) + ";";
  report.Check(problems.empty(), "render-sizes",
               problems.empty() ? "1, 7, 64, 512 and 4096 frames rendered finite, 4097 refused"
                                : problems);
}

// Sets each parameter to its limits and default and reads it back, then tests scheduled events on
// the last one listed. The unit is initialized, so values are set in the state in which a host
// automates them.
void CheckParameters(const HostOptions& options, const UnitFacts& facts, Report& report)
{
  std::string error;
  auto unit = PreparedUnit(options, facts, 48000.0, 512, error);
  if (!unit)
  {
    report.Check(false, "parameter-round-trips", error);
    return;
  }
  int bad = 0;
  std::string first;
  for (AudioUnitParameterID id : facts.params)
  {
    AudioUnitParameterInfo info = {};
    // A parameter without a description has no range to try; CheckParameterInfo has already
    // counted it as bad.
    if (unit->Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info) != noErr)
      continue;
    if (info.cfNameString)
      CFRelease(info.cfNameString);
    if (info.unitName)
      CFRelease(info.unitName);
    for (AudioUnitParameterValue v : {info.minValue, info.maxValue, info.defaultValue})
    {
      // Starts as NaN, so a GetParameter that writes nothing cannot pass: the comparison below is
      // then false, and its negation reports a mismatch.
      AudioUnitParameterValue back = std::numeric_limits<float>::quiet_NaN();
      const OSStatus set = unit->SetParameter(id, v);
      unit->GetParameter(id, &back);
      // Scales with the range but never drops below 1e-4: a range of 0 to 1 allows 0.0001, and one
      // of 20 to 20000 about 2.
      const float tolerance = 1e-4f * std::max(1.0f, info.maxValue - info.minValue);
      if (set != noErr || !(std::fabs(back - v) <= tolerance))
        if (bad++ == 0)
          first = "parameter " + std::to_string(id) + " set to " + JsonNumber(v) + " read " +
                  JsonNumber(back);
    }
  }
  report.Check(bad == 0, "parameter-round-trips",
               std::to_string(facts.params.size()) + " parameters at minimum, maximum and default" +
                   (bad ? ", first mismatch: " + first : ""));

  // Without parameters nothing can be scheduled, and no line is printed for that check.
  if (facts.params.empty())
    return;
  AudioUnitParameterInfo info = {};
  const AudioUnitParameterID id = facts.params.back();
  unit->Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info);
  if (info.cfNameString)
    CFRelease(info.cfNameString);
  if (info.unitName)
    CFRelease(info.unitName);
  AudioUnitParameterEvent events[2] = {};
  events[0].scope = events[1].scope = kAudioUnitScope_Global;
  events[0].parameter = events[1].parameter = id;
  // The ramp starts and ends at the minimum, and the immediate event after it asks for the
  // maximum. Reading the maximum shows that the second event was applied, and after the first.
  events[0].eventType = kParameterEvent_Ramped;
  events[0].eventValues.ramp.startValue = info.minValue;
  events[0].eventValues.ramp.endValue = info.minValue;
  events[1].eventType = kParameterEvent_Immediate;
  events[1].eventValues.immediate.value = info.maxValue;
  // Gives the events a known value to start from, whatever the round trips left behind.
  unit->SetParameter(id, info.defaultValue);
  const OSStatus status = unit->ScheduleParameters(events, 2);
  AudioUnitParameterValue back = 0;
  unit->GetParameter(id, &back);
  // Compared exactly, without the tolerance of the round trips.
  report.Check(status == noErr && back == info.maxValue, "scheduled-parameters",
               "a ramp and an immediate event: status " + Status(status) + ", value " +
                   JsonNumber(back));
}

void CheckMidi(const HostOptions& options, const UnitFacts& facts, Report& report)
{
  std::string error;
  auto unit = PreparedUnit(options, facts, 48000.0, 512, error);
  if (!unit)
  {
    report.Check(false, "midi", error);
    return;
  }
  // Note 64 at velocity 100, placed 10 frames into the next block. It is sent to units without
  // MIDI as well, because their refusal is part of the check.
  const OSStatus status = unit->MIDIEvent(0x90, 64, 100, 10);
  double t = 0;
  std::vector<float> out;
  // Eight blocks are 4096 frames, about 85 ms at 48 kHz, which leaves a slow attack time to become
  // audible. Their statuses are not kept; the peak decides.
  for (int i = 0; i < 8; i++)
    RenderFrames(*unit, 512, t, out, facts.outputChannels);
  float peak = 0;
  for (float s : out)
    peak = std::max(peak, std::fabs(s));
  // An instrument or music effect must accept the note and sound. Other units must answer that
  // they do not have the call, and their peak is ignored.
  if (facts.takesMidi)
    report.Check(status == noErr && peak > 0, "midi",
                 "a note-on: status " + Status(status) + ", peak " + JsonNumber(peak));
  else
    report.Check(status == badComponentSelector, "midi",
                 "a unit without MIDI answers " + Status(status));
}

void CheckState(const HostOptions& options, const UnitFacts& facts, Report& report)
{
  std::string error;
  // Opened but neither configured nor initialized: saving and restoring must work before a unit
  // can render.
  auto unit = HostedUnit::Open(options.mPluginPath, options.mRoute, error);
  if (!unit)
  {
    report.Check(false, "state-round-trip", error);
    return;
  }
  // Each parameter gets a value of its own, 0.312 for id 12, so values that change places in the
  // saved data would show.
  for (AudioUnitParameterID id : facts.params)
    unit->SetParameter(id, 0.3f + 0.001f * static_cast<float>(id));
  CFPropertyListRef first = SaveState(*unit);
  if (!first)
  {
    report.Check(false, "state-round-trip", "no ClassInfo");
    return;
  }
  // A second unit receives the state, so a match cannot come from values the first one still
  // holds.
  auto other = HostedUnit::Open(options.mPluginPath, options.mRoute, error);
  // If the second unit did not open, -1 stands in for the status and the check fails.
  const OSStatus restored =
      other ? other->Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, first) : -1;
  CFPropertyListRef second = other ? SaveState(*other) : nullptr;
  // The data must not be empty: two states without data would otherwise compare equal and pass.
  const bool same = second && DataIn(first) == DataIn(second) && !DataIn(first).empty();
  report.Check(restored == noErr && same, "state-round-trip",
               "restored into a new unit with status " + Status(restored) +
                   (same ? ", saves byte-identical" : ", saves differently"));
  CFRelease(first);
  if (second)
    CFRelease(second);

  CFArrayRef presets = nullptr;
  const OSStatus listed =
      unit->Get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, presets);
  const CFIndex count = presets ? CFArrayGetCount(presets) : 0;
  int refused = 0;
  for (CFIndex i = 0; i < count; i++)
  {
    // The entry belongs to the array, so the array is released only after the loop.
    const auto* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
    AUPreset select = {preset->presetNumber, preset->presetName};
    if (unit->Set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, select) != noErr)
      refused++;
    // Reads the choice back, to catch a unit that accepts a preset but stays on another. The name
    // in the answer is released here.
    AUPreset current = {};
    if (unit->Get(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, current) == noErr)
    {
      refused += current.presetNumber != preset->presetNumber;
      if (current.presetName)
        CFRelease(current.presetName);
    }
  }
  if (presets)
    CFRelease(presets);
  // A list without presets passes, provided the unit answered the request.
  report.Check(listed == noErr && refused == 0, "presets",
               std::to_string(count) + " factory presets, " + std::to_string(refused) +
                   " not selectable");
}

// Each damaged state must be refused with -10851 and leave the unit's state as it was.
void CheckDamagedStates(const HostOptions& options, Report& report)
{
  std::string error;
  auto unit = HostedUnit::Open(options.mPluginPath, options.mRoute, error);
  if (!unit)
  {
    report.Check(false, "damaged-states", error);
    return;
  }
  // Kept until the last damaged copy has been made, since each copy is built from it.
  CFPropertyListRef good = SaveState(*unit);
  if (!good)
  {
    report.Check(false, "damaged-states", "no ClassInfo");
    return;
  }
  const std::vector<uint8_t> goodData = DataIn(good);
  // Taken once, before anything is tried. A change made by one damaged state therefore also shows
  // in the checks after it.
  const std::string before = Fingerprint(*unit);

  // A label for the report and an edit that spoils one thing in a good copy.
  struct Damage
  {
    std::string what;
    std::function<void(CFMutableDictionaryRef)> apply;
  };
  std::vector<Damage> damages;
  // Two damages for each of six keys and three more below make 15.
  for (const char* key : {"version", "type", "subtype", "manufacturer", "name", "data"})
  {
    // The key is captured by value: it points at a string literal, which outlives the loop.
    damages.push_back({std::string("no ") + key, [key](CFMutableDictionaryRef d)
                       {
                         CFStringRef k =
                             CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
                         CFDictionaryRemoveValue(d, k);
                         CFRelease(k);
                       }});
    damages.push_back(
        {std::string("a wrongly typed ") + key, [key](CFMutableDictionaryRef d)
         {
           CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
           // The name is the one string among the keys, so it gets the number 7; the others expect
           // a number or data and get a string.
           const bool isString = !std::strcmp(key, "name");
           SInt32 n = 7;
           CFTypeRef v =
               isString ? static_cast<CFTypeRef>(CFNumberCreate(nullptr, kCFNumberSInt32Type, &n))
                        : static_cast<CFTypeRef>(CFSTR("seven"));
           CFDictionarySetValue(d, k, v);
           // Only the number was created here; the string is a constant that is not released. The
           // dictionary retains what it stores.
           if (isString)
             CFRelease(v);
           CFRelease(k);
         }});
  }
  auto setData = [](CFMutableDictionaryRef d, const std::vector<uint8_t>& bytes)
  {
    CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
    CFDictionarySetValue(d, CFSTR("data"), data);
    CFRelease(data);
  };
  damages.push_back(
      {"short data", [&](CFMutableDictionaryRef d)
       {
         // Drops 5 bytes, so 100 become 95. The minimum keeps the end from moving before the
         // beginning when there are fewer.
         setData(d, std::vector<uint8_t>(goodData.begin(),
                                         goodData.end() - std::min<size_t>(goodData.size(), 5)));
       }});
  damages.push_back({"data holding NaN", [&](CFMutableDictionaryRef d)
                     {
                       std::vector<uint8_t> bytes = goodData;
                       // Overwrites the first 8 bytes and leaves the length right, so a unit has
                       // to look at the values and not just at the size.
                       const double nan = std::numeric_limits<double>::quiet_NaN();
                       if (bytes.size() >= 8)
                         std::memcpy(bytes.data(), &nan, 8);
                       setData(d, bytes);
                     }});
  damages.push_back({"another plug-in's identity", [](CFMutableDictionaryRef d)
                     {
                       // The subtype keeps its number type and the rest stays valid, so the
                       // identity is the one thing to object to.
                       SInt32 other = static_cast<SInt32>(FourCC("Xxxx"));
                       CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &other);
                       CFDictionarySetValue(d, CFSTR("subtype"), n);
                       CFRelease(n);
                     }});

  std::string problems;
  for (const Damage& damage : damages)
  {
    // A fresh copy for each damage, so that they do not add up and each refusal has a single
    // cause.
    CFMutableDictionaryRef copy = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (const char* key : {"version", "type", "subtype", "manufacturer", "name", "data"})
    {
      CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
      if (const void* v = CFDictionaryGetValue(good, k))
        CFDictionarySetValue(copy, k, v);
      CFRelease(k);
    }
    damage.apply(copy);
    const CFPropertyListRef state = copy;
    const OSStatus status =
        unit->Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
    CFRelease(copy);
    // Both conditions count: the right error is not enough if part of the state was taken over
    // before the refusal.
    const bool unchanged = Fingerprint(*unit) == before;
    if (status != kAudioUnitErr_InvalidPropertyValue || !unchanged)
      problems += " " + damage.what + " (status " + Status(status) +
                  (unchanged ? "" : ", state changed") + ");";
  }
  CFRelease(good);

  // Null pointers, short sizes, unusable values, unknown IDs, scopes and elements.
  Float64 rate = 0;
  // 32000 Hz is an ordinary rate, so when it is passed with a size of 4 bytes the size is what is
  // wrong with it.
  const Float64 otherRate = 32000.0, noRate = std::numeric_limits<double>::quiet_NaN();
  // Half of a Float64, for the call that offers too small a buffer.
  UInt32 shortSize = 4;
  const UInt32 noFrames = 0;
  AudioStreamBasicDescription integer = {}, interleaved = {}, narrow = {};
  // All three start from the unit's own output format and change its flags or its sample size, so
  // the rest of the record stays plausible.
  unit->Get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, integer);
  interleaved = narrow = integer;
  integer.mFormatFlags =
      kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
  interleaved.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
  narrow.mBitsPerChannel = 16;
  const AUPreset noSuchPreset = {9999, nullptr};
  const CFPropertyListRef noState = nullptr;
  // One call's result beside the answer it should give; the call itself is made where the table is
  // filled.
  struct Bad
  {
    const char* what;
    OSStatus got;
    OSStatus wanted;
  };
  AudioUnitParameterInfo info = {};
  CFArrayRef strings = nullptr;
  // The calls run here, in the order written, while the array is being initialized; the loop below
  // only compares. A bare 0, 0 after a property is the global scope and element 0.
  const Bad bad[] = {
      {"GetProperty without data",
       unit->GetProperty(kAudioUnitProperty_SampleRate, 0, 0, nullptr, &shortSize), paramErr},
      {"GetProperty without a size",
       unit->GetProperty(kAudioUnitProperty_SampleRate, 0, 0, &rate, nullptr), paramErr},
      {"SetProperty without data",
       unit->SetProperty(kAudioUnitProperty_SampleRate, 0, 0, nullptr, 8), paramErr},
      {"a short buffer for the sample rate",
       unit->GetProperty(kAudioUnitProperty_SampleRate, 0, 0, &rate, &shortSize),
       kAudioUnitErr_InvalidPropertyValue},
      {"a sample rate in 4 bytes",
       unit->SetProperty(kAudioUnitProperty_SampleRate, 0, 0, &otherRate, 4),
       kAudioUnitErr_InvalidPropertyValue},
      {"a sample rate of NaN",
       unit->Set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, noRate),
       kAudioUnitErr_InvalidPropertyValue},
      {"0 maximum frames",
       unit->Set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, noFrames),
       kAudioUnitErr_InvalidPropertyValue},
      {"integer samples",
       unit->Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, integer),
       kAudioUnitErr_InvalidProperty},
      {"interleaved samples",
       unit->Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, interleaved),
       kAudioUnitErr_InvalidProperty},
      {"16-bit samples",
       unit->Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, narrow),
       kAudioUnitErr_InvalidProperty},
      {"preset 9999",
       unit->Set(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, noSuchPreset),
       kAudioUnitErr_InvalidPropertyValue},
      {"a null ClassInfo",
       unit->Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, noState),
       kAudioUnitErr_InvalidPropertyValue},
      {"property 9999", unit->Get(9999, kAudioUnitScope_Global, 0, rate),
       kAudioUnitErr_InvalidProperty},
      {"the latency in the input scope",
       unit->Get(kAudioUnitProperty_Latency, kAudioUnitScope_Input, 0, rate),
       kAudioUnitErr_InvalidProperty},
      {"parameter info in the output scope",
       unit->Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Output, 0, info),
       kAudioUnitErr_InvalidProperty},
      {"parameter info of parameter 99999",
       unit->Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 99999, info),
       kAudioUnitErr_InvalidElement},
      {"value strings of parameter 99999",
       unit->Get(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, 99999, strings),
       kAudioUnitErr_InvalidElement},
      {"a stream format of output bus 7",
       unit->Get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 7, info),
       kAudioUnitErr_InvalidProperty},
  };
  for (const Bad& b : bad)
    if (b.got != b.wanted)
      problems += std::string(" ") + b.what + " gave " + Status(b.got) + ";";
  // One fingerprint after all the calls shows whether any of them left a trace, though not which.
  if (Fingerprint(*unit) != before)
    problems += " a refused call changed the unit;";
  report.Check(problems.empty(), "bad-input",
               problems.empty()
                   ? std::to_string(damages.size()) + " damaged states and " +
                         std::to_string(std::size(bad)) + " bad calls refused, nothing changed"
                   : problems);
}

// Opens and closes the plug-in repeatedly and compares the number of live CoreFoundation objects.
// The counts must match exactly, so a single leaked string fails.
void CheckOpenClose(const HostOptions& options, Report& report)
{
  // Taken while RunValidate's resident unit is open, so what the units share is in both counts and
  // does not look like a leak.
  const CFIndex baseline = CFCompatLiveObjectCount();
  std::string error;
  int failures = 0;
  for (int i = 0; i < 100; i++)
  {
    // The unit goes out of scope at the end of each pass, so none of these is open when the second
    // count is taken.
    auto unit = HostedUnit::Open(options.mPluginPath, options.mRoute, error);
    failures += !unit;
  }
  const CFIndex after = CFCompatLiveObjectCount();
  report.Check(failures == 0 && after == baseline, "open-close",
               "100 times, " + std::to_string(failures) + " failed, live objects " +
                   std::to_string(baseline) + " -> " + std::to_string(after));
}
}  // namespace

// Runs the phases in order and returns 0 only if no check failed. The facts learned first shape
// the later phases, most of which open units of their own so that one does not inherit another's
// settings.
int RunValidate(const HostOptions& options)
{
  Report report;
  // One unit stays open for the whole run, so what units of a process share stays built.
  std::unique_ptr<HostedUnit> resident;
  // If the plug-in cannot be opened, the other phases are skipped and the run ends with "0 passed,
  // 1 failed".
  if (CheckOpenTimes(options, report, resident))
  {
    std::string error;
    UnitFacts facts;
    {
      // The inner scope closes this unit before the next phases begin; the facts outlive it.
      auto unit = HostedUnit::Open(options.mPluginPath, options.mRoute, error);
      LearnFacts(*unit, facts, report);
      CheckPropertySweep(*unit, report);
      CheckParameterInfo(*unit, facts, report);
    }
    CheckFormats(options, facts, report);
    CheckRenderSizes(options, facts, report);
    CheckParameters(options, facts, report);
    CheckMidi(options, facts, report);
    CheckState(options, facts, report);
    CheckDamagedStates(options, report);
    // Comes last, once the other phases have closed their units and just the resident one remains.
    CheckOpenClose(options, report);
  }
  std::printf("%d passed, %d failed\n", report.passed, report.failed);
  return report.failed == 0 ? 0 : 1;
}

}  // namespace host
