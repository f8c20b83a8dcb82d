/*
 * Wraps either delegate class in one template, so the tests of both share the same entry texts. A
 * test calls the delegate, the base code calls back into an override, and Log appends to mLog,
 * which the test compares. Entries pile up until the test clears them.
 */
#pragma once
// Delegates that record the hooks they reach, in order, as short texts.

#include <string>
#include <vector>

#include "IGEditorDelegate.h"
#include "IPlugMidi.h"

namespace iplug
{

template <class Base>
class Recording : public Base
{
public:
  explicit Recording(int nParams) : Base(nParams) {}

  void BeginParamGestureFromEditor(int) override {}
  void EndParamGestureFromEditor(int) override {}

  void OnParamValueChanged(int paramIdx, int origin, int sampleOffset) override
  {
    Log("dispatch " + std::to_string(paramIdx) + " " + std::to_string(origin) + " " +
        std::to_string(sampleOffset));
  }
  void OnEditorParamChange(int paramIdx, int origin) override
  {
    Log("editor " + std::to_string(paramIdx) + " " + std::to_string(origin));
  }
  void OnEditorMidiMsg(const IMidiMsg& msg) override
  {
    Log("midi " + std::to_string(msg.mStatusByte));
  }
  bool OnCustomMessage(int msgTag, int ctrlTag, int, const void*) override
  {
    Log("custom " + std::to_string(msgTag) + " " + std::to_string(ctrlTag));
    return false;
  }
  void OnEditorClosed() override
  {
    Log("closed");
    // Base is a template parameter, so without this-> the compiler would not look for the name in
    // the base class.
    if (mCloseAgainFromHook)
      this->CloseEditorView();
  }

  void Log(std::string entry) { mLog.push_back(std::move(entry)); }

  std::vector<std::string> mLog;
  bool mCloseAgainFromHook = false;
};

using RecordingEditorDelegate = Recording<IEditorDelegate>;
using RecordingGraphicsDelegate = Recording<igraphics::IGEditorDelegate>;

}  // namespace iplug
