#include "QwertyMidiKeyHandler.h"

#include <algorithm>
#include <memory>

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "IGraphicsStructs.h"
#include "IPlugMidi.h"

namespace iplug::igraphics
{
namespace
{

// Main thread only, like every key event.
int sBaseNote = QwertyMidiKeyHandler::kStartBaseNote;

constexpr int kNoteOn = 0x90;
constexpr int kNoteOff = 0x80;
constexpr int kVelocity = 127;

// Semitones above the base note of the playing keys, by letter (-1: not a playing key).
int SemitoneOfKey(int keyCode)
{
  static constexpr struct
  {
    char key;
    int semitone;
  } kKeyMap[] = {{'A', 0}, {'W', 1}, {'S', 2},  {'E', 3},  {'D', 4},  {'F', 5},  {'T', 6}, {'G', 7},
                 {'Y', 8}, {'H', 9}, {'U', 10}, {'J', 11}, {'K', 12}, {'O', 13}, {'L', 14}};
  for (const auto& entry : kKeyMap)
  {
    if (entry.key == keyCode)
      return entry.semitone;
  }
  return -1;
}

}  // namespace

QwertyMidiKeyHandler::QwertyMidiKeyHandler(IGraphics& graphics, IMidiFunction onMidi)
    : mGraphics(&graphics), mOnMidi(std::move(onMidi))
{
}

QwertyMidiKeyHandler::~QwertyMidiKeyHandler() { ReleaseHeldNotes(); }

int QwertyMidiKeyHandler::BaseNote() { return sBaseNote; }

void QwertyMidiKeyHandler::ResetBaseNote() { sBaseNote = kStartBaseNote; }

bool QwertyMidiKeyHandler::HandleKey(const IKeyPress& key, bool isUp)
{
  if (key.VK == 'Z' || key.VK == 'X')
  {
    if (!isUp)
    {
      sBaseNote =
          key.VK == 'Z' ? std::clamp(sBaseNote, 36, 108) - 12 : std::clamp(sBaseNote, 12, 84) + 12;
      ReleaseHeldNotes();
    }
    return true;
  }
  const int semitone = SemitoneOfKey(key.VK);
  if (semitone < 0)
    return true;
  const int note = sBaseNote + semitone;
  if (!isUp && !mHeld.test(note))
  {
    mHeld.set(note);
    Send(kNoteOn, note, kVelocity);
  }
  else if (isUp && mHeld.test(note))
  {
    mHeld.reset(note);
    Send(kNoteOff, note, 0);
  }
  return true;
}

void QwertyMidiKeyHandler::ReleaseHeldNotes()
{
  for (int note = 0; note < 128; ++note)
  {
    if (mHeld.test(note))
    {
      mHeld.reset(note);
      Send(kNoteOff, note, 0);
    }
  }
}

void QwertyMidiKeyHandler::Send(int status, int note, int velocity)
{
  IMidiMsg msg;
  msg.mStatusByte = static_cast<uint8_t>(status);
  msg.mFirstData = static_cast<uint8_t>(note);
  msg.mSecondData = static_cast<uint8_t>(velocity);
  if (IGEditorDelegate* delegate = mGraphics->GetDelegate())
    delegate->SendMidiFromEditor(msg);
  if (mOnMidi)
    mOnMidi(msg);
}

// ---- The graphics object's operation ------------------------------------------------------------

void IGraphics::SetQwertyMidiKeyHandlerFunc(std::function<void(const IMidiMsg& msg)> onMidi)
{
  // Shared, because dispatch runs a copy of the key handler (the handler may be replaced while
  // it runs): the handler goes, and releases its notes, when the last copy does.
  auto handler = std::make_shared<QwertyMidiKeyHandler>(*this, std::move(onMidi));
  mKeyHandler = [handler](const IKeyPress& key, bool isUp)
  { return handler->HandleKey(key, isUp); };
}

}  // namespace iplug::igraphics
