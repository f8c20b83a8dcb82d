/*
 * Feeds mouse, touch, key, wheel, drop and tagged events into the graphics and checks who receives
 * them. Two logs carry the results: mEvents records what the controls were told, and the
 * delegate's log records the begin, set and end entries the host sees. A control's mAfter hook
 * runs after it has logged an event and lets a test make it react, for example by opening a prompt
 * or removing itself. Two rules run through the tests: a gesture that was begun is ended once,
 * however the press finishes, and a removed control receives nothing more.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
// The event from At with the right button flag added; a control that takes it as a press logs
// "rdown" instead of "down".
IMouseInfo RightAt(float x, float y)
{
  IMouseInfo info = At(x, y);
  info.ms.R = true;
  return info;
}

// The id ties a finger's events together, so the release or cancel must carry the same id as its
// press. Drags need a non-zero dX or dY, since a drag without movement is not delivered.
IMouseInfo Touch(uint64_t id, float x, float y, float dX = 0.f, float dY = 0.f)
{
  IMouseInfo info = At(x, y, dX, dY);
  info.ms.touchID = id;
  return info;
}

class IGraphicsInputTest : public ::testing::Test
{
protected:
  // Controls added later lie on top of earlier ones, and the first one added acts as the
  // background. A paramIdx of -1 leaves the control unbound, so its presses begin no gesture. The
  // graphics owns the control.
  TestControl* Add(const std::string& name, const IRECT& r, int paramIdx = -1)
  {
    auto* control = new TestControl(name, r, paramIdx);
    control->mEvents = &mEvents;
    mGraphics.AddControl(control);
    return control;
  }
  // Like Add, but attaches the control in a special role, which the search for a control at a
  // point treats apart from the ordinary ones.
  TestControl* Special(ESpecialControl which, const std::string& name, const IRECT& r)
  {
    auto* control = new TestControl(name, r);
    control->mEvents = &mEvents;
    mGraphics.AttachSpecialControl(which, control);
    return control;
  }
  // "mode", bound to the enumerated parameter 1, prompts for its value when pressed.
  TestControl* AddPromptingOnPress()
  {
    TestControl* mode = Add("mode", IRECT(0, 0, 50, 50), 1);
    // Without this PromptForValue does nothing, since prompts are off by default.
    mode->mNoValuePrompt = false;
    mode->mAfter = [](TestControl* c, const std::string& e)
    {
      // rfind with position 0 matches only at the start, so this is a prefix test. The hook's text
      // lacks the control's name, which is added only in mEvents.
      if (e.rfind("down", 0) == 0)
        c->PromptForValue(0);
    };
    return mode;
  }
  // The release is sent even if the press opened a menu or removed the control, as a real pointer
  // would do it.
  void Click(float x, float y)
  {
    mGraphics.DispatchMouseDown({At(x, y)});
    mGraphics.DispatchMouseUp({At(x, y)});
  }
  // What the host saw: gestures and values, in order.
  std::vector<std::string> Host() const
  {
    std::vector<std::string> seen;
    for (const std::string& e : mDelegate.mLog)
    {
      // Size reports are left out, so that the expected lists hold just gestures and values.
      if (e.rfind("resize", 0) != 0)
        seen.push_back(e);
    }
    return seen;
  }

  std::vector<std::string> mEvents;  // outlives the controls that write to it
  TestDelegate mDelegate;
  // Built from the delegate, so it must come after it. Being last, it is destroyed first, while
  // the controls it deletes can still write to mEvents.
  TestGraphics mGraphics{mDelegate, 928, 683};
};
}  // namespace

// ---- Finding the control ------------------------------------------------------------------------

TEST_F(IGraphicsInputTest, TopmostQualifyingControlTakesThePress)
{
  // The click at (30, 30) lies in both controls, since "top" starts at 25 and "below" ends at 50.
  // Each case changes "top" in one way and names the control that should then get the press.
  struct Case
  {
    const char* what;
    std::function<void(IControl&)> setUp;
    const char* pressed;
  } cases[] = {
      {"plain", [](IControl&) {}, "top"},
      {"hidden", [](IControl& c) { c.mIsHidden = true; }, "below"},
      {"disabled", [](IControl& c) { c.mIsDisabled = true; }, "below"},
      {"disabled, clicks allowed",
       [](IControl& c)
       {
         c.mIsDisabled = true;
         c.mClicksWhileDisabled = true;
       },
       "top"},
      {"mouse-transparent", [](IControl& c) { c.mMouseTransparent = true; }, "below"},
      {"hit area elsewhere", [](IControl& c) { c.mHitArea = IRECT(200, 200, 210, 210); }, "below"},
  };
  for (const Case& c : cases)
  {
    // Deleting the controls of the previous case logs events of its own, so the list is cleared
    // after this call and not before it.
    mGraphics.DeleteAllControls();
    mEvents.clear();
    Add("below", IRECT(0, 0, 50, 50));
    c.setUp(*Add("top", IRECT(25, 25, 75, 75)));
    Click(30, 30);
    EXPECT_EQ(Filter(mEvents, std::string(c.pressed) + " down").size(), 1u) << c.what;
  }
}

TEST_F(IGraphicsInputTest, BackgroundTakesPressesButNeverHoverOrKeys)
{
  mGraphics.mHoverEnabled = true;
  bool handlerCalled = false;
  mGraphics.mKeyHandler = [&](const IKeyPress&, bool isUp)
  {
    handlerCalled = !isUp;
    return true;
  };
  TestControl* background = Add("background", IRECT(0, 0, 928, 683));
  // Even a background that handles keys is passed over: the key goes on to the key handler, which
  // is why handlerCalled must become true.
  background->mHandlesKeys = true;
  Click(5, 5);
  EXPECT_FALSE(mGraphics.DispatchMouseOver(5, 5, IMouseMod()));
  EXPECT_TRUE(mGraphics.DispatchKeyDown(5, 5, IKeyPress("a", 65)));
  EXPECT_TRUE(handlerCalled);
  EXPECT_EQ(mEvents, (std::vector<std::string>{"background down 5 5", "background up 5 5"}));

  // Mouse transparency does apply to the background, so this click adds nothing to the two events
  // already logged.
  background->mMouseTransparent = true;
  Click(5, 5);
  EXPECT_EQ(mEvents.size(), 2u);
}

TEST_F(IGraphicsInputTest, ModalCanvasControlsTakeEveryEventThenTheCornerControls)
{
  TestControl* knob = Add("knob", IRECT(0, 0, 928, 683));
  Special(ESpecialControl::kCornerResizer, "resizer", IRECT(908, 663, 928, 683));
  Special(ESpecialControl::kFrameTimeDisplay, "fps", IRECT(10, 10, 210, 60));
  Special(ESpecialControl::kTextEntry, "entry", IRECT(300, 300, 400, 320));
  Special(ESpecialControl::kPopupMenu, "menu", IRECT(100, 100, 200, 200));
  bool menuOpen = false;
  bool editing = false;
  // These callbacks, and not the bounds of the menu or field, decide whether either one is modal,
  // so the test switches them through two flags.
  mGraphics.mCanvasMenuIsOpen = [&] { return menuOpen; };
  mGraphics.mCanvasEntryIsEditing = [&] { return editing; };

  // Tells the controls apart by their left edges: 908 is the resizer and 10 the frame time
  // display. Both lie over the knob, which fills the editor.
  EXPECT_EQ(mGraphics.FindControlAt(false, false, 0, 910, 670)->mBounds.L, 908);
  EXPECT_EQ(mGraphics.FindControlAt(false, false, 0, 20, 20)->mBounds.L, 10);
  EXPECT_EQ(mGraphics.FindControlAt(false, false, 0, 500, 500), knob);
  // While a field is being edited it wins even over the resizer, at a point far outside its own
  // bounds. An open menu in turn wins over the field.
  editing = true;
  EXPECT_EQ(mGraphics.FindControlAt(false, false, 0, 910, 670), mGraphics.mEntryControl);
  menuOpen = true;
  Click(5, 600);  // far outside the menu's bounds
  EXPECT_EQ(mEvents,
            (std::vector<std::string>{"menu down 5 600", "menu up 5 600", "menu hover 5 600"}));
}

// ---- Gestures seen by the host ------------------------------------------------------------------

TEST_F(IGraphicsInputTest, PressDragReleaseIsOneGestureAroundTheValues)
{
  TestControl* knob = Add("knob", IRECT(0, 0, 50, 50), 2);
  // Every delivered drag adds 0.25, so two deliveries give 0.25 and 0.5. Had the motionless drag
  // been passed on, there would be a third value.
  knob->mAfter = [](TestControl* c, const std::string& e)
  {
    if (e.rfind("drag", 0) == 0)
      c->ApplyUserValue(c->NormalizedValue(0) + 0.25, 0);
  };
  mGraphics.DispatchMouseDown({At(10, 10)});
  mGraphics.DispatchMouseDrag({At(10, 10, 0, 0)});   // no movement: reaches nobody
  mGraphics.DispatchMouseDrag({At(80, 10, 70, 0)});  // outside: the capture holds it
  mGraphics.DispatchMouseDrag({At(90, 10, 10, 0)});
  mGraphics.DispatchMouseUp({At(90, 10)});
  EXPECT_EQ(Host(), (std::vector<std::string>{"begin 2", "set 2 0.25", "set 2 0.5", "end 2"}));
  EXPECT_EQ(Filter(mEvents, "knob drag").size(), 2u);
  EXPECT_TRUE(mGraphics.mCapturedControls.empty());
}

TEST_F(IGraphicsInputTest, PressIntoAValueMenuBeginsChoosesAndEndsOnce)
{
  AddPromptingOnPress();
  // Set before the click, because the menu is answered inside the press itself. Entry 2 of a
  // parameter running from 0 to 2 normalises to 2 / 2 = 1, and applying it also ends the gesture
  // begun by the press.
  mGraphics.mMenuChoice = 2;
  Click(10, 10);
  EXPECT_EQ(Host(), (std::vector<std::string>{"begin 1", "set 1 1", "end 1"}));
  // The menu lists the parameter's texts, the current one checked, titled with its name, at the
  // control's bounds.
  EXPECT_EQ(mGraphics.LogOf("menu"), (std::vector<std::string>{"menu 'Mode' 3 at 0 0 50 50"}));
  ASSERT_NE(mGraphics.mLastMenu, nullptr);
  EXPECT_EQ(mGraphics.mLastMenu->GetEntry(1)->GetFlags(), IPopupMenuEntry::kChecked);
  EXPECT_EQ(mGraphics.mLastMenu->GetEntry(0)->GetFlags(), 0);
  // The release after the menu finds no capture: no second end.
  EXPECT_EQ(Filter(mEvents, "mode up").size(), 0u);
}

TEST_F(IGraphicsInputTest, DismissedValueMenuReachesTheControlAsNoMenu)
{
  TestControl* mode = Add("mode", IRECT(0, 0, 50, 50), 1);
  mode->mNoValuePrompt = false;
  mode->ApplyDelegateValue(0.5, 0);
  mDelegate.mLog.clear();
  // A choice of -1 stands for closing the menu without choosing. The control is still told, with a
  // null menu and its value index, so that it can tidy up, and its value of 0.5 stays.
  mGraphics.mMenuChoice = -1;
  mode->PromptForValue(0);
  EXPECT_EQ(Filter(mEvents, "mode menu"), (std::vector<std::string>{"mode menu null 0"}));
  EXPECT_EQ(mode->NormalizedValue(0), 0.5);
  EXPECT_EQ(mGraphics.mMenuTarget, nullptr);
  EXPECT_TRUE(Host().empty());
}

TEST_F(IGraphicsInputTest, CaptureDroppedMidDragEndsTheGestureThere)
{
  Add("knob", IRECT(0, 0, 50, 50), 2);
  mGraphics.DispatchMouseDown({At(10, 10)});
  // Set by hand as if the drag had hidden the pointer, so that dropping the capture has something
  // to show again.
  mGraphics.mPointerHidden = true;
  mGraphics.ClearMouseCapture();  // an alert, say
  EXPECT_EQ(Host(), (std::vector<std::string>{"begin 2", "end 2"}));
  EXPECT_EQ(mGraphics.LogOf("cursor"), (std::vector<std::string>{"cursor show"}));
  // Without a capture neither the drag nor the release finds the knob, so the host gets no second
  // end.
  mGraphics.DispatchMouseDrag({At(20, 10, 10, 0)});
  mGraphics.DispatchMouseUp({At(20, 10)});
  EXPECT_EQ(Host().size(), 2u);
  EXPECT_EQ(Filter(mEvents, "knob drag").size(), 0u);
}

TEST_F(IGraphicsInputTest, TouchCancelEndsItsGesture)
{
  mGraphics.mMultiTouchEnabled = true;
  Add("a", IRECT(0, 0, 50, 50), 2);
  Add("b", IRECT(100, 0, 150, 50), 4);
  mGraphics.DispatchMouseDown({Touch(1, 10, 10), Touch(2, 110, 10)});
  // Cancels just the second finger: parameter 4 ends at once, while parameter 2 stays open until
  // the first finger is lifted.
  mGraphics.DispatchTouchCancel({Touch(2, 110, 10)});
  EXPECT_EQ(Filter(mEvents, "b cancel"), (std::vector<std::string>{"b cancel 110 10"}));
  EXPECT_EQ(Host(), (std::vector<std::string>{"begin 2", "begin 4", "end 4"}));
  mGraphics.DispatchMouseUp({Touch(1, 10, 10)});
  EXPECT_EQ(mDelegate.OpenGestures(), 0);
}

TEST_F(IGraphicsInputTest, SecondTouchOnAControlIsRefusedUnlessItTakesSeveral)
{
  mGraphics.mMultiTouchEnabled = true;
  TestControl* pad = Add("pad", IRECT(0, 0, 100, 100), 2);
  mGraphics.DispatchMouseDown({Touch(1, 10, 10)});
  // The pad is already held by touch 1, so touch 2 is refused and captures nothing; that is why
  // the test sends no release for it.
  mGraphics.DispatchMouseDown({Touch(2, 20, 20)});
  EXPECT_EQ(Filter(mEvents, "pad down").size(), 1u);
  pad->mAcceptsMultiTouch = true;
  mGraphics.DispatchMouseDown({Touch(3, 30, 30)});
  EXPECT_EQ(Filter(mEvents, "pad down").size(), 2u);
  // Both accepted touches are lifted in one call, and no gesture on their common parameter may be
  // left open.
  mGraphics.DispatchMouseUp({Touch(1, 10, 10), Touch(3, 30, 30)});
  EXPECT_EQ(mDelegate.OpenGestures(), 0);
}

// ---- Right click and context menus --------------------------------------------------------------

TEST_F(IGraphicsInputTest, RightClickOnABoundControlOpensItsContextMenuInsteadOfAPress)
{
  TestControl* knob = Add("knob", IRECT(0, 0, 50, 50), 2);
  // With no items to offer, the right click opens no menu and does not fall back to a press
  // either, as the event list further down shows.
  mGraphics.DispatchMouseDown({RightAt(10, 10)});
  EXPECT_TRUE(mGraphics.LogOf("menu").empty());  // nothing to show: no menu

  knob->mContextItems = {"Reset", "Learn"};
  mGraphics.mMenuChoice = 1;
  // The menu opens at the pointer and not at the control's bounds, hence the empty rectangle 10 12
  // 10 12 in the log.
  mGraphics.DispatchMouseDown({RightAt(10, 12)});
  mGraphics.DispatchMouseUp({RightAt(10, 12)});
  EXPECT_EQ(mGraphics.LogOf("menu"), (std::vector<std::string>{"menu '' 2 at 10 12 10 12"}));
  EXPECT_EQ(mEvents, (std::vector<std::string>{"knob context 1"}));
  // The context menu's press began no gesture, so its result ends none.
  EXPECT_TRUE(Host().empty());

  // An unbound control takes a right click as a press.
  Add("label", IRECT(100, 0, 150, 50));
  mGraphics.DispatchMouseDown({RightAt(110, 10)});
  EXPECT_EQ(mEvents.back(), "label rdown 110 10");
}

// ---- Controls removed by their own handlers (run under AddressSanitizer) ------------------------

TEST_F(IGraphicsInputTest, ControlRemovingItselfOnReleaseIsNotTouchedAgain)
{
  TestControl* close = Add("close", IRECT(0, 0, 50, 50), 2);
  // The control is deleted while its own release is being handled, so nothing may read it once the
  // handler has returned. The host must still get the end for parameter 2.
  close->mAfter = [this](TestControl* c, const std::string& e)
  {
    if (e.rfind("up", 0) == 0)
      mGraphics.RemoveControl(c);
  };
  Click(10, 10);
  EXPECT_EQ(mEvents.back(), "close deleted");
  EXPECT_EQ(Host(), (std::vector<std::string>{"begin 2", "end 2"}));
  EXPECT_EQ(mGraphics.NControls(), 0);
}

TEST_F(IGraphicsInputTest, ControlRemovedByItsMenuActionIsNotTouchedAgain)
{
  TestControl* mode = AddPromptingOnPress();
  // The action runs as part of committing the chosen value, so the control is already gone when
  // the menu result returns to the graphics, which still owes the host an end.
  mode->mOnAction = [this](IControl* c) { mGraphics.RemoveControl(c); };
  mGraphics.mMenuChoice = 0;
  // Starts at 1.0, so that entry 0 differs from the value the control holds.
  mode->ApplyDelegateValue(1.0, 0);
  Click(10, 10);
  EXPECT_EQ(mEvents.back(), "mode deleted");
  EXPECT_EQ(Host(), (std::vector<std::string>{"begin 1", "set 1 0", "end 1"}));
}

TEST_F(IGraphicsInputTest, HoveredControlRemovedByItsOwnHoverIsForgotten)
{
  mGraphics.mHoverEnabled = true;
  // Takes the background's place, which gets no hover; otherwise "tip" would be the first control
  // and would be passed over.
  Add("background", IRECT(0, 0, 928, 683));
  TestControl* tip = Add("tip", IRECT(0, 0, 50, 50));
  tip->mAfter = [this](TestControl* c, const std::string& e)
  {
    if (e.rfind("hover", 0) == 0)
      mGraphics.RemoveControl(c);
  };
  mGraphics.DispatchMouseOver(10, 10, IMouseMod());
  // A pointer left here would dangle, and the next move would send an exit to a deleted control.
  // The final list therefore has no "tip exit".
  EXPECT_EQ(mGraphics.mHoverControl, nullptr);
  mGraphics.DispatchMouseOver(60, 60, IMouseMod());
  mGraphics.DispatchMouseOut();
  EXPECT_EQ(Filter(mEvents, "tip"), (std::vector<std::string>{"tip hover 10 10", "tip deleted"}));
}

TEST_F(IGraphicsInputTest, CapturedControlRemovedMidDragGetsNoFurtherEvents)
{
  TestControl* knob = Add("knob", IRECT(0, 0, 50, 50), 2);
  Add("other", IRECT(100, 0, 150, 50));
  mGraphics.DispatchMouseDown({At(10, 10)});
  // Removing a captured control has to release its capture and end its gesture, because the later
  // release finds no one to end it for.
  mGraphics.RemoveControl(knob);
  mGraphics.DispatchMouseDrag({At(20, 10, 10, 0)});
  mGraphics.DispatchMouseUp({At(20, 10)});
  EXPECT_EQ(mEvents, (std::vector<std::string>{"knob down 10 10", "knob deleted"}));
  EXPECT_EQ(mDelegate.OpenGestures(), 0);
}

// ---- Canvas menus and text fields ---------------------------------------------------------------

TEST_F(IGraphicsInputTest, BusyCanvasMenuEndsThePromptAtOnce)
{
  Special(ESpecialControl::kPopupMenu, "menu", IRECT());
  // The menu must report itself as closed, or the press would go to it and not to "mode".
  mGraphics.mCanvasMenuIsOpen = [] { return false; };
  // Returning false means the menu could not be opened. No result will come later, so the prompt
  // is finished within the press: the control hears of a null menu and the gesture ends.
  mGraphics.mCanvasMenuOpen = [](IPopupMenu&, const IRECT&) { return false; };
  AddPromptingOnPress();
  mGraphics.DispatchMouseDown({At(10, 10)});
  EXPECT_EQ(mGraphics.mMenuTarget, nullptr);
  EXPECT_EQ(Filter(mEvents, "mode menu"), (std::vector<std::string>{"mode menu null 0"}));
  EXPECT_EQ(Host(), (std::vector<std::string>{"begin 1", "end 1"}));
}

TEST_F(IGraphicsInputTest, CanvasMenuResultArrivesLaterAndEndsThePressGestures)
{
  // Serves both as the menu on show and as the sign that one is open.
  IPopupMenu* shown = nullptr;
  Special(ESpecialControl::kPopupMenu, "menu", IRECT());
  mGraphics.mCanvasMenuIsOpen = [&] { return shown != nullptr; };
  mGraphics.mCanvasMenuOpen = [&](IPopupMenu& menu, const IRECT&)
  {
    shown = &menu;
    // Returning true promises a result later through ApplyMenuResult, so the target and the open
    // gesture must be kept until then.
    return true;
  };
  AddPromptingOnPress();
  mGraphics.DispatchMouseDown({At(10, 10)});
  ASSERT_NE(shown, nullptr);
  mGraphics.DispatchMouseUp({At(10, 10)});  // reaches the menu control, not the knob
  EXPECT_EQ(Host(), (std::vector<std::string>{"begin 1"}));
  IPopupMenu* chosen = shown->Choose(2);
  // Marks the menu as closed before the result is applied, as the menu control would have closed
  // by then.
  shown = nullptr;
  mGraphics.ApplyMenuResult(chosen);
  EXPECT_EQ(Host(), (std::vector<std::string>{"begin 1", "set 1 1", "end 1"}));
}

TEST_F(IGraphicsInputTest, TextEntryResultIsSteppedAndClamped)
{
  struct Case
  {
    const char* text;
    // Parameter 0 runs from 0 to 10 in whole steps: 2.6 becomes 3, or 0.3, while 12.6 is held at
    // 10 and -4 at 0. Text that is not a number reads as 0.
    double position;
  } cases[] = {{"2.6", 0.3}, {"12.6", 1.0}, {"-4", 0.0}, {"nonsense", 0.0}};
  TestControl* knob = Add("knob", IRECT(0, 0, 50, 50), 0);
  knob->mNoValuePrompt = false;
  for (const Case& c : cases)
  {
    // Puts the control back to 0.5 before each case, so an entry that was ignored would show. This
    // does not touch the parameter, which is why the first field opens with 0 and not with 5.
    knob->ApplyDelegateValue(0.5, 0);
    knob->PromptForValue(0);
    mGraphics.ApplyTextEntryResult(c.text);
    EXPECT_DOUBLE_EQ(knob->NormalizedValue(0), c.position) << c.text;
    EXPECT_EQ(mGraphics.mEntryTarget, nullptr);
  }
  // The field shows the parameter's current value; the first prompt came before any entry.
  EXPECT_EQ(mGraphics.LogOf("text field").front(), "text field 0 7 '0'");
}

TEST_F(IGraphicsInputTest, TextEntryWithUnitAndForAValueWithoutParameter)
{
  TestControl* level = Add("level", IRECT(0, 0, 50, 50), 2);
  level->mNoValuePrompt = false;
  level->mEntryShowsUnit = true;
  level->PromptForValue(0);
  EXPECT_EQ(mGraphics.LogOf("text field"), (std::vector<std::string>{"text field 2 7 '0.50 dB'"}));
  mGraphics.ApplyTextEntryResult(nullptr);  // an empty answer reads as 0
  EXPECT_EQ(level->NormalizedValue(0), 0.0);

  TestControl* name = Add("name", IRECT(0, 60, 50, 80));
  // The value index of -1 says that the text belongs to no parameter, so it is handed to the
  // control unread instead of being turned into a number.
  mGraphics.OpenTextEntry(*name, name->mTextStyle, name->mBounds, "abc", -1);
  mGraphics.ApplyTextEntryResult("xyz");
  EXPECT_EQ(Filter(mEvents, "name text"), (std::vector<std::string>{"name text 'xyz' -1"}));
}

TEST_F(IGraphicsInputTest, ControlThatPromptsAgainFromItsResultKeepsTheNewPrompt)
{
  TestControl* name = Add("name", IRECT(0, 0, 50, 20));
  int prompts = 0;
  name->mAfter = [&](TestControl* c, const std::string& e)
  {
    // Prompts again for the first text only; without the counter the second answer would open a
    // third prompt.
    if (e.rfind("text", 0) == 0 && prompts++ == 0)
      mGraphics.OpenTextEntry(*c, c->mTextStyle, c->mBounds, "again", -1);
  };
  mGraphics.OpenTextEntry(*name, name->mTextStyle, name->mBounds, "", -1);
  // The first answer opens the second prompt from inside this call. Clearing the entry target
  // after the control's handler had returned would throw that new prompt away.
  mGraphics.ApplyTextEntryResult("bad");
  EXPECT_EQ(mGraphics.mEntryTarget, name);
  mGraphics.ApplyTextEntryResult("good");
  EXPECT_EQ(Filter(mEvents, "name text"),
            (std::vector<std::string>{"name text 'bad' -1", "name text 'good' -1"}));
}

TEST_F(IGraphicsInputTest, WhileATextEntryIsOpenOnlyTheCanvasFieldTakesDrags)
{
  TestControl* knob = Add("knob", IRECT(0, 0, 50, 50));
  // The press comes first, so the knob would receive the drag if no entry had been opened.
  mGraphics.DispatchMouseDown({At(10, 10)});
  mGraphics.OpenTextEntry(*knob, knob->mTextStyle, knob->mBounds, "", -1);
  mGraphics.DispatchMouseDrag({At(20, 10, 10, 0)});
  EXPECT_TRUE(Filter(mEvents, "knob drag").empty());
}

// ---- Corner resize, double clicks, keys, wheel and drops ----------------------------------------

TEST_F(IGraphicsInputTest, CornerDragInScaleModeScalesFromThePress)
{
  TestControl* resizer =
      Special(ESpecialControl::kCornerResizer, "resizer", IRECT(908, 663, 928, 683));
  resizer->mAfter = [this](TestControl*, const std::string& e)
  {
    if (e.rfind("down", 0) == 0)
      mGraphics.mCornerResizeActive = true;
  };
  mGraphics.DispatchMouseDown({At(920, 670)});
  // Replaces the press point with round numbers: 675 / 900 and 495 / 660 are both 0.75. The second
  // drag gives 90 / 900 = 0.1, below the lower limit of 0.5.
  mGraphics.mPressX = 900;  // as in a press at (900, 660)
  mGraphics.mPressY = 660;
  mGraphics.DispatchMouseDrag({At(675, 495, -1, -1)});
  EXPECT_FLOAT_EQ(mGraphics.GetDrawScale(), 0.75f);
  mGraphics.DispatchMouseDrag({At(90, 66, -1, -1)});
  EXPECT_FLOAT_EQ(mGraphics.GetDrawScale(), 0.5f);  // clamped to half the first scale
  mGraphics.DispatchMouseUp({At(90, 66)});
  EXPECT_FALSE(mGraphics.mCornerResizeActive);
  // In this mode a corner drag changes the drawing scale alone, so the editor's own width stays.
  EXPECT_EQ(mGraphics.Width(), 928);
}

TEST_F(IGraphicsInputTest, CornerDragInSizeModeSetsTheSize)
{
  mGraphics.mResizeMode = 1;
  mGraphics.mCornerResizeActive = true;
  // Fractions are cut off and not rounded: 600.7 becomes 600. The drag after it, with a NaN and a
  // huge coordinate, is refused and leaves the width as it was.
  mGraphics.DispatchMouseDrag({At(600.7f, 400.2f, -1, -1)});
  EXPECT_EQ(mGraphics.Width(), 600);
  EXPECT_EQ(mGraphics.Height(), 400);
  mGraphics.DispatchMouseDrag({At(std::nanf(""), 1e30f, -1, -1)});
  EXPECT_EQ(mGraphics.Width(), 600);
}

TEST_F(IGraphicsInputTest, DoubleClickIsAPressOrTheControlsOwn)
{
  TestControl* a = Add("a", IRECT(0, 0, 50, 50));
  TestControl* b = Add("b", IRECT(100, 0, 150, 50));
  // Makes a double click count as a press for b: it logs "down" and is captured, so it needs the
  // release below. A plain double click on a captures nothing.
  b->mDoubleClickIsClick = true;
  EXPECT_TRUE(mGraphics.DispatchDoubleClick(10, 10, IMouseMod()));
  EXPECT_TRUE(mGraphics.mCapturedControls.empty());
  EXPECT_TRUE(mGraphics.DispatchDoubleClick(110, 10, IMouseMod()));
  EXPECT_EQ(mGraphics.mCapturedControls[0], b);
  mGraphics.DispatchMouseUp({At(110, 10)});
  EXPECT_FALSE(mGraphics.DispatchDoubleClick(300, 300, IMouseMod()));
  EXPECT_EQ(mEvents, (std::vector<std::string>{"a dbl 10 10", "b down 110 10", "b up 110 10"}));
  (void)a;
}

TEST_F(IGraphicsInputTest, KeysGoToTheControlAtThePointThenTheKeyHandler)
{
  Add("background", IRECT(0, 0, 928, 683));
  TestControl* field = Add("field", IRECT(0, 0, 50, 50));
  // The field does not handle keys yet and no key handler is set, so the key is reported as
  // unused.
  EXPECT_FALSE(mGraphics.DispatchKeyDown(10, 10, IKeyPress("a", 65)));
  field->mHandlesKeys = true;
  EXPECT_TRUE(mGraphics.DispatchKeyDown(10, 10, IKeyPress("a", 65)));
  std::vector<bool> handled;
  mGraphics.mKeyHandler = [&](const IKeyPress&, bool isUp)
  {
    handled.push_back(isUp);
    return true;
  };
  // The release of a key goes to the key handler although the field takes key presses. The press
  // at (300, 300) has just the background under it, so it ends up there too.
  EXPECT_TRUE(mGraphics.DispatchKeyUp(10, 10, IKeyPress("a", 65)));
  EXPECT_TRUE(mGraphics.DispatchKeyDown(300, 300, IKeyPress("a", 65)));
  EXPECT_EQ(handled, (std::vector<bool>{true, false}));
}

TEST_F(IGraphicsInputTest, WheelAndDropGoToTheControlAtThePoint)
{
  Add("a", IRECT(0, 0, 50, 50));
  mGraphics.DispatchMouseWheel(10, 10, IMouseMod(), 1.f);
  mGraphics.DispatchDrop("/tmp/x.wav", 10, 10);
  // Nothing lies at (300, 300), so this drop leaves no event.
  mGraphics.DispatchDrop("/tmp/y.wav", 300, 300);
  EXPECT_EQ(mEvents, (std::vector<std::string>{"a wheel 10 10", "a drop /tmp/x.wav"}));
}

TEST_F(IGraphicsInputTest, HoverMovesBetweenControlsAndMouseOutClearsIt)
{
  mGraphics.mHoverEnabled = true;
  Add("background", IRECT(0, 0, 928, 683));
  TestControl* a = Add("a", IRECT(0, 0, 50, 50));
  Add("b", IRECT(100, 0, 150, 50));
  mGraphics.ChangeCursorShape(kCursorSizeNWSE);
  mGraphics.DispatchMouseOver(10, 10, IMouseMod());
  EXPECT_TRUE(a->mHovered);
  mGraphics.DispatchMouseOver(110, 10, IMouseMod());
  EXPECT_FALSE(a->mHovered);
  // The pointer is over b by now, yet a gets an exit here as well. That explains the two exits
  // expected for a: one from moving to b and one from leaving the window.
  mGraphics.DispatchMouseOut();
  EXPECT_EQ(mGraphics.mHoverControl, nullptr);
  EXPECT_EQ(mGraphics.mHoverIndex, -1);
  EXPECT_EQ(mGraphics.mCursorKind, kCursorSizeNWSE);  // kept for the view to restore
  EXPECT_EQ(Filter(mEvents, "a"), (std::vector<std::string>{"a hover 10 10", "a exit", "a exit"}));

  mGraphics.mHoverEnabled = false;
  EXPECT_FALSE(mGraphics.DispatchMouseOver(10, 10, IMouseMod()));
}

// ---- Tagged events ------------------------------------------------------------------------------

TEST_F(IGraphicsInputTest, TaggedEventsGoToAControlWithHandlersElseToTheFirstRegion)
{
  std::vector<std::string> seen;
  TestControl* pinch = Add("pinch", IRECT(0, 0, 50, 50));
  pinch->AddTaggedEventHandler(3, [&](IControl*, const ITaggedEventInfo& info)
                               { seen.push_back("control " + std::to_string(info.kind)); });
  // A second handler for a kind that already has one is not used, so "x" must not appear in the
  // results.
  pinch->AddTaggedEventHandler(3, [&](IControl*, const ITaggedEventInfo&) { seen.push_back("x"); });
  mGraphics.AddTaggedEventRegion(IRECT(0, 0, 200, 200), 4,
                                 [&](IControl* c, const ITaggedEventInfo&)
                                 { seen.push_back(c ? "region with control" : "region A"); });
  // Overlaps the first region between 100 and 200. The event at (150, 150) lies in both and goes
  // to the region added first. Both use kind 4, which is enabled just once.
  mGraphics.AddTaggedEventRegion(IRECT(100, 100, 300, 300), 4,
                                 [&](IControl*, const ITaggedEventInfo&)
                                 { seen.push_back("region B"); });
  EXPECT_EQ(mGraphics.mEnabledEventKinds, (std::vector<int>{3, 4}));

  mGraphics.DispatchTaggedEvent(ITaggedEventInfo{3, 10, 10});
  EXPECT_EQ(pinch->mLastEventKind, 3);
  mGraphics.DispatchTaggedEvent(ITaggedEventInfo{4, 150, 150});
  // A running animation hands the event on to the regions.
  pinch->mAnimationStep = PlainAnimationStep;
  EXPECT_TRUE(mGraphics.RespondsToTaggedEvent(10, 10));
  // Regions are found by position and not by kind: region A was added for kind 4 but receives this
  // event of kind 3.
  mGraphics.DispatchTaggedEvent(ITaggedEventInfo{3, 10, 10});
  EXPECT_EQ(seen, (std::vector<std::string>{"control 3", "region A", "region A"}));

  mGraphics.ClearTaggedEventRegions();
  // With the regions gone, the animating control does not answer for its own area either.
  EXPECT_FALSE(mGraphics.RespondsToTaggedEvent(10, 10));
  EXPECT_FALSE(mGraphics.RespondsToTaggedEvent(250, 250));
}

TEST_F(IGraphicsInputTest, ValuePromptOpensAMenuAtTheBoundsOrAFieldOnTheCentre)
{
  TestControl* mode = Add("mode", IRECT(10, 20, 110, 60), 1);
  TestControl* level = Add("level", IRECT(10, 100, 110, 140), 2);
  mode->PromptForValue(0);  // prompts are off by default
  EXPECT_TRUE(mGraphics.mLog.empty());
  mode->mNoValuePrompt = false;
  level->mNoValuePrompt = false;
  mode->PromptForValue(0);
  level->PromptForValue(0);
  EXPECT_EQ(mGraphics.LogOf("menu"), (std::vector<std::string>{"menu 'Mode' 3 at 10 20 110 60"}));
  // The field is 40 by 16 around the centre of the control at (60, 120): 60 - 20 = 40 to 80 across
  // and 120 - 8 = 112 to 128 down.
  EXPECT_EQ(mGraphics.mLastFieldBounds, IRECT(40, 112, 80, 128));
  // A control without a parameter has no value to ask for, so the prompt returns no menu.
  EXPECT_EQ(mGraphics.PromptForValue(*Add("plain", IRECT()), IRECT(), 0), nullptr);
}
