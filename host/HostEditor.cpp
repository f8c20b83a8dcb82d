// quillotron-host editor --headless: the unit's editor in a headless window, driven by a script
// while the unit renders block by block on the virtual clock. Without --headless: in a real
// window, rendering on the wall clock until the window is closed. Either way each rendered block
// goes straight to --out, so memory stays the same however long the editor is open, and the
// recording is a whole file however the editor ends: a script that fails, SIGINT or SIGTERM (which
// end the editor as a close of its window does), a display that goes away.

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "AudioUnitUtilities.h"
#include "CFRunLoop.h"
#include "HeadlessDriver.h"
#include "HostBlockRenderer.h"
#include "HostCommands.h"
#include "HostEditorScript.h"
#include "HostEditorView.h"
#include "HostEditorWindow.h"
#include "HostInterrupt.h"
#include "HostMeasureRedraw.h"
#include "HostOverwrites.h"
#include "HostPng.h"
#include "HostRecording.h"
#include "HostedUnit.h"
#include "MidiFileReader.h"
#include "OutputFile.h"
#include "RegularFile.h"
#include "TextOffOutputs.h"

namespace host
{

namespace
{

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

// Whether a line of the script writes a file (the one it names).
bool WritesFile(const ScriptCommand& c)
{
  using EKind = ScriptCommand::EKind;
  return c.kind == EKind::kShot || c.kind == EKind::kParams || c.kind == EKind::kState;
}

// Every output stays open from the start of the run, with two descriptors where a file is
// rewritten in place: a script that writes many files may need more than the usual soft limit
// (1024), so it is raised as far as the hard limit lets it.
void AllowOpenOutputs(size_t outputs)
{
  constexpr rlim_t kOthers = 64;  // the standard streams, the plug-in's and libraries' files
  const rlim_t wanted = 2 * static_cast<rlim_t>(outputs) + kOthers;
  struct rlimit limit = {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted)
    return;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(limit.rlim_max, wanted);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

class EditorSession
{
public:
  // A window driver (not owned) shows the editor in a real window; else it is headless.
  // The MIDI file's contents are borrowed and outlive the session.
  EditorSession(const HostOptions& options, compat::GtkDriver* windowDriver,
                const files::MidiFileContents& midi)
      : mOptions(options), mDriver(windowDriver ? compat::HeadlessDriver::EMode::kFallback
                                                : compat::HeadlessDriver::EMode::kScripted),
        mWindowDriver(windowDriver), mMidi(midi)
  {
  }
  ~EditorSession() { Close(); }

  // Opens every file the run writes (the recording, --shot, --log, the script's files), so that
  // a path that cannot be written ends the run before it starts; false after saying why, or
  // silently when a signal ended the wait for a FIFO's reader (the caller reports the interrupt).
  bool OpenOutputs(const std::vector<ScriptCommand>& commands);
  // Opens the unit and its editor; false after saying why.
  bool Open();
  // Whether the open editor takes the script's sizes; false after saying why (with the line),
  // the recording then given up with a word on what stays at --out.
  bool CheckSizes(const std::vector<ScriptCommand>& commands);
  // Runs the commands; false after saying why (with the line), or when interrupted.
  bool Run(const std::vector<ScriptCommand>& commands);
  // Times redraws when --measure-redraw asks; false after saying why.
  bool Measure();
  // The files asked for at the end, after a run that went well or not (then the shot only if a
  // frame was presented); false after saying why. The outputs not written are given up.
  bool Finish(bool ranWell);
  // Puts the recording at its path, whole; false after saying why. Safe to repeat.
  bool FinishRecording();
  // Closes the editor, then the unit. Safe to repeat; the recording stays open.
  void Close();

private:
  static bool Say(const std::string& message)
  {
    host::Say(message);
    return false;
  }
  static bool OpenOutput(files::OutputFile& output, const std::string& path);
  bool Execute(const ScriptCommand& c, std::string& error);
  bool Shot(files::OutputFile& output, const std::string& path, std::string& error);
  const compat::PixelBuffer* LastFrame();
  void RequestEnd();
  bool Params(files::OutputFile& output, const std::string& path, std::string& error);
  void AbandonUnwritten();
  static void RenderTick(CFRunLoopTimerRef, void* self);
  void RenderBlock();
  static void HostEvent(void* self, void*, const AudioUnitEvent* event, UInt64,
                        AudioUnitParameterValue value);

  const HostOptions& mOptions;                    // borrowed, outlives the session
  double mBackingScale = mOptions.mBackingScale;  // the script's scale changes it
  compat::HeadlessDriver mDriver;  // on the wall clock, unused, when a window driver runs
  compat::GtkDriver* mWindowDriver = nullptr;
  const files::MidiFileContents& mMidi;
  HostRecording mRecording;  // --out
  files::OutputFile mShot;   // --shot, opened with the session, written at its end
  files::OutputFile mLog;    // --log, likewise
  std::map<int, files::OutputFile> mLineOutputs;  // the script's files, by line, written there
  std::unique_ptr<HostedUnit> mUnit;
  std::optional<BlockRenderer> mRenderer;  // while the unit is open
  NSWindow* mWindow = nullptr;             // owned
  NSView* mView = nullptr;                 // the editor's; in the window while open
  EditorWindowSizer* mSizer = nullptr;     // owned; the window follows the view's size
  AUEventListenerRef mListener = nullptr;
  CFRunLoopTimerRef mRenderTimer = nullptr;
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

bool EditorSession::OpenOutputs(const std::vector<ScriptCommand>& commands)
{
  AllowOpenOutputs(
      3 + static_cast<size_t>(std::count_if(commands.begin(), commands.end(), WritesFile)));
  if (!mOptions.mOutPath.empty() && !mRecording.Open(mOptions.mOutPath, mOptions.mSampleRate, 0))
    return false;
  if (!OpenOutput(mShot, mOptions.mShotPath) || !OpenOutput(mLog, mOptions.mLogPath))
    return false;
  for (const ScriptCommand& c : commands)
    if (WritesFile(c) && !OpenOutput(mLineOutputs[c.line], c.text))
      return false;
  std::vector<const files::OutputFile*> outputs = {&mRecording.Output(), &mShot, &mLog};
  for (const auto& [line, output] : mLineOutputs)
    outputs.push_back(&output);
  std::string error;
  return files::KeepTextOffOutputs(outputs, error) || Say(error);
}

bool EditorSession::OpenOutput(files::OutputFile& output, const std::string& path)
{
  // A signal caught before the open of a FIFO would not end its wait: the run ends here instead.
  if (path.empty() || InterruptCatcher::Caught())
    return path.empty();
  std::string error;
  if (output.Open(path, error))
    return true;
  if (output.ErrorNumber() != EINTR)
    Say(error);
  return false;
}

bool EditorSession::Open()
{
  std::string error;
  compat::InstallCocoaDriver(mWindowDriver ? static_cast<compat::CocoaDriver*>(mWindowDriver)
                                           : &mDriver);
  mDriver.SetScreens({{NSMakeRect(0, 0, 1920, 1080), mBackingScale}});

  mUnit = SetUpUnit(mOptions);
  if (!mUnit)
    return false;
  const auto block = static_cast<UInt32>(mOptions.mBlockFrames);
  mRenderer.emplace(*mUnit, mMidi.mMessages, mOptions.mSampleRate, block,
                    mOptions.mOutPath.empty() ? nullptr : &mRecording);
  if (mOptions.mLoop)
    mRenderer->LoopEvery(std::llround(mMidi.mLengthSeconds * mOptions.mSampleRate));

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

// One block of the unit's, on the clock as a workstation's audio device would ask for it.
void EditorSession::RenderBlock()
{
  if (!mEnding && InterruptCatcher::Caught())
    RequestEnd();
  if (mRenderFailed || mEnding || !mRenderer)
    return;
  std::string error;
  if (!mRenderer->Render(static_cast<UInt32>(mOptions.mBlockFrames), error))
  {
    Say(error);
    mRenderFailed = true;
    RequestEnd();  // nothing more can be recorded: a long wait or the window ends now
  }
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
  if (!mView || CheckScriptSizes(commands, EditorSizeLimitsFor(mView->frame().size),
                                 mOptions.mScriptPath, error))
    return true;
  Say(error);
  FinishRecording();  // empty: says that nothing was recorded and what stays at --out
  return false;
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
      return Say(ScriptPlace(mOptions.mScriptPath, c.line) + ": " + error);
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
    return Say(ScriptPlace(mOptions.mScriptPath, mAnswerLines.front()) +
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
      mBackingScale = c.value;
      mDriver.SetBackingScale(c.value);
      return true;
    case EKind::kShot:
      return Shot(mLineOutputs[c.line], c.text, error);
    case EKind::kParams:
      return Params(mLineOutputs[c.line], c.text, error);
    case EKind::kState:
      return SaveStateFile(*mUnit, mLineOutputs[c.line], c.text, error);
  }
  return false;
}

const compat::PixelBuffer* EditorSession::LastFrame()
{
  // The headless driver keeps the last presented frame only.
  return mDriver.Frames().empty() ? nullptr : &mDriver.Frames().back().image;
}

bool EditorSession::Shot(files::OutputFile& output, const std::string& path, std::string& error)
{
  const compat::PixelBuffer* frame = LastFrame();
  if (!frame)
  {
    output.Abandon();
    error = "no frame has been presented yet (a wait lets the editor draw)";
    return false;
  }
  return WritePng(output, path, *frame, error);
}

bool EditorSession::Params(files::OutputFile& output, const std::string& path, std::string& error)
{
  std::vector<AudioUnitParameterID> ids;
  if (!ParameterIds(*mUnit, ids))
    ids.clear();
  std::sort(ids.begin(), ids.end());
  std::string json = "[";
  for (size_t i = 0; i < ids.size(); ++i)
  {
    AudioUnitParameterValue value = 0;
    mUnit->GetParameter(ids[i], &value);
    json.append(i ? "," : "").append(JsonNumber(value));
  }
  json += "]\n";
  return files::WriteWholeFile(output, path, json, error);
}

bool EditorSession::Measure()
{
  std::string error;
  if (mOptions.mMeasureFrames > 0 &&
      !MeasureRedraw(mDriver, mView, mOptions.mMeasureFrames, mBackingScale, mPointer, error))
    return Say(error);
  return true;
}

bool EditorSession::Finish(bool ranWell)
{
  std::string error;
  if (mRenderer)
    mRenderer->SayRefusedEvents();
  bool finished = FinishRecording();
  if (!mOptions.mShotPath.empty() && (ranWell || LastFrame()) &&
      !Shot(mShot, mOptions.mShotPath, error))
    finished = Say(error);
  if (!mOptions.mLogPath.empty())
  {
    std::string text;
    const auto& log = mDriver.Log();
    size_t host = 0;
    for (size_t i = 0; i <= log.size(); ++i)
    {
      for (; host < mHostLog.size() && mHostLog[host].position <= i; ++host)
        text += mHostLog[host].entry.Json() + "\n";
      if (i < log.size() && Logged(log[i].kind))
        text += log[i].Json() + "\n";
    }
    if (!files::WriteWholeFile(mLog, mOptions.mLogPath, text, error))
      finished = Say(error);
  }
  AbandonUnwritten();
  return finished;
}

// The files of lines the script never reached, and a shot without a frame: the earlier files stay.
void EditorSession::AbandonUnwritten()
{
  mShot.Abandon();
  for (auto& [line, output] : mLineOutputs)
    output.Abandon();
}

bool EditorSession::FinishRecording() { return mRecording.Finish(); }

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
  mRenderer.reset();
  if (mUnit)
  {
    mUnit->Uninitialize();
    mUnit.reset();
  }
  compat::InstallCocoaDriver(nullptr);
}

// The files the run writes: the command line's, then the script's in its order.
std::vector<files::OptionPath> OutputsOf(const HostOptions& options,
                                         const std::vector<ScriptCommand>& commands)
{
  std::vector<files::OptionPath> outputs = {
      {"--out", options.mOutPath}, {"--shot", options.mShotPath}, {"--log", options.mLogPath}};
  for (const ScriptCommand& c : commands)
    if (WritesFile(c))
      outputs.push_back(
          {ScriptPlace(options.mScriptPath, c.line) + ": " + CommandName(c.kind), c.text});
  return outputs;
}

}  // namespace

int RunEditor(const HostOptions& options)
{
  std::string error;
  std::vector<ScriptCommand> commands;
  if (!options.mScriptPath.empty())
  {
    // Only a regular file, and only as much as no script needs: never a device, FIFO or folder.
    std::vector<uint8_t> script;
    if (!files::ReadRegularFile(options.mScriptPath, kMaxScriptBytes, script, error) ||
        !ParseEditorScript(std::string(script.begin(), script.end()), options.mScriptPath, commands,
                           error))
    {
      Say(error);
      // Refused before its first line runs, the script recorded nothing, as one that fails at once.
      if (!options.mOutPath.empty())
        HostRecording::SayNothingRecorded(options.mOutPath);
      return 1;
    }
  }
  if (int status = RefuseOverwrites(options, OutputsOf(options, commands),
                                    {{"--midi", options.mMidiPath},
                                     {"--state", options.mStatePath},
                                     {"--script", options.mScriptPath}}))
    return status;
  files::MidiFileContents midi;
  if (!options.mMidiPath.empty() && !files::ReadMidiFile(options.mMidiPath, midi, error))
  {
    Say(error);
    return 1;
  }

  std::unique_ptr<compat::GtkDriver> window;
  if (!options.mHeadless && !(window = OpenEditorWindowDriver()))
    return 2;
  InterruptCatcher interrupts;
  EditorSession session(options, window.get(), midi);
  // A display that goes away ends the process at once: the recording is finished first.
  if (window)
    compat::GtkDriver::SetDisplayLostHandler([&] { session.FinishRecording(); });
  // Nothing is written when an output cannot be opened, the editor does not open or the script
  // asks what it cannot take.
  bool ok = session.OpenOutputs(commands) && session.Open() && session.CheckSizes(commands);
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
