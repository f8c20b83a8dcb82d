// quillotron-host editor --headless: the unit's editor in a headless window, driven by a script
// while the unit renders block by block on the virtual clock. Without --headless: in a real
// window, rendering on the wall clock until the window is closed. Either way each rendered block
// goes straight to --out, so memory stays the same however long the editor is open, and the
// recording is a whole file however the editor ends: a script that fails, SIGINT or SIGTERM (which
// end the editor as a close of its window does), a display that goes away.

#include "HostEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "AudioUnitUtilities.h"
#include "CFRunLoop.h"
#include "HeadlessDriver.h"
#include "HostCommands.h"
#include "HostEditorScript.h"
#include "HostEditorView.h"
#include "HostEditorWindow.h"
#include "HostInterrupt.h"
#include "HostMeasureRedraw.h"
#include "HostMidiFile.h"
#include "HostPng.h"
#include "HostedUnit.h"
#include "SameFile.h"
#include "WavFileWriter.h"

namespace host
{

namespace
{

constexpr int kChannels = 2;

struct StereoBufferList
{
  UInt32 mNumberBuffers = kChannels;
  AudioBuffer mBuffers[kChannels];
};

// The log kinds the command writes, of everything the driver records.
bool Logged(const std::string& kind)
{
  return kind == "frame" || kind == "menu" || kind == "cursor" || kind == "textfield";
}

std::string JsonNumber(double v)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

class EditorSession
{
public:
  // A window driver (not owned) shows the editor in a real window; else it is headless.
  EditorSession(const EditorOptions& options, compat::GtkDriver* windowDriver, double midiSeconds)
      : mOptions(options), mDriver(windowDriver ? compat::HeadlessDriver::EMode::kFallback
                                                : compat::HeadlessDriver::EMode::kScripted),
        mWindowDriver(windowDriver),
        mMidiFrames(static_cast<int64_t>(std::llround(midiSeconds * options.mSampleRate)))
  {
  }
  ~EditorSession() { Close(); }

  // Starts the recording, opens the unit and its editor; false after saying why.
  bool Open(const std::vector<MidiFileEvent>& midi);
  // Whether the open editor takes the script's sizes; false after saying why (with the line).
  bool CheckSizes(const std::vector<ScriptCommand>& commands);
  // Runs the commands; false after saying why (with the line), or when interrupted.
  bool Run(const std::vector<ScriptCommand>& commands);
  // Times redraws when --measure-redraw asks; false after saying why.
  bool Measure();
  // The files asked for at the end, after a run that went well or not (then the shot only if a
  // frame was presented); false after saying why.
  bool Finish(bool ranWell);
  // Puts the recording at its path, whole; false after saying why. Safe to repeat.
  bool FinishRecording();
  // Closes the editor, then the unit. Safe to repeat; the recording stays open.
  void Close();

private:
  bool Say(const std::string& message)
  {
    std::fprintf(stderr, "quillotron-host: %s\n", message.c_str());
    return false;
  }
  bool Execute(const ScriptCommand& c, std::string& error);
  bool Shot(const std::string& path, std::string& error);
  const compat::PixelBuffer* LastFrame();
  void RequestEnd();
  bool Params(const std::string& path, std::string& error);
  static void RenderTick(CFRunLoopTimerRef, void* self);
  void RenderBlock();
  static void HostEvent(void* self, void*, const AudioUnitEvent* event, UInt64,
                        AudioUnitParameterValue value);

  EditorOptions mOptions;
  compat::HeadlessDriver mDriver;  // on the wall clock, unused, when a window driver runs
  compat::GtkDriver* mWindowDriver = nullptr;
  std::unique_ptr<HostedUnit> mUnit;
  NSWindow* mWindow = nullptr;          // owned
  NSView* mView = nullptr;              // the editor's; in the window while open
  EditorWindowSizer* mSizer = nullptr;  // owned; the window follows the view's size
  AUEventListenerRef mListener = nullptr;
  CFRunLoopTimerRef mRenderTimer = nullptr;
  std::vector<MidiFileEvent> mMidi;
  size_t mNextEvent = 0;
  const int64_t mMidiFrames;  // the file's length
  int64_t mLoopStart = 0;     // where the file's current pass began (--loop)
  int64_t mRenderedFrames = 0;
  std::vector<float> mLeft, mRight, mInterleaved;  // one block; interleaved for --out
  files::WavFileWriter mRecording;                 // --out
  bool mRenderFailed = false;
  bool mEnding = false;  // interrupted: the editor closes at the next chance
  // What the host heard, each with the driver log's length at the time (to merge the two).
  struct HostEntry
  {
    size_t position;
    compat::HeadlessDriver::LogEntry entry;
  };
  std::vector<HostEntry> mHostLog;
  std::deque<int> mAnswerLines;  // lines of the answers queued and not yet taken
  NSPoint mPointer = {0, 0};     // where the script's last pointer event was
};

bool EditorSession::Open(const std::vector<MidiFileEvent>& midi)
{
  std::string error;
  if (!mOptions.mOutPath.empty() &&
      !mRecording.Open(mOptions.mOutPath, static_cast<int>(mOptions.mSampleRate), kChannels, error))
    return Say(error);
  mMidi = midi;
  compat::InstallCocoaDriver(mWindowDriver ? static_cast<compat::CocoaDriver*>(mWindowDriver)
                                           : &mDriver);
  mDriver.SetScreens({{NSMakeRect(0, 0, 1920, 1080), mOptions.mBackingScale}});

  mUnit = HostedUnit::Open(mOptions.mPluginPath, mOptions.mRoute, error);
  if (!mUnit)
    return Say(error);
  const UInt32 block = static_cast<UInt32>(mOptions.mBlockFrames);
  if (OSStatus status = mUnit->Configure(mOptions.mSampleRate, block, kChannels))
    return Say("the plug-in refused the format (status " + std::to_string(status) + ")");
  if (!mOptions.mStatePath.empty() && RestoreStateFile(*mUnit, mOptions.mStatePath) != 0)
    return false;
  if (OSStatus status = mUnit->Initialize())
    return Say("the plug-in failed to initialize (status " + std::to_string(status) + ")");

  AUEventListenerCreate(&HostEvent, this, CFRunLoopGetMain(), kCFRunLoopDefaultMode, 0, 0,
                        &mListener);
  for (AudioUnitEventType type :
       {kAudioUnitEvent_ParameterValueChange, kAudioUnitEvent_BeginParameterChangeGesture,
        kAudioUnitEvent_EndParameterChangeGesture})
  {
    AudioUnitEvent event = {};
    event.mEventType = type;
    event.mArgument.mParameter = {mUnit->Unit(), kAUParameterListener_AnyParameter,
                                  kAudioUnitScope_Global, 0};
    AUEventListenerAddEventType(mListener, nullptr, &event);
  }

  NSAutoreleasePool pool;
  mView = CreateEditorView(*mUnit, error);
  if (!mView)
    return Say(error);
  const NSRect frame = mView->frame();
  mWindow = (new NSWindow)
                ->initWithContentRect(NSMakeRect(0, 0, frame.size.width, frame.size.height),
                                      NSWindowStyleMaskTitled, NSBackingStoreBuffered, false);
  mWindow->contentView()->addSubview(mView);
  mSizer = EditorWindowSizer::Make(mView, mWindow);
  mWindow->makeKeyAndOrderFront(nullptr);

  mLeft.resize(block);
  mRight.resize(block);
  mInterleaved.resize(size_t{block} * kChannels);
  const double interval = block / mOptions.mSampleRate;
  CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
  mRenderTimer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + interval, interval, 0,
                                      0, &RenderTick, &context);
  CFRunLoopAddTimer(CFRunLoopGetMain(), mRenderTimer, kCFRunLoopCommonModes);
  return true;
}

void EditorSession::RenderTick(CFRunLoopTimerRef, void* self)
{
  static_cast<EditorSession*>(self)->RenderBlock();
}

// Ends the session at the next chance: the script stops, the window closes.
void EditorSession::RequestEnd()
{
  mEnding = true;
  if (mWindowDriver)  // an open menu or dialog is dismissed: a signal cannot wait for the user
    mWindowDriver->RequestClose(mWindow, compat::GtkDriver::EClose::kDismissModals);
  else
    mDriver.Stop();
}

// One block, with the MIDI events that fall in it at their offsets.
void EditorSession::RenderBlock()
{
  if (!mEnding && InterruptCatcher::Caught())
    RequestEnd();
  if (mRenderFailed || mEnding || !mUnit)
    return;
  const UInt32 frames = static_cast<UInt32>(mOptions.mBlockFrames);
  if (mOptions.mLoop && mMidiFrames > 0 && mNextEvent >= mMidi.size() &&
      mRenderedFrames >= mLoopStart + mMidiFrames)
  {
    mLoopStart += mMidiFrames;
    mNextEvent = 0;
  }
  for (; mNextEvent < mMidi.size(); ++mNextEvent)
  {
    const MidiFileEvent& e = mMidi[mNextEvent];
    const int64_t at =
        mLoopStart + static_cast<int64_t>(std::llround(e.mSeconds * mOptions.mSampleRate));
    if (at >= mRenderedFrames + frames || e.mBytes.empty())
    {
      if (e.mBytes.empty())
        continue;
      break;
    }
    const UInt32 offset = static_cast<UInt32>(std::max<int64_t>(0, at - mRenderedFrames));
    if (e.mBytes[0] == 0xF0)
      mUnit->SysEx(e.mBytes.data(), static_cast<UInt32>(e.mBytes.size()));
    else
      mUnit->MIDIEvent(e.mBytes[0], e.mBytes.size() > 1 ? e.mBytes[1] : 0,
                       e.mBytes.size() > 2 ? e.mBytes[2] : 0, offset);
  }
  StereoBufferList list;
  list.mBuffers[0] = {1, frames * static_cast<UInt32>(sizeof(float)), mLeft.data()};
  list.mBuffers[1] = {1, frames * static_cast<UInt32>(sizeof(float)), mRight.data()};
  AudioUnitRenderActionFlags flags = 0;
  AudioTimeStamp stamp = {};
  stamp.mFlags = kAudioTimeStampSampleTimeValid;
  stamp.mSampleTime = static_cast<Float64>(mRenderedFrames);
  if (OSStatus status =
          mUnit->Render(&flags, &stamp, 0, frames, reinterpret_cast<AudioBufferList*>(&list)))
  {
    Say("render failed at frame " + std::to_string(mRenderedFrames) + " (status " +
        std::to_string(status) + ")");
    mRenderFailed = true;
    return;
  }
  if (mRecording.IsOpen())
  {
    const auto* l = static_cast<const float*>(list.mBuffers[0].mData);
    const auto* r = static_cast<const float*>(list.mBuffers[1].mData);
    for (UInt32 i = 0; i < frames; ++i)
    {
      mInterleaved[i * kChannels] = l[i];
      mInterleaved[i * kChannels + 1] = r[i];
    }
    std::string error;
    if (!mRecording.Write(mInterleaved.data(), frames, error))
    {
      Say(error);
      mRenderFailed = true;
      return;
    }
  }
  mRenderedFrames += frames;
}

void EditorSession::HostEvent(void* self, void*, const AudioUnitEvent* event, UInt64,
                              AudioUnitParameterValue value)
{
  auto* session = static_cast<EditorSession*>(self);
  const char* kind = event->mEventType == kAudioUnitEvent_BeginParameterChangeGesture ? "begin"
                     : event->mEventType == kAudioUnitEvent_EndParameterChangeGesture ? "end"
                                                                                      : "value";
  std::string fields = std::string("\"event\":\"") + kind +
                       "\",\"param\":" + std::to_string(event->mArgument.mParameter.mParameterID);
  if (event->mEventType == kAudioUnitEvent_ParameterValueChange)
    fields += ",\"value\":" + JsonNumber(value);
  session->mHostLog.push_back(
      {session->mDriver.Log().size(), {session->mDriver.NowMs(), "host", fields}});
}

bool EditorSession::CheckSizes(const std::vector<ScriptCommand>& commands)
{
  std::string error;
  if (!mView || CheckScriptSizes(commands, EditorSizeLimitsFor(mView->frame().size), error))
    return true;
  return Say(mOptions.mScriptPath + ": " + error);
}

bool EditorSession::Run(const std::vector<ScriptCommand>& commands)
{
  for (const ScriptCommand& c : commands)
  {
    if (InterruptCatcher::Caught())
      return false;
    const size_t pendingBefore = mDriver.PendingAnswers();
    std::string error;
    bool done;
    {
      NSAutoreleasePool pool;  // as around each event of a real run loop
      done = Execute(c, error);
    }
    if (!done)
      return Say("line " + std::to_string(c.line) + ": " + error);
    if (mRenderFailed || mEnding)
      return false;
    // Answers are taken in the order they were queued; forget the lines of those taken.
    const size_t pending = mDriver.PendingAnswers();
    const size_t queued = pending > pendingBefore ? pending - pendingBefore : 0;
    for (size_t i = 0; i < queued; ++i)
      mAnswerLines.push_back(c.line);
    for (size_t taken = pendingBefore + queued - pending; taken > 0 && !mAnswerLines.empty();
         --taken)
      mAnswerLines.pop_front();
  }
  if (!mAnswerLines.empty())
    return Say("line " + std::to_string(mAnswerLines.front()) +
               ": no menu or text field took the answer queued here");
  return true;
}

bool EditorSession::Execute(const ScriptCommand& c, std::string& error)
{
  using EKind = ScriptCommand::EKind;
  using EButton = compat::HeadlessDriver::EButton;
  if (c.kind == EKind::kMove || c.kind == EKind::kDown || c.kind == EKind::kDrag ||
      c.kind == EKind::kUp)
    mPointer = NSMakePoint(c.x, c.y);
  switch (c.kind)
  {
    case EKind::kMove:
      mDriver.MouseMove(c.x, c.y, c.flags);
      return true;
    case EKind::kDown:
      mDriver.MouseDown(c.x, c.y, c.right ? EButton::kRight : EButton::kLeft, c.flags, c.clicks);
      return true;
    case EKind::kDrag:
      mDriver.MouseDrag(c.x, c.y, c.flags);
      return true;
    case EKind::kUp:
      mDriver.MouseUp(c.x, c.y, c.flags);
      return true;
    case EKind::kWheel:
      mDriver.Wheel(c.x, c.y, c.value, c.flags);
      return true;
    case EKind::kKey:
      mDriver.Key(c.text, c.flags);
      return true;
    case EKind::kType:
      mDriver.Type(c.text);
      return true;
    case EKind::kMenu:
      mDriver.QueueMenuAnswer(c.menuPath);
      return true;
    case EKind::kText:
      mDriver.QueueTextAnswer(c.text);
      return true;
    case EKind::kTextCancel:
      mDriver.QueueTextAnswer(std::nullopt);
      return true;
    case EKind::kWait:
      mDriver.RunFor(c.value / 1000.0);
      return true;
    case EKind::kResize:
      if (mView)
        mView->setFrameSize(NSMakeSize(c.x, c.y));  // the window follows (EditorWindowSizer)
      return true;
    case EKind::kScale:
      mOptions.mBackingScale = c.value;
      mDriver.SetBackingScale(c.value);
      return true;
    case EKind::kShot:
      return Shot(c.text, error);
    case EKind::kParams:
      return Params(c.text, error);
    case EKind::kState:
      if (SaveStateFile(*mUnit, c.text) != 0)
      {
        error = "the state was not written";
        return false;
      }
      return true;
  }
  return false;
}

const compat::PixelBuffer* EditorSession::LastFrame()
{
  // The headless driver keeps the last presented frame only.
  return mDriver.Frames().empty() ? nullptr : &mDriver.Frames().back().image;
}

bool EditorSession::Shot(const std::string& path, std::string& error)
{
  const compat::PixelBuffer* frame = LastFrame();
  if (!frame)
  {
    error = "no frame has been presented yet (a wait lets the editor draw)";
    return false;
  }
  return WritePng(path, *frame, error);
}

bool EditorSession::Params(const std::string& path, std::string& error)
{
  UInt32 size = 0;
  Boolean writable = false;
  if (mUnit->GetPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size,
                             &writable) != noErr)
    size = 0;
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  if (size && mUnit->GetProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                 ids.data(), &size) != noErr)
    ids.clear();
  std::sort(ids.begin(), ids.end());
  std::string json = "[";
  for (size_t i = 0; i < ids.size(); ++i)
  {
    AudioUnitParameterValue value = 0;
    mUnit->GetParameter(ids[i], &value);
    json += (i ? "," : "") + JsonNumber(value);
  }
  json += "]\n";
  std::ofstream out(path);
  out << json;
  out.close();
  if (!out)
  {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool EditorSession::Measure()
{
  std::string error;
  if (mOptions.mMeasureFrames > 0 && !MeasureRedraw(mDriver, mView, mOptions.mMeasureFrames,
                                                    mOptions.mBackingScale, mPointer, error))
    return Say(error);
  return true;
}

bool EditorSession::Finish(bool ranWell)
{
  std::string error;
  bool finished = FinishRecording();
  if (!mOptions.mShotPath.empty() && (ranWell || LastFrame()) && !Shot(mOptions.mShotPath, error))
    finished = Say(error);
  if (!mOptions.mLogPath.empty())
  {
    std::ofstream out(mOptions.mLogPath);
    const auto& log = mDriver.Log();
    size_t host = 0;
    for (size_t i = 0; i <= log.size(); ++i)
    {
      for (; host < mHostLog.size() && mHostLog[host].position <= i; ++host)
        out << mHostLog[host].entry.Json() << "\n";
      if (i < log.size() && Logged(log[i].kind))
        out << log[i].Json() << "\n";
    }
    out.close();
    if (!out)
      finished = Say("cannot write " + mOptions.mLogPath);
  }
  return finished;
}

bool EditorSession::FinishRecording()
{
  std::string error;
  return mRecording.Close(error) || Say(error);
}

void EditorSession::Close()
{
  {
    NSAutoreleasePool pool;
    if (mSizer)
    {
      mSizer->Stop();
      mSizer->release();
      mSizer = nullptr;
    }
    // The host closes the editor by taking its view out of the window.
    if (mView)
    {
      mView->removeFromSuperview();
      mView = nullptr;
    }
    if (mWindow)
    {
      mWindow->close();
      mWindow->release();
      mWindow = nullptr;
    }
  }
  if (mRenderTimer)
  {
    CFRunLoopTimerInvalidate(mRenderTimer);
    CFRelease(mRenderTimer);
    mRenderTimer = nullptr;
  }
  if (mListener)
  {
    AUListenerDispose(mListener);
    mListener = nullptr;
  }
  if (mUnit)
  {
    mUnit->Uninitialize();
    mUnit.reset();
  }
  compat::InstallCocoaDriver(nullptr);
}

bool ReadText(const std::string& path, std::string& text)
{
  std::ifstream in(path);
  if (!in)
    return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

}  // namespace

int RunEditor(int argc, const char* const* argv)
{
  EditorOptions options;
  std::string error;
  if (!ParseEditorOptions(argc, argv, options, error))
  {
    std::fprintf(stderr, "quillotron-host: %s\n%s", error.c_str(), HostUsage("editor").c_str());
    return 2;
  }
  if (options.mHelp)
  {
    std::fputs(HostUsage("editor").c_str(), stdout);
    return 0;
  }
  const std::string overwritten = files::OutputOverInput(
      {{"--out", options.mOutPath}, {"--shot", options.mShotPath}, {"--log", options.mLogPath}},
      {{"--midi", options.mMidiPath},
       {"--state", options.mStatePath},
       {"--script", options.mScriptPath}});
  if (!overwritten.empty())
  {
    std::fprintf(stderr, "quillotron-host: %s\n", overwritten.c_str());
    return 2;
  }
  std::vector<ScriptCommand> commands;
  if (!options.mScriptPath.empty())
  {
    std::string script;
    if (!ReadText(options.mScriptPath, script))
    {
      std::fprintf(stderr, "quillotron-host: cannot read %s\n", options.mScriptPath.c_str());
      return 1;
    }
    if (!ParseEditorScript(script, commands, error))
    {
      std::fprintf(stderr, "quillotron-host: %s: %s\n", options.mScriptPath.c_str(), error.c_str());
      return 1;
    }
  }
  std::vector<MidiFileEvent> midi;
  double midiSeconds = 0;
  if (!options.mMidiPath.empty() &&
      !ReadMidiFileEvents(options.mMidiPath, midi, midiSeconds, error))
  {
    std::fprintf(stderr, "quillotron-host: %s\n", error.c_str());
    return 1;
  }

  std::unique_ptr<compat::GtkDriver> window;
  if (!options.mHeadless && !(window = OpenEditorWindowDriver()))
    return 2;
  InterruptCatcher interrupts;
  EditorSession session(options, window.get(), midiSeconds);
  // A display that goes away ends the process at once: the recording is finished first.
  if (window)
    compat::GtkDriver::SetDisplayLostHandler([&] { session.FinishRecording(); });
  // Nothing is written when the editor does not open or the script asks what it cannot take.
  bool ok = session.Open(midi) && session.CheckSizes(commands);
  if (ok)
  {
    ok = window ? RunEditorWindow(*window, [&] { session.Close(); })
                : session.Run(commands) && session.Measure();
    ok = session.Finish(ok) && ok;
  }
  session.Close();
  if (window)
    compat::GtkDriver::SetDisplayLostHandler(nullptr);
  if (InterruptCatcher::Caught())
    return InterruptCatcher::Report();
  return ok ? 0 : 1;
}

}  // namespace host
