/*
 * Checks the controls that show text: when they redraw, how a fitted label follows its text, and
 * how values, parameters and the mouse change what is shown. Most tests attach a control, change
 * it directly or through dispatched mouse input, and then read its fields and the drawing log.
 * Fitting needs a graphics object to measure with, so it matters whether text is set before or
 * after attaching.
 */
#include <gtest/gtest.h>

#include "ITextControls.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
using TextControlsTest = ControlTest;

TEST_F(TextControlsTest, LabelDrawsBackgroundThenTextUnlessItsEntryIsOpen)
{
  auto* label = Add(new ITextControl(IRECT(0, 0, 100, 20), "Hi", kTextDefault, kColorRed, false));
  EXPECT_TRUE(label->mMouseTransparent);
  Draw(label);
  // The order of the entries matters: a background drawn second would cover the text.
  EXPECT_EQ(mGraphics.mLog, (std::vector<std::string>{"rect 255,255,0,0 0 0 100 20 b1",
                                                      "text 'Hi' 255,0,0,0 0 0 100 20 b1"}));
  // Setting the target directly has the effect of an open text entry on this label. The label then
  // leaves its own text out, so it does not show behind the entry.
  mGraphics.mEntryTarget = label;
  Draw(label);
  EXPECT_TRUE(mGraphics.LogOf("text").empty());
  mGraphics.mEntryTarget = nullptr;
}

TEST_F(TextControlsTest, ReplacingWithTheSameTextDoesNotRedraw)
{
  auto* label = Add(new ITextControl(IRECT(0, 0, 100, 20), "A", kTextDefault, kColorClear, false));
  // The label starts clean here, so a redraw request below can come only from ReplaceText.
  label->MarkClean();
  label->ReplaceText("A");
  EXPECT_FALSE(label->NeedsRedraw());
  label->ReplaceText(nullptr);  // null is empty
  EXPECT_TRUE(label->NeedsRedraw());
  EXPECT_STREQ(label->mText.Get(), "");
}

TEST_F(TextControlsTest, FittedLabelKeepsItsCentreAndFormatTextDoesNotRefit)
{
  // Text style size 14: each character 7 wide, 14 high.
  auto* label = Add(new ITextControl(IRECT(0, 0, 100, 40), "ab", kTextDefault, kColorClear, true));
  // Two characters are 14 wide, and the centre of the given bounds is 50, 20, so the label spans
  // 50 - 7 to 50 + 7 and 20 - 7 to 20 + 7.
  EXPECT_EQ(label->mBounds, IRECT(43, 13, 57, 27));
  label->ReplaceText("abcd");
  // Four characters are 28 wide, so the label grows by 7 on each side and the centre stays at 50.
  EXPECT_EQ(label->mBounds, IRECT(36, 13, 64, 27));
  // The hit area has to follow the new bounds, or clicks would still be tested against the old
  // width.
  EXPECT_EQ(label->mHitArea, label->mBounds);
  // The limit of 3 cuts 123456 to 123. Fitted again, that text would be 21 wide, but the bounds
  // keep the 28 of the text before.
  label->FormatText(3, "%d", 123456);
  EXPECT_STREQ(label->mText.Get(), "123");
  EXPECT_EQ(label->mBounds, IRECT(36, 13, 64, 27));
}

TEST_F(TextControlsTest, FittedLabelChangedBeforeAttachingIsFittedWhenAttached)
{
  auto* label = new ITextControl(IRECT(0, 0, 100, 40), "ab", kTextDefault, kColorClear, true);
  label->ReplaceText("abcdef");  // no graphics yet: nothing to measure with
  EXPECT_EQ(label->mBounds, IRECT(0, 0, 100, 40));
  Add(label);
  // Attaching fits the text held at that moment: six characters are 42 wide, so 50 - 21 = 29 to 50
  // + 21 = 71.
  EXPECT_EQ(label->mBounds, IRECT(29, 13, 71, 27));
}

TEST_F(TextControlsTest, TextToggleShowsOffAtHalfAndFlipsOnClick)
{
  auto* toggle =
      Add(new ITextToggleControl(IRECT(0, 0, 50, 20), 3, "OFF", "ON", kTextDefault, kColorClear));
  EXPECT_FALSE(toggle->mMouseTransparent);
  // Half counts as off, so the click below moves on to 1 and not back to 0.
  toggle->StoreValue(0.5, 0);
  toggle->MarkDirty(false);
  EXPECT_STREQ(toggle->mText.Get(), "OFF");
  Click(10, 10);
  EXPECT_EQ(toggle->NormalizedValue(0), 1.0);
  EXPECT_STREQ(toggle->mText.Get(), "ON");
  // The click also reaches the bound parameter, not just the control's own value and text.
  EXPECT_EQ(mDelegate.GetParam(3)->Value(), 1.0);
  // A value from the host changes the text too.
  toggle->ApplyDelegateValue(0.0, 0);
  EXPECT_STREQ(toggle->mText.Get(), "OFF");
}

TEST_F(TextControlsTest, CaptionShowsTheParameterAndMarksEnumerations)
{
  auto* caption =
      Add(new ICaptionControl(IRECT(0, 0, 100, 20), 1, kTextDefault, kColorClear, false));
  // The mark is 8 wide and 5 high, ends 6 units from the right edge and is centred in the height:
  // (20 - 5) / 2 = 7.5.
  EXPECT_EQ(caption->mMarkRect, IRECT(86, 7.5f, 94, 12.5f));
  Draw(caption);
  EXPECT_EQ(mGraphics.LogOf("text"),
            std::vector<std::string>{"text 'Square' 255,0,0,0 0 0 100 20 b1"});
  EXPECT_EQ(mGraphics.LogOf("triangle"),
            std::vector<std::string>{"triangle 255,0,0,0 86,7.5 94,7.5 90,12.5 b0.5"});

  auto* level = Add(new ICaptionControl(IRECT(0, 30, 100, 50), 2, kTextDefault, kColorClear, true));
  // Parameter 2 is not an enumeration, so its mark rectangle stays empty and no triangle is drawn.
  // The last constructor argument adds the unit to the text.
  EXPECT_EQ(level->mMarkRect, IRECT());
  Draw(level);
  EXPECT_EQ(mGraphics.LogOf("text").size(), 1u);
  EXPECT_NE(mGraphics.LogOf("text")[0].find(" dB'"), std::string::npos);
  EXPECT_TRUE(mGraphics.LogOf("triangle").empty());

  // A click prompts for the value: the enumeration's menu.
  mGraphics.mLog.clear();
  Click(50, 10);
  EXPECT_EQ(mGraphics.LogOf("menu").size(), 1u);
}

TEST_F(TextControlsTest, LinkUnderlinesItsTextAndOpensItsTarget)
{
  mGraphics.AddBackgroundPanel(IFillPattern(kColorWhite));  // index 0 never takes mouse-over
  IText style = kTextDefault.WithAlign(kAlignNear).WithVAlign(kVAlignTop);
  auto* link = Add(new IURLControl(IRECT(10, 10, 110, 40), "abc", "https://example.org", style,
                                   kColorClear, kColorBlue, kColorGreen));
  Draw(link);
  // Top-aligned: the line at the bottom of the measured text, inside the bounds.
  EXPECT_EQ(mGraphics.LogOf("line"), std::vector<std::string>{"line 255,0,0,0 10 24 31 24 t1 b1"});
  mGraphics.mHoverEnabled = true;
  mGraphics.DispatchMouseOver(20, 20, IMouseMod());
  EXPECT_EQ(mGraphics.mCursorKind, kCursorHand);
  Draw(link);
  EXPECT_EQ(mGraphics.LogOf("line 255,0,0,255").size(), 1u);  // hover colour
  Click(20, 20);
  // The backend logs the address when the link is clicked.
  EXPECT_EQ(mGraphics.LogOf("link"), std::vector<std::string>{"link https://example.org"});
  mGraphics.DispatchMouseOut();
  EXPECT_EQ(mGraphics.mCursorKind, kCursorArrow);
  Draw(link);
  // The click is remembered after the mouse has left: the line is now green and not the black it
  // began with.
  EXPECT_EQ(mGraphics.LogOf("line 255,0,255,0").size(), 1u);  // visited colour
}

TEST_F(TextControlsTest, PlaceHolderShowsItsGeometryAndTakesACaption)
{
  auto* holder = Add(new PlaceHolder(IRECT(0, 0, 10, 10), "Cap"));
  // Changing the bounds rewrites the three texts: the left and top, the width 110 - 10 = 100 and
  // the height 70 - 20 = 50, each with one decimal.
  mGraphics.SetControlBounds(mGraphics.ControlIndex(holder), IRECT(10, 20, 110, 70));
  EXPECT_STREQ(holder->mPositionText.Get(), "10.0, 20.0");
  EXPECT_STREQ(holder->mWidthText.Get(), "100.0");
  EXPECT_STREQ(holder->mHeightText.Get(), "50.0");
  EXPECT_FALSE(holder->mNoValuePrompt);
  mGraphics.DispatchDoubleClick(50, 40, IMouseMod());
  EXPECT_EQ(mGraphics.LogOf("text field").size(), 1u);
  // Finishing the entry is called by hand, with the text a user would have typed, and that text
  // becomes the caption.
  holder->OnTextEntryDone("New", 0);
  EXPECT_STREQ(holder->mText.Get(), "New");
}

}  // namespace
