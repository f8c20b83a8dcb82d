#include "QwertyMidiKeyHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "IPlugMidi.h"
#include "TestGraphics.h"

namespace iplug::igraphics::test
{
namespace
{

std::string Text(const IMidiMsg& msg)
{
  char text[32];
  std::snprintf(text, sizeof text, "%02x %d %d", msg.mStatusByte, msg.mFirstData, msg.mSecondData);
  return text;
}

// A delegate that writes the MIDI the editor sends to its log as "midi <status> <note> <vel>".
class MidiDelegate : public TestDelegate
{
public:
  void SendMidiFromEditor(const IMidiMsg& msg) override
  {
    EXPECT_EQ(msg.mFrameOffset, 0);
    mLog.push_back("midi " + Text(msg));
  }
};

IKeyPress Key(char letter) { return IKeyPress(std::string(1, letter).c_str(), letter); }

class QwertyMidiTest : public ::testing::Test
{
protected:
  QwertyMidiTest() { QwertyMidiKeyHandler::ResetBaseNote(); }
  ~QwertyMidiTest() override { QwertyMidiKeyHandler::ResetBaseNote(); }

  void Down(char letter) { EXPECT_TRUE(mGraphics->DispatchKeyDown(0, 0, Key(letter))) << letter; }
  void Up(char letter) { EXPECT_TRUE(mGraphics->DispatchKeyUp(0, 0, Key(letter))) << letter; }
  std::vector<std::string> Sent() { return Filter(mDelegate.mLog, "midi "); }

  MidiDelegate mDelegate;
  std::unique_ptr<TestGraphics> mGraphics = std::make_unique<TestGraphics>(mDelegate);
};

TEST_F(QwertyMidiTest, KeySequenceSendsTheExactMessages)
{
  std::vector<std::string> toCaller;
  mGraphics->SetQwertyMidiKeyHandlerFunc(
      [&](const IMidiMsg& msg)
      {
        toCaller.push_back("midi " + Text(msg));
        // The delegate has it first.
        EXPECT_EQ(mDelegate.mLog.back(), toCaller.back());
      });
  Down('A');  // 48 on
  Down('A');  // key repeat: nothing
  Down('L');  // 62 on
  Up('L');    // 62 off
  Up('L');    // not held: nothing
  Down('W');  // 49 on, held over the octave change
  Down('X');  // base 60, 49 off at once
  Up('X');
  Up('W');    // nothing more
  Down('W');  // 61 on
  Up('W');    // 61 off
  Down('Z');
  Down('Z');  // base 36
  Down('O');  // 49 on
  Up('O');
  const std::vector<std::string> expected = {
      "midi 90 48 127", "midi 90 62 127", "midi 80 62 0", "midi 90 49 127", "midi 80 48 0",
      "midi 80 49 0",   "midi 90 61 127", "midi 80 61 0", "midi 90 49 127", "midi 80 49 0"};
  EXPECT_EQ(Sent(), expected);
  EXPECT_EQ(toCaller, expected);
  EXPECT_EQ(QwertyMidiKeyHandler::BaseNote(), 36);
}

TEST_F(QwertyMidiTest, OctaveKeysStopAt24And96)
{
  mGraphics->SetQwertyMidiKeyHandlerFunc(nullptr);
  for (int i = 0; i < 4; ++i)
    Down('Z');
  EXPECT_EQ(QwertyMidiKeyHandler::BaseNote(), 24);
  for (int i = 0; i < 7; ++i)
    Down('X');
  EXPECT_EQ(QwertyMidiKeyHandler::BaseNote(), 96);
  Down('L');  // the highest note playable
  EXPECT_EQ(Sent(), std::vector<std::string>{"midi 90 110 127"});
}

TEST_F(QwertyMidiTest, OtherKeysAreHandledAndSendNothing)
{
  mGraphics->SetQwertyMidiKeyHandlerFunc(nullptr);
  for (const IKeyPress& key : {IKeyPress("q", 'Q'), IKeyPress("1", '1'), IKeyPress(" ", 32),
                               IKeyPress("", 0x25), IKeyPress("", -1)})
  {
    EXPECT_TRUE(mGraphics->DispatchKeyDown(0, 0, key));
    EXPECT_TRUE(mGraphics->DispatchKeyUp(0, 0, key));
  }
  EXPECT_TRUE(Sent().empty());
}

TEST_F(QwertyMidiTest, ControlThatHandlesTheKeyComesFirst)
{
  auto* control = new TestControl("c", IRECT(0, 0, 50, 50));
  control->mHandlesKeys = true;
  mGraphics->AddControl(new TestControl("background", IRECT(0, 0, 400, 300)));
  mGraphics->AddControl(control);
  mGraphics->SetQwertyMidiKeyHandlerFunc(nullptr);
  Down('A');
  EXPECT_TRUE(Sent().empty());
  control->mHandlesKeys = false;
  Down('A');
  EXPECT_EQ(Sent(), std::vector<std::string>{"midi 90 48 127"});
}

// A held key's note ends when its handler goes, however it goes; the next press plays again.
TEST_F(QwertyMidiTest, ReplacedHandlerReleasesItsHeldNotes)
{
  mGraphics->SetQwertyMidiKeyHandlerFunc(nullptr);
  Down('A');
  Down('S');
  std::vector<std::string> toNewCaller;
  mGraphics->SetQwertyMidiKeyHandlerFunc([&](const IMidiMsg& msg)
                                         { toNewCaller.push_back(Text(msg)); });
  EXPECT_EQ(Sent(), (std::vector<std::string>{"midi 90 48 127", "midi 90 50 127", "midi 80 48 0",
                                              "midi 80 50 0"}));
  EXPECT_TRUE(toNewCaller.empty());
  Up('A');  // the new handler holds nothing
  Down('A');
  mGraphics.reset();
  EXPECT_EQ(toNewCaller, (std::vector<std::string>{"90 48 127", "80 48 0"}));
}

TEST_F(QwertyMidiTest, HandlerReplacedFromItsOwnCallbackReleasesAfterTheCall)
{
  mGraphics->SetQwertyMidiKeyHandlerFunc(
      [&](const IMidiMsg& msg)
      {
        if (msg.mStatusByte == 0x90 && msg.mFirstData == 50)
          mGraphics->SetQwertyMidiKeyHandlerFunc(nullptr);
      });
  Down('A');
  Down('S');  // replaces the handler while it runs
  EXPECT_EQ(Sent(), (std::vector<std::string>{"midi 90 48 127", "midi 90 50 127", "midi 80 48 0",
                                              "midi 80 50 0"}));
}

TEST_F(QwertyMidiTest, ClosingTheEditorWithAKeyDownSendsItsNoteOff)
{
  mGraphics->SetQwertyMidiKeyHandlerFunc(nullptr);
  Down('D');
  mGraphics.reset();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"midi 90 52 127", "midi 80 52 0"}));
}

// Two editors (two plug-in instances) share the base note but each releases only its own notes.
TEST_F(QwertyMidiTest, TwoEditorsShareTheBaseNoteButNotTheirHeldNotes)
{
  MidiDelegate otherDelegate;
  TestGraphics other(otherDelegate);
  mGraphics->SetQwertyMidiKeyHandlerFunc(nullptr);
  other.SetQwertyMidiKeyHandlerFunc(nullptr);
  Down('A');                                           // 48 on in the first editor
  EXPECT_TRUE(other.DispatchKeyDown(0, 0, Key('A')));  // 48 on in the second one as well
  EXPECT_TRUE(other.DispatchKeyDown(0, 0, Key('X')));  // base 60: releases the second's 48 only
  Up('A');  // the first one still holds 48 but now reads 60: nothing
  mGraphics.reset();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"midi 90 48 127", "midi 80 48 0"}));
  EXPECT_EQ(Filter(otherDelegate.mLog, "midi "),
            (std::vector<std::string>{"midi 90 48 127", "midi 80 48 0"}));
  EXPECT_EQ(QwertyMidiKeyHandler::BaseNote(), 60);
}

}  // namespace
}  // namespace iplug::igraphics::test
