// The instrument as a host meets it: the built module, loaded with dlopen and reached only through
// its exported entry points, on both routes.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "CFBundle.h"
#include "CFRunLoop.h"
#include "CFURL.h"
#include "HostBuffers.h"
#include "HostedUnit.h"
#include "IPlugAU.h"
#include "ParamIndex.h"

namespace
{
using host::EntryRoute;
using host::HostedUnit;

constexpr double kRate = 48000.0;
// Doubles as the configured maximum and as the size of each block RenderBlocks asks for.
constexpr UInt32 kBlock = 512;

std::string InstrumentPath()
{
  return std::string(QUILLOTRON_BUILD_DIR) + "/Quillotron.component/Contents/MacOS/Quillotron";
}

// Returns null after recording the failure, so callers check the pointer before use.
std::unique_ptr<HostedUnit> OpenInstrument(EntryRoute route)
{
  std::string error;
  auto unit = HostedUnit::Open(InstrumentPath(), route, error);
  EXPECT_TRUE(unit) << error;
  return unit;
}

// Renders `blocks` blocks of stereo output from sample time `start`; left channel appended to out.
void RenderBlocks(HostedUnit& unit, int blocks, std::vector<float>& out, double& sampleTime)
{
  // One buffer pair is reused for all blocks, so the samples are copied out after each render. The
  // caller's sampleTime is advanced, which lets successive calls continue one timeline.
  HostBuffers block(2, kBlock);
  for (int b = 0; b < blocks; b++)
  {
    const AudioTimeStamp ts = SampleTimeStamp(sampleTime);
    AudioUnitRenderActionFlags flags = 0;
    // A failed assertion leaves only this function, not the test that called it. The caller then
    // goes on with fewer samples in out.
    ASSERT_EQ(unit.Render(&flags, &ts, 0, kBlock, block.list()), noErr);
    out.insert(out.end(), block.data[0].begin(), block.data[0].end());
    sampleTime += kBlock;
  }
}

// The fundamental of a steady tone: the first autocorrelation peak close to the highest one.
double EstimatePitch(const std::vector<float>& x, double rate)
{
  // The search covers 2000 Hz down to 40 Hz. At 48000 that is lags 24 to 1200.
  const int minLag = static_cast<int>(rate / 2000.0), maxLag = static_cast<int>(rate / 40.0);
  // Each lag sums the same number of products, so the sums can be compared. The largest index read
  // is (n - 1) + (maxLag + 1), which is the last sample. The input must therefore be longer than
  // maxLag + 1 samples.
  const int n = static_cast<int>(x.size()) - maxLag - 1;
  // Two entries beyond maxLag - 1, because the peak test and the interpolation look at both
  // neighbours of a lag.
  std::vector<double> r(maxLag + 2, 0.0);
  for (int lag = minLag - 1; lag <= maxLag + 1; lag++)
    for (int i = 0; i < n; i++)
      r[lag] += static_cast<double>(x[i]) * x[i + lag];
  const double best = *std::max_element(r.begin() + minLag, r.begin() + maxLag);
  // Multiples of the period correlate almost as well as the period itself, so taking the highest
  // peak could give a pitch an octave or more too low. For 440 Hz at 48000 the period is about 109
  // samples, and lag 218 would read as 220 Hz. The first peak within 90 percent of the best avoids
  // that.
  for (int lag = minLag; lag < maxLag; lag++)
    if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
    {
      // Parabolic interpolation around the peak.
      const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
      // The true period rarely falls on a whole lag. With a = 0.8, b = 1 and c = 0.9 the shift is
      // 0.5 * -0.1 / -0.3, about 0.17, towards the higher neighbour.
      const double shift = 0.5 * (a - c) / (a - 2 * b + c);
      return rate / (lag + shift);
    }
  // No lag qualified. Zero is far outside the tolerance the callers allow.
  return 0.0;
}

// The parameter is the entry route, so each TEST_P of this fixture runs on both.
class InstrumentModule : public ::testing::TestWithParam<EntryRoute>
{
};

TEST_P(InstrumentModule, NoteSoundsAtItsPitchAtTheHostsRate)
{
  // Two rates expose an engine that ignores the setting: one that kept running at 44100 would
  // measure about 958 Hz when played at 96000.
  for (double rate : {44100.0, 96000.0})
  {
    auto unit = OpenInstrument(GetParam());
    ASSERT_TRUE(unit);
    ASSERT_EQ(unit->Configure(rate, kBlock, 2), noErr);
    ASSERT_EQ(unit->Initialize(), noErr);
    // Note 69 is the A at 440 Hz.
    ASSERT_EQ(unit->MIDIEvent(0x90, 69, 100, 0), noErr);
    std::vector<float> out;
    double t = 0;
    // Whole blocks only: 187 blocks, or 95744 frames, at 96000.
    RenderBlocks(*unit, static_cast<int>(rate / kBlock), out, t);  // one second
    // The first half is dropped so that the attack does not disturb the estimate.
    const std::vector<float> steady(out.begin() + out.size() / 2, out.end());
    // The tolerance of 0.3 percent is 1.32 Hz, about 5 cents.
    EXPECT_NEAR(EstimatePitch(steady, rate), 440.0, 440.0 * 0.003) << "at " << rate << " Hz";
  }
}

// A host may give the rate only in the stream format, before or after initializing, or not at
// all: the engine must play at the rate the unit reports.
TEST_P(InstrumentModule, TheEnginePlaysAtTheStreamFormatsRate)
{
  struct Case
  {
    double rate;  // 0: the format is not set
    bool afterInitialize;
  };
  // The cases are no format at all, a format before initializing and a format on a unit already
  // initialized.
  for (const Case c : {Case{0.0, false}, Case{96000.0, false}, Case{44100.0, true}})
  {
    auto unit = OpenInstrument(GetParam());
    ASSERT_TRUE(unit);
    // Starts from the format the unit reports and changes only the rate, so the channel layout
    // stays as it was. A failed assertion in here leaves just the lambda.
    auto setFormat = [&]
    {
      AudioStreamBasicDescription format = {};
      UInt32 size = sizeof(format);
      ASSERT_EQ(unit->GetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                                  &format, &size),
                noErr);
      format.mSampleRate = c.rate;
      ASSERT_EQ(unit->Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, format),
                noErr);
    };
    if (c.rate > 0 && !c.afterInitialize)
      setFormat();
    ASSERT_EQ(unit->Initialize(), noErr);
    if (c.rate > 0 && c.afterInitialize)
      setFormat();
    Float64 unitRate = 0;
    ASSERT_EQ(unit->Get(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, unitRate), noErr);
    // Without a format the unit must report 48000 as its own default.
    EXPECT_EQ(unitRate, c.rate > 0 ? c.rate : 48000.0);
    ASSERT_EQ(unit->MIDIEvent(0x90, 69, 100, 0), noErr);
    std::vector<float> out;
    double t = 0;
    // The reported rate is used for both the length and the pitch estimate, so the note measures
    // 440 Hz only if the engine runs at that rate. Configure is not called in this test, so blocks
    // of 512 frames have to fit the unit's default maximum.
    RenderBlocks(*unit, static_cast<int>(unitRate / kBlock), out, t);
    const std::vector<float> steady(out.begin() + out.size() / 2, out.end());
    EXPECT_NEAR(EstimatePitch(steady, unitRate), 440.0, 440.0 * 0.003)
        << "format rate " << c.rate << (c.afterInitialize ? " after" : " before")
        << " initializing";
  }
}

struct EchoLog
{
  // The starting values of sampleTime and output differ from those the test expects, so a field
  // the callback never wrote cannot pass for a right answer.
  int calls = 0;
  double sampleTime = -1;
  UInt32 output = 99;
  // Parallel to times: entry i of each describes the same packet.
  std::vector<std::vector<Byte>> packets;
  std::vector<MIDITimeStamp> times;
};

// Copies what it needs out of the list during the call, so the log holds no pointers into it.
OSStatus RecordMidiOut(void* user, const AudioTimeStamp* ts, UInt32 output,
                       const MIDIPacketList* list)
{
  auto* log = static_cast<EchoLog*>(user);
  log->calls++;
  log->output = output;
  log->sampleTime = ts->mSampleTime;
  const MIDIPacket* packet = &list->packet[0];
  // Packets vary in length, so the next one is found with MIDIPacketNext and not by indexing the
  // array.
  for (UInt32 i = 0; i < list->numPackets; i++, packet = MIDIPacketNext(packet))
  {
    log->packets.emplace_back(packet->data, packet->data + packet->length);
    const MIDITimeStamp when = packet->timeStamp;  // packed: copy before binding a reference
    log->times.push_back(when);
  }
  return noErr;
}

TEST_P(InstrumentModule, MidiEchoIsStampedWithTheBlockItBelongsTo)
{
  auto unit = OpenInstrument(GetParam());
  ASSERT_TRUE(unit);
  EchoLog log;
  const AUMIDIOutputCallbackStruct callback = {&RecordMidiOut, &log};
  ASSERT_EQ(unit->Set(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, callback),
            noErr);
  ASSERT_EQ(unit->Configure(kRate, kBlock, 2), noErr);
  ASSERT_EQ(unit->Initialize(), noErr);
  std::vector<float> out;
  double t = 0;
  RenderBlocks(*unit, 2, out, t);
  // Blocks without MIDI must not call the output callback, not even with an empty list.
  EXPECT_EQ(log.calls, 0);

  // The last argument is the offset in frames within the next block.
  ASSERT_EQ(unit->MIDIEvent(0x90, 60, 100, 17), noErr);
  RenderBlocks(*unit, 2, out, t);
  // Two blocks were rendered but only the first had an event, hence a single call.
  ASSERT_EQ(log.calls, 1);
  // Blocks 0 and 1 have already gone by, so the note belongs to the block starting at 2 * 512 =
  // 1024.
  EXPECT_EQ(log.sampleTime, 2.0 * kBlock);
  EXPECT_EQ(log.output, 0u);
  ASSERT_EQ(log.packets.size(), 1u);
  EXPECT_EQ(log.packets[0], (std::vector<Byte>{0x90, 60, 100}));
  // The packet's time is the offset within the block, to be added to the sample time of the
  // callback: 1024 + 17 = 1041.
  EXPECT_EQ(log.times[0], 17u);

  // MIDI from the editor reaches the plug-in inside the render, and its echo leaves at once.
  iplug::IPlugAU* plug = nullptr;
  // The value handed back is a plain pointer to the plug-in object, which is usable only while the
  // unit is open.
  ASSERT_EQ(unit->Get(static_cast<AudioUnitPropertyID>(-101), kAudioUnitScope_Global, 0, plug),
            noErr);
  // The fields are the offset, the status and two data bytes: a note-off for 60, 5 frames into the
  // block.
  plug->SendMidiFromEditor({5, 0x80, 60, 0});
  RenderBlocks(*unit, 1, out, t);
  ASSERT_EQ(log.calls, 2);
  // Four blocks came before, so this one starts at 2048.
  EXPECT_EQ(log.sampleTime, 4.0 * kBlock);
  EXPECT_EQ(log.packets.back(), (std::vector<Byte>{0x80, 60, 0}));
  EXPECT_EQ(log.times.back(), 5u);
}

struct EventLog
{
  // Kept in order of arrival, since the test compares the sequence as well as the contents.
  std::vector<std::pair<AudioUnitEventType, AudioUnitParameterID>> events;
};

// Logs the type and parameter only. The value is checked later by reading the parameter back.
void RecordEvent(void* user, void*, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue)
{
  static_cast<EventLog*>(user)->events.emplace_back(event->mEventType,
                                                    event->mArgument.mParameter.mParameterID);
}

TEST_P(InstrumentModule, EditorGesturesAndValuesReachTheEventListener)
{
  auto unit = OpenInstrument(GetParam());
  ASSERT_TRUE(unit);
  EventLog log;
  AUEventListenerRef listener = nullptr;
  ASSERT_EQ(AUEventListenerCreate(&RecordEvent, &log, nullptr, nullptr, 0, 0, &listener), noErr);
  for (AudioUnitEventType type :
       {kAudioUnitEvent_BeginParameterChangeGesture, kAudioUnitEvent_ParameterValueChange,
        kAudioUnitEvent_EndParameterChangeGesture})
  {
    // Each kind of event is registered separately, and for this one parameter of this one unit.
    AudioUnitEvent event = {};
    event.mEventType = type;
    event.mArgument.mParameter = {unit->Unit(), kParamReverbAmount, kAudioUnitScope_Global, 0};
    ASSERT_EQ(AUEventListenerAddEventType(listener, nullptr, &event), noErr);
  }

  // What a view does: find the plug-in object behind the unit and edit through its delegate.
  iplug::IPlugAU* plug = nullptr;
  ASSERT_EQ(unit->Get(static_cast<AudioUnitPropertyID>(-101), kAudioUnitScope_Global, 0, plug),
            noErr);
  ASSERT_TRUE(plug);
  // The edit is enclosed by a gesture, and the listener must see the three steps in the same
  // order.
  plug->BeginParamGestureFromEditor(kParamReverbAmount);
  plug->SetParamFromEditor(kParamReverbAmount, 0.25);
  plug->EndParamGestureFromEditor(kParamReverbAmount);
  // No run loop is spinning in the test, so due timers are fired by hand before the log is
  // compared.
  CFCompatRunLoopRunDueTimers(CFRunLoopGetMain());

  const std::vector<std::pair<AudioUnitEventType, AudioUnitParameterID>> expected = {
      {kAudioUnitEvent_BeginParameterChangeGesture, kParamReverbAmount},
      {kAudioUnitEvent_ParameterValueChange, kParamReverbAmount},
      {kAudioUnitEvent_EndParameterChangeGesture, kParamReverbAmount}};
  // Comparing whole vectors also catches repeated and additional events.
  EXPECT_EQ(log.events, expected);
  AudioUnitParameterValue value = 0;
  // Read through the host's side, to show that the editor's value reached the parameter itself.
  ASSERT_EQ(unit->GetParameter(kParamReverbAmount, &value), noErr);
  EXPECT_FLOAT_EQ(value, 0.25f);
  // Disposed of while log still exists, because the listener holds its address.
  AUListenerDispose(listener);
}

TEST_P(InstrumentModule, CloseReturnsTheLiveObjectCountToItsBaseline)
{
  const CFIndex baseline = CFCompatLiveObjectCount();
  // The loop may already hold timers, so later counts are compared with this one and not with
  // zero.
  const CFIndex timers = CFCompatRunLoopTimerCount(CFRunLoopGetMain());
  {
    auto unit = OpenInstrument(GetParam());
    ASSERT_TRUE(unit);
    ASSERT_EQ(unit->Configure(kRate, kBlock, 2), noErr);
    ASSERT_EQ(unit->Initialize(), noErr);
    // Objects the host receives and releases, and objects the unit keeps until it closes.
    CFPropertyListRef state = nullptr;
    // The caller owns the returned state. It is passed back to the unit first and released only
    // after that.
    ASSERT_EQ(unit->Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), noErr);
    ASSERT_EQ(unit->Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), noErr);
    CFRelease(state);
    for (UInt32 id = 0; id < kNumInstrumentParams; id++)
    {
      AudioUnitParameterInfo info;
      ASSERT_EQ(unit->Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info),
                noErr);
      CFRelease(info.cfNameString);
      // A parameter may have no unit name, and CFRelease must not be given null.
      if (info.unitName)
        CFRelease(info.unitName);
      UInt32 size = 0;
      Boolean writable = false;
      // Only the size is requested, so there is nothing for the test to release, and the result
      // does not matter here.
      unit->GetPropertyInfo(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id,
                            &size, &writable);
    }
    CFArrayRef presets = nullptr;
    ASSERT_EQ(unit->Get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, presets),
              noErr);
    CFRelease(presets);
    std::vector<float> out;
    double t = 0;
    RenderBlocks(*unit, 4, out, t);
    EXPECT_EQ(CFCompatRunLoopTimerCount(CFRunLoopGetMain()), timers + 1);  // the unit's idle timer
    // Fires the idle timer once, so that objects created by its work are part of the count too.
    CFCompatRunLoopRunDueTimers(CFRunLoopGetMain());
  }
  // The inner scope has ended and closed the unit, so whatever is still alive beyond the baseline
  // was leaked.
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline);
  EXPECT_EQ(CFCompatRunLoopTimerCount(CFRunLoopGetMain()),
            timers);  // stopped and gone with the unit
}

TEST_P(InstrumentModule, CocoaUINamesTheBundleAndTheViewClass)
{
  auto unit = OpenInstrument(GetParam());
  ASSERT_TRUE(unit);
  // Zeroed first, so a field the unit leaves unset reads as null and is caught by the assertions.
  AudioUnitCocoaViewInfo info = {};
  ASSERT_EQ(unit->Get(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, info), noErr);
  ASSERT_TRUE(info.mCocoaAUViewBundleLocation);
  ASSERT_TRUE(info.mCocoaAUViewClass[0]);
  UInt8 path[4096] = {};
  ASSERT_TRUE(
      CFURLGetFileSystemRepresentation(info.mCocoaAUViewBundleLocation, true, path, sizeof(path)));
  // Only the bundle's name is looked for, since the folder before it depends on the build
  // directory.
  EXPECT_NE(std::string(reinterpret_cast<char*>(path)).find("Quillotron.component"),
            std::string::npos)
      << path;
  char name[64] = "";
  CFStringGetCString(info.mCocoaAUViewClass[0], name, sizeof(name), kCFStringEncodingUTF8);
  EXPECT_STREQ(name, "Quillotron_View");
  // Both objects were handed over to the caller, which must release them.
  CFRelease(info.mCocoaAUViewBundleLocation);
  CFRelease(info.mCocoaAUViewClass[0]);
}

// The selector tables of both entry points, read straight from the module's exports.
TEST(InstrumentEntryPoints, AnswerTheirSelectorTables)
{
  void* module = dlopen(InstrumentPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(module) << dlerror();
  auto factory =
      reinterpret_cast<AudioComponentFactoryFunction>(dlsym(module, "Quillotron_Factory"));
  auto entry = reinterpret_cast<ComponentRoutineUPP>(dlsym(module, "Quillotron_Entry"));
  ASSERT_TRUE(factory && entry);

  // A null description is accepted, and the record's table can be queried without opening it.
  AudioComponentPlugInInterface* record = factory(nullptr);
  ASSERT_TRUE(record);
  for (SInt16 selector : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 14, 15, 16, 17, 18, 257, 258})
    EXPECT_TRUE(record->Lookup(selector)) << selector;
  // Selectors missing from the table must give null, including a negative one.
  for (SInt16 selector : {8, 12, 13, 19, 259, 261, -1})
    EXPECT_FALSE(record->Lookup(selector)) << selector;
  record->Close(record);  // never opened: only the record goes

  auto unit = OpenInstrument(EntryRoute::kComponent);
  ASSERT_TRUE(unit);
  ComponentInstance instance = unit->Unit();
  // Builds the parameter block by hand, so selectors can be sent straight to the exported entry.
  // The instance goes first and the arguments follow in order. Pointers travel as long, which must
  // be as wide as a pointer.
  auto call = [&](SInt16 selector, std::vector<long> args)
  {
    ComponentParameters block = {};
    block.what = selector;
    // Counts 8 bytes per argument and leaves out the instance: the five arguments of the
    // start-note call give 40.
    block.paramSize = static_cast<UInt8>(8 * args.size());
    block.params[0] = reinterpret_cast<long>(instance);
    for (size_t i = 0; i < args.size(); i++)
      block.params[1 + i] = args[i];
    return entry(&block, GetComponentInstanceStorage(instance));
  };
  for (SInt16 selector : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 14, 15, 16, 17, 18, 257, 258})
    EXPECT_EQ(CallComponentCanDo(instance, selector), 1) << selector;
  // Selector 259 is denied here, yet a direct call to it succeeds further down. Both answers are
  // expected.
  for (SInt16 selector : {0, 8, 12, 13, 19, 259, -1})
    EXPECT_EQ(CallComponentCanDo(instance, selector), 0) << selector;
  EXPECT_EQ(CallComponentVersion(instance), 0x00010000);

  NoteInstanceID note = 0;
  // The pitch is 64.7 and the returned note is 64, so the fraction is cut off. Rounding would give
  // 65.
  MusicDeviceNoteParams params = {2, 64.7f, 100.0f, {}};
  EXPECT_EQ(call(kMusicDeviceStartNoteSelect,
                 {0, 0, reinterpret_cast<long>(&note), 0, reinterpret_cast<long>(&params)}),
            noErr);
  EXPECT_EQ(note, 64u);
  for (SInt16 selector : {259, 260, 262})
    EXPECT_EQ(call(selector, {0, 0, 0}), noErr) << selector;
  // Unknown selectors must return an error and not be silently accepted.
  EXPECT_EQ(call(263, {}), static_cast<OSStatus>(badComponentSelector));
  EXPECT_EQ(call(8, {}), static_cast<OSStatus>(badComponentSelector));
}

// The symbols a module offers the process that loads it, as the dynamic linker sees them.
std::set<std::string> ExportedSymbols(const std::string& module)
{
  std::set<std::string> names;
  // Lists just the symbols the module defines in its dynamic table, leaving out those it imports.
  // The quotes keep a path with spaces in one piece.
  FILE* nm =
      popen(("nm -D --defined-only --format=posix '" + module + "' 2>/dev/null").c_str(), "r");
  // An empty set never equals the expected pair, so a failure to run the tool fails the test.
  if (!nm)
    return names;
  char line[1024];
  while (std::fgets(line, sizeof(line), nm))
  {
    std::string text(line);
    // In this format the name comes first on the line, followed by a space.
    names.insert(text.substr(0, text.find(' ')));
  }
  pclose(nm);
  return names;
}

// A missing key and a value that is not a string both give an empty result. The value is borrowed
// from the bundle, so only the key created here is released.
std::string InfoString(CFBundleRef bundle, const char* key)
{
  CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, name);
  CFRelease(name);
  char text[256] = "";
  if (value && CFGetTypeID(value) == CFStringGetTypeID())
    CFStringGetCString(static_cast<CFStringRef>(value), text, sizeof(text), kCFStringEncodingUTF8);
  return text;
}

// Both modules the build makes: a bundle folder whose Info.plist names the module, which offers
// the host its two entry points and nothing else.
TEST(PluginBundles, HoldTheirModuleAndExportOnlyTheEntryPoints)
{
  namespace fs = std::filesystem;
  for (const std::string name : {"Quillotron", "TestEffect"})
  {
    const fs::path bundle = fs::path(QUILLOTRON_BUILD_DIR) / (name + ".component");
    const fs::path module = bundle / "Contents" / "MacOS" / name;
    EXPECT_TRUE(fs::is_regular_file(module)) << module;
    EXPECT_TRUE(fs::is_directory(bundle / "Contents" / "Resources")) << bundle;
    EXPECT_TRUE(fs::is_regular_file(bundle / "Contents" / "Info.plist")) << bundle;

    const std::string folder = bundle.string();
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(folder.data()), static_cast<CFIndex>(folder.size()),
        true);
    CFBundleRef info = CFBundleCreate(nullptr, url);
    CFRelease(url);
    ASSERT_TRUE(info) << folder;
    EXPECT_EQ(InfoString(info, "CFBundleIdentifier"), "com.fernwicket.audiounit." + name);
    EXPECT_EQ(InfoString(info, "CFBundleExecutable"), name);
    EXPECT_FALSE(InfoString(info, "CFBundleVersion").empty()) << name;

    // Equality works both ways: a missing entry point fails, and so does any additional export.
    EXPECT_EQ(ExportedSymbols(module.string()),
              (std::set<std::string>{name + "_Entry", name + "_Factory"}));
  }
}

std::vector<float> RenderScript(EntryRoute route)
{
  // Seeded before the unit is opened, so that anything drawing from std::rand gets the same
  // sequence on both routes.
  std::srand(1234);
  auto unit = OpenInstrument(route);
  std::vector<float> out;
  if (!unit)
    return out;
  EXPECT_EQ(unit->Configure(kRate, kBlock, 2), noErr);
  EXPECT_EQ(unit->SetParameter(kParamReverbDecayDiffusion, 0.8f), noErr);
  EXPECT_EQ(unit->Initialize(), noErr);
  double t = 0;
  // Offsets 3 and 200 both lie in the first block, so the comparison also covers the placing of
  // events within a block.
  unit->MIDIEvent(0x90, 60, 110, 3);
  unit->MIDIEvent(0x90, 67, 90, 200);
  RenderBlocks(*unit, 20, out, t);
  // The data bytes 0 and 96 make 96 * 128 = 12288, halfway between the centre at 8192 and the top.
  unit->MIDIEvent(0xE0, 0, 96, 10);  // bend up
  unit->MIDIEvent(0xB0, 1, 64, 10);  // mod wheel
  RenderBlocks(*unit, 20, out, t);
  unit->MIDIEvent(0x80, 60, 0, 0);
  unit->MIDIEvent(0x80, 67, 0, 0);
  // Twice as many blocks as the earlier steps, about 0.43 seconds, so the sound after the
  // note-offs is compared as well.
  RenderBlocks(*unit, 40, out, t);
  return out;
}

TEST(InstrumentRoutes, TheSameScriptRendersTheSameSamplesOnBothRoutes)
{
  const std::vector<float> factory = RenderScript(EntryRoute::kFactory);
  const std::vector<float> component = RenderScript(EntryRoute::kComponent);
  ASSERT_EQ(factory.size(), component.size());
  // RenderScript returns nothing if the open fails, and two empty renders would count as equal.
  ASSERT_FALSE(factory.empty());
  // Rules out silence, since two silent renders would also match.
  EXPECT_GT(*std::max_element(factory.begin(), factory.end()), 0.01f);
  // Compared bit for bit without tolerance. Using EXPECT_TRUE keeps a mismatch from printing the
  // samples.
  EXPECT_TRUE(factory == component);
}

INSTANTIATE_TEST_SUITE_P(BothRoutes, InstrumentModule,
                         ::testing::Values(EntryRoute::kFactory, EntryRoute::kComponent),
                         [](const auto& info)
                         { return info.param == EntryRoute::kFactory ? "Factory" : "Component"; });

}  // namespace
