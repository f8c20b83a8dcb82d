#pragma once
// The computer keyboard as a small MIDI keyboard: the graphics object's fallback key handler
// turns the keys that no control handles into note-ons and note-offs for the plug-in.
//
// Two rows of letters play a bit more than an octave above the base note (A W S E D F T G Y H U J
// K O L: semitones 0 to 14); Z and X move the base note an octave down and up, between 24 and 96,
// and release the held notes. Every key counts as handled, so no other key processing sees it.
//
// The base note belongs to the process and is shared by every editor. The held notes belong to
// one handler: it releases them (sends their note-offs through its own editor's delegate) when it
// goes, so closing an editor or replacing the handler with a key down leaves no note hanging, and
// one editor never releases a note another one started.

#include <bitset>
#include <functional>

namespace iplug
{
struct IKeyPress;
struct IMidiMsg;
}  // namespace iplug

namespace iplug::igraphics
{
class IGraphics;

class QwertyMidiKeyHandler
{
public:
  using IMidiFunction = std::function<void(const IMidiMsg& msg)>;

  static constexpr int kStartBaseNote = 48;

  // [main-thread] graphics: borrowed, outlives this. onMidi may be empty.
  QwertyMidiKeyHandler(IGraphics& graphics, IMidiFunction onMidi);
  // [main-thread] Sends the note-off of every note this handler holds.
  ~QwertyMidiKeyHandler();
  QwertyMidiKeyHandler(const QwertyMidiKeyHandler&) = delete;
  QwertyMidiKeyHandler& operator=(const QwertyMidiKeyHandler&) = delete;

  // [main-thread] A key press (isUp false) or release; always true.
  bool HandleKey(const IKeyPress& key, bool isUp);

  // [main-thread] The process-wide base note, and a way back to the start for tests.
  static int BaseNote();
  static void ResetBaseNote();

private:
  void Send(int status, int note, int velocity);
  void ReleaseHeldNotes();

  IGraphics* mGraphics;  // borrowed, owns the handler through its key-handler function
  IMidiFunction mOnMidi;
  std::bitset<128> mHeld;  // notes this handler has sent a note-on for and no note-off yet
};

}  // namespace iplug::igraphics
